/*
 * Runs a station stop as a chain of stages. StopAtStation cuts the throttle and brakes, Update
 * waits for the train to stand and schedules what follows, and the later stages raise their events
 * and schedule the next until Departure releases the train. _stopUnderWay spans the whole chain,
 * _stopping just the braking.
 */
#include "game/trackside/TrainStationController.h"

#include <cmath>

void TrainStationController::Start() { _locomotive = GetComponent<ILocomotive>(); }

void TrainStationController::StopAtStation(StationBehaviour stationBehaviour, float stopTimeout, bool turnOffEngines) {
    if (_stopUnderWay) return;
    _stationBehaviour = stationBehaviour;
    _stopTimeout = std::abs(stopTimeout);
    _turnOffEngines = turnOffEngines;
    // Found here too, for a stop asked before the first frame.
    if (!_locomotive) _locomotive = GetComponent<ILocomotive>();
    ILocomotive* locomotive = _locomotive.Get();
    if (!locomotive) return;

    _stopUnderWay = true;
    // Saved before the throttle is cleared, as Departure puts it back.
    _lastDirection = locomotive->Acceleration();
    locomotive->SetAcceleration(0.0f);
    locomotive->SetBrake(1.0f);
    _stopping = true;
    onBrakesActivation.Invoke();
}

void TrainStationController::Update() {
    if (!_stopping) return;
    ILocomotive* locomotive = _locomotive.Get();
    if (!locomotive || std::abs(locomotive->Speed_MPS()) > 0.1f) return;
    onStop.Invoke();
    _stopping = false;
    if (_turnOffEngines) locomotive->SetEnginesOn(false);
    if (_stationBehaviour != StationBehaviour::LeaveAfterTime) return;  // StopForever: the train stays
    Invoke([this] { AfterStopping(); }, onAfterStoppingEventTime);
    // Both delays count from the stand: with a timeout of 10 s and the default times, the warning
    // comes at 10 s, the before-leaving stage at 13 s and departure at 14 s.
    Invoke([this] { LeaveWarning(); }, _stopTimeout);
}

void TrainStationController::AfterStopping() { onAfterStopping.Invoke(); }

void TrainStationController::LeaveWarning() {
    onLeaveWarning.Invoke();
    Invoke([this] { BeforeLeaving(); }, leaveWarningTime);
}

void TrainStationController::BeforeLeaving() {
    onBeforeLeaving.Invoke();
    Invoke([this] { Departure(); }, onBeforeLeavingEventTime);
}

void TrainStationController::Departure() {
    _stopping = false;
    _stopUnderWay = false;
    if (ILocomotive* locomotive = _locomotive.Get()) {
        locomotive->SetEnginesOn(true);
        locomotive->SetAcceleration(_lastDirection);
        locomotive->SetBrake(0.0f);
    }
    onLeave.Invoke();
}
