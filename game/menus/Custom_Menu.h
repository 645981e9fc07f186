#pragma once
#include <optional>
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "game/menus/PooupManager.h"
#include "game/progress/RouteDatabase.h"

// The custom route menu: the player's source and destination stations, checked and looked up in
// the zone's route catalogue; the journey is stored and, after the ad service's rewarded ad, the
// zone's gameplay scene opens in custom mode.
class Custom_Menu final : public engine::Behaviour {
    RAILDUTY_REFLECT(Custom_Menu);

public:
    std::vector<engine::Ref<RouteDatabase>> RD;  // by zone number
    engine::Ref<PooupManager> pm;
    engine::Ref<engine::GameObject> loadingScreen;

    void SetFromIndex(int index) { From_index = index; }
    void SetToIndex(int index) { To_index = index; }
    void SetToIndexToUnique() { To_index = kFixedDestination; }
    void ClearIndex() {
        From_index = 0;
        To_index = 0;
    }
    void PlayCustomMode();
    // Looks the pair up in the catalogue of the stored zone and stores the journey found, with
    // its catalogue index. False, and nothing stored, when the catalogue has no such pair.
    bool SetSequence(int a, int b);
    void OpenCustommode();

    int fromIndex() const { return From_index; }
    int toIndex() const { return To_index; }

    // The northern zone's only destination.
    static constexpr int kFixedDestination = 25;

protected:
    void Start() override;

private:
    int From_index = 0;
    int To_index = 0;
    std::optional<std::vector<int>> SelectedRouteSequence;
    std::vector<RouteSequence> MyRouteSequence;
};

RAILDUTY_BEHAVIOUR(Custom_Menu, FIELD(RD), FIELD(pm), FIELD(loadingScreen), OPERATION(SetFromIndex),
                   OPERATION(SetToIndex), OPERATION(SetToIndexToUnique), OPERATION(ClearIndex),
                   OPERATION(PlayCustomMode), OPERATION(OpenCustommode));
