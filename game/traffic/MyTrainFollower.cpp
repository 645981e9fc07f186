#include "game/traffic/MyTrainFollower.h"

#include "engine/core/random.h"

void MyTrainFollower::Start() {
    SplineFollower::Start();
    ChangeLook();
}

void MyTrainFollower::OnLoop() { ChangeLook(); }

void MyTrainFollower::OnBackAndForward() { EndReachedAction.Invoke(); }

void MyTrainFollower::SplineChange() { EndReachedAction.Invoke(); }

void MyTrainFollower::ChangeLook() {
    // One draw for the whole train, so that its vehicles match.
    _currentLook = engine::Random::Range(0, 3);
    for (const auto& vehicle : Vehicles)
        if (vehicle) vehicle->ChangeSkin(_currentLook);
}
