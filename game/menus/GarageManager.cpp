/*
 * Shows one vehicle at a time and sells locked ones for gems. Awake must run first: it takes the
 * statistics from the profiles, loads the unlock arrays and finds the price labels. Picking a tab,
 * pressing a button or stepping then ends in ChangeLocomotive or ChangeCoach, which refresh
 * statistics, model and lock state for one index. A purchase goes through Buy, which works on the
 * stored array and hands the result back to the working copy that the lock display reads.
 */
#include "game/menus/GarageManager.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "game/progress/progress.h"

namespace {

using progress::SaveKey;

// Null stands for both a missing list and an index outside it, so callers need a single test. The
// negative check comes before the cast, which would turn -1 into a huge unsigned number.
template <class T>
const T* EntryAt(const std::vector<T>* list, int index) {
    if (list == nullptr || index < 0 || static_cast<std::size_t>(index) >= list->size()) return nullptr;
    return &(*list)[static_cast<std::size_t>(index)];
}

// Missing elements (an array shorter than the list, a negative index) count as locked.
bool LockedIn(const std::vector<int>& unlocked, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= unlocked.size()) return true;
    return !progress::IsOpen(unlocked[static_cast<std::size_t>(index)]);
}

void SetText(const engine::Ref<engine::Text>& label, std::string text) {
    if (label) label->text = std::move(text);
}

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// Hides every model before showing one, so an index outside the list leaves nothing on display.
void ShowOnly(const std::vector<engine::Ref<engine::GameObject>>& models, int index) {
    for (const auto& model : models) SetShown(model, false);
    if (index >= 0 && static_cast<std::size_t>(index) < models.size())
        SetShown(models[static_cast<std::size_t>(index)], true);
}

// One flag drives the mark, the price and the unlock group, so an open vehicle shows none of them.
// Each part may be unassigned.
void ShowLockState(const engine::Ref<engine::Image>& lockMark, const engine::Ref<engine::GameObject>& priceTag,
                   const engine::Ref<engine::GameObject>& unlockGroup, bool locked) {
    if (lockMark) lockMark->SetEnabled(locked);
    SetShown(priceTag, locked);
    SetShown(unlockGroup, locked);
}

// A purchase of vehicle `index` of `key` at `price`: false, with nothing charged or saved, when the
// vehicle is already open, cannot be stored, has a price that would pay out gems, or costs more
// gems than the player has. The array as stored afterwards goes to `workingCopy`.
bool Buy(const SaveKey& key, int index, int price, const char* kind, std::vector<int>& workingCopy) {
    // Reads the store again instead of relying on the working copy, which may be out of date; a
    // vehicle opened since then is caught below and not charged twice.
    std::vector<int> stored = progress::Load(key);
    // Checked before paying, since an unlock with no element to hold it would cost gems for
    // nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= stored.size()) {
        engine::Debug::LogError(std::string("Garage: ") + kind + " " + std::to_string(index) + " has no element in \"" +
                                std::string(key.name) + "\"; nothing bought.");
        workingCopy = std::move(stored);
        return false;
    }
    if (progress::IsOpen(stored[static_cast<std::size_t>(index)])) {
        workingCopy = std::move(stored);
        return false;
    }
    if (price < 0) {
        engine::Debug::LogError(std::string("Garage: ") + kind + " " + std::to_string(index) +
                                " has a negative price (" + std::to_string(price) + "); nothing bought.");
        return false;
    }
    // Payment comes after the other checks, so each refusal above leaves the gems untouched, and
    // the unlock is written only once the payment succeeds.
    if (!progress::SpendGems(price)) return false;
    workingCopy = progress::UnlockVehicle(key, index);
    return true;
}

