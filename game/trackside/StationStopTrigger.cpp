#include "game/trackside/StationStopTrigger.h"

#include <cmath>

#include "engine/physics/colliders.h"
#include "game/rail/ILocomotive.h"
#include "game/trackside/TrainStationController.h"
#include "game/trackside/trackside_locomotive.h"

void StationStopTrigger::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->gameObject()) return;
    engine::GameObject* vehicle = other->gameObject();

    // The stop modes test the throttle as it was on entry; the station controller remembers the
    // throttle after any reversal, so a reversing station sends the train back the way it came.
    float a = 0.0f;
    if (ILocomotive* locomotive = trackside::LocomotiveOf(other)) {
        a = locomotive->Acceleration();
        if (_reverseTrainDirection && trackside::ShouldReverse(_reverseDirectionMode, a))
            locomotive->SetAcceleration(-a);
    }

    if (auto* station = vehicle->GetComponent<TrainStationController>(); station && ShouldStop(a))
        station->StopAtStation(_stationBehaviour, std::abs(_stopTimeout), _turnOffEngines);

    if (auto* doors = vehicle->GetComponent<ITrainDoorsController>())
        doors->SetStationDoorDirection(_stationDoorDirection);
}

bool StationStopTrigger::ShouldStop(float throttle) {
    switch (_stopMode) {
        case ::StopMode::Always: return true;
        case ::StopMode::Once: {
            const bool first = !_alreadyStopped;
            _alreadyStopped = true;
            return first;
        }
        case ::StopMode::Random: return trackside::ChanceSucceeds(_randomStopProbability);
        case ::StopMode::OnlyIfMovingForward: return throttle > 0.0f;
        case ::StopMode::OnlyIfMovingBackwards: return throttle < 0.0f;
    }
    return false;
}
