#pragma once
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/progress/CoachStatsProfile.h"
#include "game/progress/TrainstatsProfile.h"

// The garage screen: a tab of locomotives and a tab of coach sets, one vehicle on display with its
// model, its statistics and, while it is locked, a lock mark, its price in gems and an unlock
// button. Unlocking pays gems into the unlock arrays that the custom-mode pickers read; the garage
// itself never chooses a vehicle for play.
//
// Indices come from buttons, content and the store, and none of them is trusted: a vehicle with no
// element in the working copy shows as locked, one with no statistics shows blank labels and cannot
// be bought, and nothing is read past the end of an array.
class GarageManager final : public engine::Behaviour {
    RAILDUTY_REFLECT(GarageManager);

public:
    engine::Ref<engine::Text> Name;
    engine::Ref<engine::Text> Powertype;
    engine::Ref<engine::Text> Jobtype;
    engine::Ref<engine::Text> Builder;
    engine::Ref<engine::Text> Builddate;
    engine::Ref<engine::Text> Maxpower;
    engine::Ref<engine::Text> Topspeed;
    engine::Ref<engine::Text> coachName;
    engine::Ref<engine::Text> coachDescription;
    engine::Ref<TrainstatsProfile> _trainstatsprofile;
    engine::Ref<CoachStatsProfile> _coachprofile;
    std::vector<engine::Ref<engine::GameObject>> Trainmodels;  // by locomotive index
    std::vector<engine::Ref<engine::GameObject>> Coachmodels;  // by coach index
    // The profiles' own arrays, taken at start; null until then or without a profile.
    const std::vector<TrainStats>* _trainstats = nullptr;
    const std::vector<CoachStats>* _coachstats = nullptr;
    std::vector<engine::Ref<engine::GameObject>> Tabs;  // 0 locomotives, 1 coaches
    std::vector<int> Traintemparray;                    // working copy of "traindata"
    std::vector<int> Coachtemparray;                    // working copy of "coachdata"
    int currentLocomotive = 0;
    int currentCoach = 0;
    engine::Ref<engine::Image> L_lockTick_img;
    engine::Ref<engine::Image> C_lockTick_img;
    engine::Ref<engine::Text> L_pricetag_txt;  // found at start inside PriceGemHolder
    engine::Ref<engine::Text> C_pricetag_txt;  // found at start inside C_PriceGemHolder
    engine::Ref<engine::GameObject> PriceGemHolder;
    engine::Ref<engine::GameObject> UnlockHolder;
    engine::Ref<engine::GameObject> C_PriceGemHolder;
    engine::Ref<engine::GameObject> C_UnlockHolder;
    engine::Ref<engine::Text> garage_cash;
    engine::Ref<engine::Text> garage_gems;

    void Entergarage();
    void ChangeTab(int tabid);
    void ChangeLocomotive(int index);
    void ChangeCoach(int index);
    void UnlockLocomotive();
    void UnlockCoach();
    void rewardGems();
    void AddGems(int qty);

    // The previous and next buttons (and the arrow keys): the neighbour of the vehicle on display
    // in the tab shown, wrapping at either end. Nothing while no vehicle tab is shown.
    void ShowPrevious() { Step(-1); }
    void ShowNext() { Step(1); }

    int shownTab() const { return shownTab_; }
    // True when the vehicle is missing from the working copy or its element is not 1.
    bool LocomotiveLocked(int index) const;
    bool CoachLocked(int index) const;

protected:
    // The start-up runs when the screen first becomes active, inside the call that opens it, so
    // that an opening button's Entergarage that follows already finds the statistics and arrays.
    void Awake() override;

private:
    std::vector<int> InitialiseTrainArray();
    std::vector<int> InitialiseCoachArray();
    void changestats(int index);
    void ChangeModel(int index);
    void changePriceVisuals_loco(int index);
    void changeCoachstats(int index);
    void changeCoachModel(int index);
    void changePriceVisuals_coach(int index);
    void updatetopbanner();
    void Step(int delta);

    int shownTab_ = -1;  // the tab ChangeTab showed last; -1 before the first
};

RAILDUTY_BEHAVIOUR(GarageManager, FIELD(Name), FIELD(Powertype), FIELD(Jobtype), FIELD(Builder), FIELD(Builddate),
                   FIELD(Maxpower), FIELD(Topspeed), FIELD(coachName), FIELD(coachDescription),
                   FIELD(_trainstatsprofile), FIELD(_coachprofile), FIELD(Trainmodels), FIELD(Coachmodels), FIELD(Tabs),
                   FIELD(currentLocomotive), FIELD(currentCoach), FIELD(L_lockTick_img), FIELD(C_lockTick_img),
                   FIELD(PriceGemHolder), FIELD(UnlockHolder), FIELD(C_PriceGemHolder), FIELD(C_UnlockHolder),
                   FIELD(garage_cash), FIELD(garage_gems), OPERATION(Entergarage), OPERATION(ChangeTab),
                   OPERATION(ChangeLocomotive), OPERATION(ChangeCoach), OPERATION(UnlockLocomotive),
                   OPERATION(UnlockCoach), OPERATION(rewardGems), OPERATION(AddGems), OPERATION(ShowPrevious),
                   OPERATION(ShowNext));