// The neighbour of `index` among `count` vehicles, wrapping; an index from outside the list (a
// button's own argument) steps from the nearest end.
int Wrapped(int index, int delta, int count) {
    // Needs a count of at least 1, which Step checks: with 0 the upper bound would fall below the
    // lower one.
    const long long from = std::clamp<long long>(index, 0, count - 1);
    // The remainder keeps the sign of the dividend, hence the added count. With 5 vehicles,
    // stepping back from 0 gives -1, then 4; stepping forward from 4 gives 5, then 0. An index of
    // 9 is first clamped to 4, so a forward step also gives 0.
    return static_cast<int>(((from + delta) % count + count) % count);
}

}  // namespace

void GarageManager::Awake() {
    updatetopbanner();
    // Points into the profile's own list without copying it, so the profile has to outlive this
    // screen's use of the pointer.
    _trainstats = _trainstatsprofile ? &_trainstatsprofile->_Trainstats : nullptr;
    _coachstats = _coachprofile ? &_coachprofile->_Coachstats : nullptr;
    currentLocomotive = 0;
    currentCoach = 0;
    // Until these are filled, LockedIn finds no elements and reports each vehicle as locked.
    Traintemparray = InitialiseTrainArray();
    Coachtemparray = InitialiseCoachArray();
    // The price label is looked up inside its holder; with no holder it stays null and SetText
    // skips it.
    L_pricetag_txt = PriceGemHolder ? PriceGemHolder->GetComponentInChildren<engine::Text>(true) : nullptr;
    C_pricetag_txt = C_PriceGemHolder ? C_PriceGemHolder->GetComponentInChildren<engine::Text>(true) : nullptr;
}

std::vector<int> GarageManager::InitialiseTrainArray() { return progress::InitialiseTrainArray(); }
std::vector<int> GarageManager::InitialiseCoachArray() { return progress::InitialiseCoachArray(); }

void GarageManager::Entergarage() {
    ChangeTab(0);
    updatetopbanner();
}

// Always restarts the chosen tab at its first vehicle. An id other than 0 or 1 leaves no model on
// display, and Step then does nothing.
void GarageManager::ChangeTab(int tabid) {
    for (const auto& tab : Tabs) SetShown(tab, false);
    if (tabid >= 0 && static_cast<std::size_t>(tabid) < Tabs.size())
        SetShown(Tabs[static_cast<std::size_t>(tabid)], true);
    // -1 matches no model, so this only hides. Both lists are cleared because the calls below
    // touch just their own.
    ShowOnly(Trainmodels, -1);
    ShowOnly(Coachmodels, -1);
    shownTab_ = tabid;
    if (tabid == 1) {
        ChangeCoach(0);
    } else if (tabid == 0) {
        ChangeLocomotive(0);
    }
}

// The index is stored unchecked; the three helpers each cope with a bad one by blanking labels,
// hiding models and showing the lock.
void GarageManager::ChangeLocomotive(int index) {
    currentLocomotive = index;
    changestats(index);
    ChangeModel(index);
    changePriceVisuals_loco(index);
}

void GarageManager::ChangeCoach(int index) {
    currentCoach = index;
    changeCoachstats(index);
    changeCoachModel(index);
    changePriceVisuals_coach(index);
}

void GarageManager::changestats(int index) {
    const TrainStats* stats = EntryAt(_trainstats, index);
    if (!stats) {
        engine::Debug::LogError("Garage: locomotive " + std::to_string(index) + " has no statistics.");
        // Clears the previous vehicle's texts, price included, so they are not read as belonging
        // to this one.
        for (const auto* label :
             {&Name, &Powertype, &Jobtype, &Builder, &Builddate, &Maxpower, &Topspeed, &L_pricetag_txt})
            SetText(*label, "");
        return;
    }
    SetText(Name, stats->Name);
    SetText(Powertype, stats->PowerType);
    SetText(Jobtype, stats->Jobtype);
    SetText(Builder, stats->Builder);
    SetText(Builddate, stats->buildDate);
    SetText(Maxpower, stats->MaxPower);
    SetText(Topspeed, stats->TopSpeed);
    SetText(L_pricetag_txt, std::to_string(stats->price));
}

