#pragma once
#include <vector>

#include "engine/content/reflect.h"
#include "engine/media/media.h"
#include "game/rail/IRailwayVehicle.h"
#include "game/rail/LinkedSplineFollower.h"
#include "game/rail/TrainAudio.h"
#include "game/rail/TrainEnums.h"
#include "game/rail/TrainWheel.h"

class SplineBasedLocomotive;
class SplineBasedTrainCarCoupler;

// A coach or wagon: a linked follower that its locomotive drags. It joins a train when one of its
// couplers touches a coupler of that train, and leaves it by decoupling; a decoupled wagon stands
// where it was left.
class SplineBasedWagon : public LinkedSplineFollower, public IRailwayVehicle {
    RAILDUTY_REFLECT(SplineBasedWagon);

public:
    bool IsConected() const { return Master() != nullptr; }
    // The locomotive of its train: the one it was given or coupled to, else its master when that
    // is a locomotive; none while uncoupled.
    SplineBasedLocomotive* Locomotive() const;
    void SetLocomotive(SplineBasedLocomotive* locomotive);
    WagonCoupling Coupling() const { return _coupling; }
    WagonDecouplingSettings DecouplingSettings() const { return _decouplingSettings; }
    void SetDecouplingSettings(WagonDecouplingSettings value) { _decouplingSettings = value; }
    float RecouplingTimeout() const { return _recouplingTimeout; }
    void SetRecouplingTimeout(float seconds) { _recouplingTimeout = seconds; }
    const TrainAudio& Audio() const { return _trainAudio; }

    // Joins the train of `otherCoupler`'s vehicle, at the rear, when coupling is enabled.
    void Connect(SplineBasedTrainCarCoupler* ownCoupler, SplineBasedTrainCarCoupler* otherCoupler, bool playClank);
    // Leaves its train where it stands; coupling stays off until the recoupling timeout has run
    // (or for good when recoupling is not allowed).
    void Disconnect();
    void ReenabledCoupling() { _coupling = WagonCoupling::Enabled; }
    // Sets followingOffset to the coupler-to-coupler length (when the wagon has one).
    void RecalculateOffset();

    // IRailwayVehicle
    engine::Rigidbody* JointAnchor() const override { return nullptr; }
    void SetJointAnchor(engine::Rigidbody*) override {}
    engine::Rigidbody* FrontJoint() const override { return _frontJoint.Get(); }
    void SetFrontJoint(engine::Rigidbody* value) override;
    engine::Rigidbody* BackJoint() const override { return _backJoint.Get(); }
    void SetBackJoint(engine::Rigidbody* value) override;
    const std::vector<engine::Ref<TrainWheel>>& Wheels() const override { return _wheelsScripts; }
    void SetWheels(std::vector<engine::Ref<TrainWheel>> value) override { _wheelsScripts = std::move(value); }
    engine::AudioSource* WheelsSFX() const override { return _trainAudio.sfx.wheelsSFX.Get(); }
    void SetWheelsSFX(engine::AudioSource* value) override;
    engine::AudioSource* BrakesSFX() const override { return nullptr; }
    void SetBrakesSFX(engine::AudioSource*) override {}
    engine::AudioSource* WagonConnectionSFX() const override { return _trainAudio.sfx.wagonConnectionSFX.Get(); }
    void SetWagonConnectionSFX(engine::AudioSource* value) override;
    ::Sensors Sensors() const override { return {}; }
    void SetSensors(const ::Sensors&) override {}
    const std::vector<engine::Ref<engine::Light>>& ExternalLights() const override { return _externalLights; }
    void SetExternalLights(std::vector<engine::Ref<engine::Light>> value) override {
        _externalLights = std::move(value);
    }
    const std::vector<engine::Ref<engine::Light>>& InternalLights() const override { return _internalLights; }
    void SetInternalLights(std::vector<engine::Ref<engine::Light>> value) override {
        _internalLights = std::move(value);
    }
    engine::GameObject* GetSceneObject() const override { return gameObject(); }
    ::TrainType TrainType() const override { return ::TrainType::SplineBased; }
    int LocalDirection() const override;
    float CouplersDistance() const override;
    void ToggleLights() override;
    void ToggleInternalLights() override;

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Ref<SplineBasedLocomotive> _locomotive;
    std::vector<engine::Ref<TrainWheel>> _wheelsScripts;
    std::vector<engine::Ref<engine::Light>> _externalLights;
    std::vector<engine::Ref<engine::Light>> _internalLights;
    engine::Ref<engine::Rigidbody> _backJoint;
    engine::Ref<engine::Rigidbody> _frontJoint;
    WagonCoupling _coupling = WagonCoupling::Enabled;
    WagonDecouplingSettings _decouplingSettings = WagonDecouplingSettings::AllowRecoupling;
    float _recouplingTimeout = 1.0f;  // seconds
    // Its wheel and clank sources and the wheel pitches are editor-set: content fills them in place.
    TrainAudio _trainAudio;
};

RAILDUTY_DERIVED_BEHAVIOUR(SplineBasedWagon, LinkedSplineFollower, FIELD(_wheelsScripts),
                           FIELD_AT("_wheelsSFX", _trainAudio.sfx.wheelsSFX),
                           FIELD_AT("_wagonConnectionSFX", _trainAudio.sfx.wagonConnectionSFX),
                           FIELD_AT("_minWheelsPitch", _trainAudio.sfx.minWheelsPitch),
                           FIELD_AT("_maxWheelsPitch", _trainAudio.sfx.maxWheelsPitch), FIELD(_externalLights),
                           FIELD(_internalLights), FIELD(_backJoint), FIELD(_frontJoint), FIELD(_coupling),
                           FIELD(_decouplingSettings), FIELD(_recouplingTimeout), OPERATION(ToggleLights),
                           OPERATION(ToggleInternalLights), OPERATION(Disconnect), OPERATION(ReenabledCoupling));
