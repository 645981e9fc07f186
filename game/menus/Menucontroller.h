#pragma once
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

// The level selection: one screen per zone with the zone's level buttons, locked levels shown but
// not pressable. A level button runs a connectivity check; once it succeeds the pre-play screen
// offers the start of the level in the zone's gameplay scene.
class Menucontroller final : public engine::Behaviour {
    RAILDUTY_REFLECT(Menucontroller);

public:
    std::vector<engine::Ref<engine::Button>> southern_railway;  // level buttons of zone 0, in level order
    std::vector<engine::Ref<engine::Button>> central_railway;
    std::vector<engine::Ref<engine::Button>> northern_railway;
    std::vector<engine::Ref<engine::GameObject>> Zone_Screens;  // one per zone number
    engine::Ref<engine::GameObject> LoadingScreen;
    engine::Ref<engine::GameObject> internetScreen;  // the no-connection notice
    engine::Ref<engine::GameObject> AdScreen;        // the pre-play screen

    // The level operations: Lk chooses level k-1 and starts the check.
    void L1() { SelectLevel(0); }
    void L2() { SelectLevel(1); }
    void L3() { SelectLevel(2); }
    void L4() { SelectLevel(3); }
    void L5() { SelectLevel(4); }
    void L6() { SelectLevel(5); }
    void L7() { SelectLevel(6); }
    void L8() { SelectLevel(7); }
    void L9() { SelectLevel(8); }
    void L10() { SelectLevel(9); }
    void L11() { SelectLevel(10); }
    void L12() { SelectLevel(11); }
    void L13() { SelectLevel(12); }
    void L14() { SelectLevel(13); }
    void L15() { SelectLevel(14); }
    void L16() { SelectLevel(15); }
    void L17() { SelectLevel(16); }
    void L18() { SelectLevel(17); }
    void L19() { SelectLevel(18); }

    void Play();  // the check again, keeping the chosen level
    void PlayGameBtn();
    void menuback();

    int selectedLevelIndex() const { return selectedLevel; }
    int currentZone() const { return current_zone; }

protected:
    void Awake() override;
    void Start() override;

private:
    void SelectLevel(int level);
    const std::vector<engine::Ref<engine::Button>>* ButtonsOfZone(int zone) const;

    int selectedLevel = 0;
    int current_zone = 0;
};

RAILDUTY_BEHAVIOUR(Menucontroller, FIELD(southern_railway), FIELD(central_railway), FIELD(northern_railway),
                   FIELD(Zone_Screens), FIELD(LoadingScreen), FIELD(internetScreen), FIELD(AdScreen), OPERATION(L1),
                   OPERATION(L2), OPERATION(L3), OPERATION(L4), OPERATION(L5), OPERATION(L6), OPERATION(L7),
                   OPERATION(L8), OPERATION(L9), OPERATION(L10), OPERATION(L11), OPERATION(L12), OPERATION(L13),
                   OPERATION(L14), OPERATION(L15), OPERATION(L16), OPERATION(L17), OPERATION(L18), OPERATION(L19),
                   OPERATION(Play), OPERATION(PlayGameBtn), OPERATION(menuback));