void GarageManager::ChangeModel(int index) { ShowOnly(Trainmodels, index); }

void GarageManager::changePriceVisuals_loco(int index) {
    ShowLockState(L_lockTick_img, PriceGemHolder, UnlockHolder, LocomotiveLocked(index));
}

void GarageManager::changeCoachstats(int index) {
    const CoachStats* stats = EntryAt(_coachstats, index);
    if (!stats) {
        engine::Debug::LogError("Garage: coach set " + std::to_string(index) + " has no statistics.");
        for (const auto* label : {&coachName, &coachDescription, &C_pricetag_txt}) SetText(*label, "");
        return;
    }
    SetText(coachName, stats->Name);
    SetText(coachDescription, stats->CoachDescription);
    SetText(C_pricetag_txt, std::to_string(stats->price));
}

void GarageManager::changeCoachModel(int index) { ShowOnly(Coachmodels, index); }

void GarageManager::changePriceVisuals_coach(int index) {
    ShowLockState(C_lockTick_img, C_PriceGemHolder, C_UnlockHolder, CoachLocked(index));
}

bool GarageManager::LocomotiveLocked(int index) const { return LockedIn(Traintemparray, index); }
bool GarageManager::CoachLocked(int index) const { return LockedIn(Coachtemparray, index); }

void GarageManager::UnlockLocomotive() {
    const TrainStats* stats = EntryAt(_trainstats, currentLocomotive);
    if (!stats) {
        engine::Debug::LogError("Garage: locomotive " + std::to_string(currentLocomotive) +
                                " has no statistics and no price; nothing bought.");
        return;
    }
    if (!Buy(progress::keys::TrainData, currentLocomotive, stats->price, "locomotive", Traintemparray)) {
        // Redrawn even after a refusal, because Buy may have reloaded the array and found the
        // vehicle already open. The banner can stay as it is, since no gems were spent.
        changePriceVisuals_loco(currentLocomotive);
        return;
    }
    changePriceVisuals_loco(currentLocomotive);
    updatetopbanner();
}

void GarageManager::UnlockCoach() {
    const CoachStats* stats = EntryAt(_coachstats, currentCoach);
    if (!stats) {
        engine::Debug::LogError("Garage: coach set " + std::to_string(currentCoach) +
                                " has no statistics and no price; nothing bought.");
        return;
    }
    // Same course as for locomotives, but against the coach array and its own working copy.
    if (!Buy(progress::keys::CoachData, currentCoach, stats->price, "coach set", Coachtemparray)) {
        changePriceVisuals_coach(currentCoach);
        return;
    }
    changePriceVisuals_coach(currentCoach);
    updatetopbanner();
}

void GarageManager::rewardGems() {
    progress::AddGems(progress::kRewardedGems);
    updatetopbanner();
}

void GarageManager::AddGems(int qty) {
    progress::AddGems(qty);
    updatetopbanner();
}

// Reads the totals from the store and keeps no copy, so it has to be called after each change to
// them.
void GarageManager::updatetopbanner() {
    SetText(garage_cash, std::to_string(progress::Get(progress::keys::Cash)));
    SetText(garage_gems, std::to_string(progress::Get(progress::keys::Gems)));
}

void GarageManager::Step(int delta) {
    if (shownTab_ == 0) {
        // The statistics list, not the model list, sets how many vehicles can be stepped through.
        const int count = _trainstats ? static_cast<int>(_trainstats->size()) : 0;
        if (count > 0) ChangeLocomotive(Wrapped(currentLocomotive, delta, count));
    } else if (shownTab_ == 1) {
        const int count = _coachstats ? static_cast<int>(_coachstats->size()) : 0;
        if (count > 0) ChangeCoach(Wrapped(currentCoach, delta, count));
    }
}
