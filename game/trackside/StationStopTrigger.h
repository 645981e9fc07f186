#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "game/trackside/trackside_enums.h"

// A trigger volume at a platform. A locomotive entering it may have its throttle reversed, may be
// stopped by its station controller, and its door controller learns which side the platform is
// on (the doors themselves open from the controller's events).
class StationStopTrigger final : public engine::Behaviour {
    RAILDUTY_REFLECT(StationStopTrigger);

public:
    ::StopMode StopMode() const { return _stopMode; }
    void SetStopMode(::StopMode value) { _stopMode = value; }
    ::StationDoorDirection StationDoorDirection() const { return _stationDoorDirection; }
    void SetStationDoorDirection(::StationDoorDirection value) { _stationDoorDirection = value; }
    ::StationBehaviour StationBehaviour() const { return _stationBehaviour; }
    void SetStationBehaviour(::StationBehaviour value) { _stationBehaviour = value; }
    float StopTimeout() const { return _stopTimeout; }
    void SetStopTimeout(float value) { _stopTimeout = value; }
    int RandomStopProbability() const { return _randomStopProbability; }
    void SetRandomStopProbability(int value) { _randomStopProbability = value; }
    bool TurnOffEngines() const { return _turnOffEngines; }
    void SetTurnOffEngines(bool value) { _turnOffEngines = value; }
    bool ReverseTrainDirection() const { return _reverseTrainDirection; }
    void SetReverseTrainDirection(bool value) { _reverseTrainDirection = value; }
    ::ReverseDirectionMode ReverseDirectionMode() const { return _reverseDirectionMode; }
    void SetReverseDirectionMode(::ReverseDirectionMode value) { _reverseDirectionMode = value; }

protected:
    void OnTriggerEnter(engine::Collider* other) override;

private:
    bool ShouldStop(float throttle);

    ::StopMode _stopMode = ::StopMode::Always;
    ::StationDoorDirection _stationDoorDirection = ::StationDoorDirection::BothSides;
    ::StationBehaviour _stationBehaviour = ::StationBehaviour::LeaveAfterTime;
    float _stopTimeout = 10.0f;       // seconds standing before the leave warning
    int _randomStopProbability = 50;  // percent
    bool _turnOffEngines = false;
    bool _reverseTrainDirection = false;
    ::ReverseDirectionMode _reverseDirectionMode = ::ReverseDirectionMode::Always;
    bool _alreadyStopped = false;  // a Once trigger has stopped its train
};

RAILDUTY_BEHAVIOUR(StationStopTrigger, FIELD(_stopMode), FIELD(_stationDoorDirection), FIELD(_stationBehaviour),
                   FIELD(_stopTimeout), FIELD(_randomStopProbability), FIELD(_turnOffEngines),
                   FIELD(_reverseTrainDirection), FIELD(_reverseDirectionMode));
