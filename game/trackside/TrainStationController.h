#pragma once
#include "engine/content/configured_event.h"
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "game/rail/ILocomotive.h"
#include "game/trackside/trackside_enums.h"

// On a locomotive: performs a station stop. It brakes the train to a stand, waits, warns, and
// sets off again at the throttle it had, raising an event at each stage; the scene wires doors,
// announcements and the like to those events.
class TrainStationController final : public engine::Behaviour {
    RAILDUTY_REFLECT(TrainStationController);

public:
    float leaveWarningTime = 3.0f;          // seconds from the leave warning to the before-leaving stage
    float onAfterStoppingEventTime = 1.0f;  // seconds from the stop to the after-stopping stage
    float onBeforeLeavingEventTime = 1.0f;  // seconds from the before-leaving stage to departure

    engine::ConfiguredEvent onBrakesActivation;
    engine::ConfiguredEvent onStop;
    engine::ConfiguredEvent onAfterStopping;
    engine::ConfiguredEvent onLeaveWarning;
    engine::ConfiguredEvent onBeforeLeaving;
    engine::ConfiguredEvent onLeave;

    // Starts a stop. A train already stopping, standing or about to leave ignores the call until
    // it has departed: a second stop would stack its timed stages and remember a throttle of 0.
    void StopAtStation(StationBehaviour stationBehaviour, float stopTimeout, bool turnOffEngines);

    bool Stopping() const { return _stopping; }
    // From the start of a stop until its departure (for ever with StopForever).
    bool StopUnderWay() const { return _stopUnderWay; }
    float LastDirection() const { return _lastDirection; }

protected:
    void Start() override;
    void Update() override;

private:
    void AfterStopping();
    void LeaveWarning();
    void BeforeLeaving();
    void Departure();

    engine::Ref<ILocomotive> _locomotive;
    StationBehaviour _stationBehaviour = StationBehaviour::LeaveAfterTime;
    bool _turnOffEngines = false;
    bool _stopping = false;
    float _stopTimeout = 0.0f;
    float _lastDirection = 0.0f;
    bool _stopUnderWay = false;
};

RAILDUTY_BEHAVIOUR(TrainStationController, FIELD(leaveWarningTime), FIELD(onAfterStoppingEventTime),
                   FIELD(onBeforeLeavingEventTime), FIELD(onBrakesActivation), FIELD(onStop), FIELD(onAfterStopping),
                   FIELD(onLeaveWarning), FIELD(onBeforeLeaving), FIELD(onLeave));
