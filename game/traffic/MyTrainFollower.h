#pragma once
#include <vector>

#include "engine/content/configured_event.h"
#include "engine/content/reflect.h"
#include "game/rail/FollowerEnumNames.h"
#include "game/rail/SplineFollower.h"
#include "game/traffic/AiTrainSkinManager.h"

// A scenery train: a hand-placed object running along its pieces on its own, whose vehicles all
// change to one new look at start and on every lap.
class MyTrainFollower final : public SplineFollower {
    RAILDUTY_REFLECT(MyTrainFollower);

public:
    // Runs at every piece change, at the end of the chain and on a turn at a chain end.
    engine::ConfiguredEvent EndReachedAction;
    // One per vehicle of the train.
    std::vector<engine::Ref<AiTrainSkinManager>> Vehicles;

    // The look all vehicles show now (-1 before the first).
    int CurrentLook() const { return _currentLook; }

protected:
    void Start() override;
    void OnLoop() override;
    void OnBackAndForward() override;
    void SplineChange() override;

private:
    void ChangeLook();

    int _currentLook = -1;
};

RAILDUTY_DERIVED_BEHAVIOUR(MyTrainFollower, SplineFollower, FIELD(EndReachedAction), FIELD(Vehicles));
