/*
 * Declares the powered head of a spline-driven train. Throttle, brake, switches and rates live in
 * two structs, settings and state, which the speed model steps in place. The accessors and toggles
 * here read and write those same structs, so a change needs no further call to reach the model.
 * Movement comes from the base follower, which advances along the route by its speed and then
 * places the wagons in linkedFollowers behind it. The registration at the end binds content names
 * straight to the nested members and exposes the operations that can be called by name.
 */
#pragma once
#include <vector>

#include "engine/content/configured_event.h"
#include "engine/content/reflect.h"
#include "engine/core/event.h"
#include "engine/media/media.h"
#include "game/rail/ILocomotive.h"
#include "game/rail/IRailwayVehicle.h"
#include "game/rail/ITrainDoorsController.h"
#include "game/rail/SplineFollower.h"
#include "game/rail/TrainAudio.h"
#include "game/rail/TrainEnums.h"
#include "game/rail/TrainParticles.h"
#include "game/rail/TrainWheel.h"
#include "game/rail/speed_model.h"

class SplineBasedWagon;

// Subscribers to the train make-up events: no arguments, no result.
using DeCouplingHappened = engine::Delegate<>;

// The player's (or a script's) locomotive: a spline follower that works out its own speed every
// frame from throttle, brake, engine switch and rates, runs along its route at that speed and
// drags its wagons, with engine, wheel, brake, horn and bell sounds, smoke, brake sparks, turning
// wheels and lights.
class SplineBasedLocomotive : public SplineFollower, public ILocomotive, public IRailwayVehicle {
    RAILDUTY_REFLECT(SplineBasedLocomotive);

public:
    // Raised on every change of a train's make-up, coupling and decoupling alike.
    static engine::Event<> _couplingHappned;
    // Raised after a decoupling, once the coupling event has run.
    static engine::Event<> _decouplingHappned;

    // ILocomotive
    bool EnginesOn() const override { return _speedSettings.enginesOn; }
    // Throws the switch only: throttle, brake and current speed keep their values.
    void SetEnginesOn(bool value) override { _speedSettings.enginesOn = value; }
    float Acceleration() const override { return _speedState.acceleration; }
    // Stored as given, without a clamp here; the throttle runs from -1 to 1, so callers keep to
    // that range.
    void SetAcceleration(float value) override { _speedState.acceleration = value; }
    float AccelerationRate() const override { return _speedSettings.accelerationRate; }
    void SetAccelerationRate(float value) override;
    float BrakingDecelerationRate() const override { return _speedSettings.brakingDecelerationRate; }
    void SetBrakingDecelerationRate(float value) override;
    float InertiaDecelerationRate() const override { return _speedSettings.inertiaDecelerationRate; }
    void SetInertiaDecelerationRate(float value) override;
    bool AutomaticBrakes() const override { return _speedSettings.automaticBrakes; }
    void SetAutomaticBrakes(bool value) override { _speedSettings.automaticBrakes = value; }
    float Brake() const override { return _speedState.brake; }
    // Stored as given too; 0 is released and 1 is full braking.
    void SetBrake(float value) override { _speedState.brake = value; }
    bool EmergencyBrakes() const override { return _speedSettings.emergencyBrakes; }
    void SetEmergencyBrakes(bool value) override { _speedSettings.emergencyBrakes = value; }
    float MaxSpeed() const override { return _speedSettings.maxSpeed; }
    void SetMaxSpeed(float value) override;
    SpeedUnits SpeedUnit() const override { return _speedUnit; }
    // Changes the unit and converts nothing: a current speed of 60 held as km/h stands as 60 mph
    // after the switch, and the stored maximum keeps its number in the same way.
    void SetSpeedUnit(SpeedUnits value) override { _speedUnit = value; }
    engine::AudioSource* EngineSFX() const override { return _trainAudio.sfx.engineSFX.Get(); }
    void SetEngineSFX(engine::AudioSource* value) override;
    engine::AudioSource* HornSFX() const override { return _trainAudio.sfx.hornSFX.Get(); }
    void SetHornSFX(engine::AudioSource* value) override;
    engine::AudioSource* BellSFX() const override { return _trainAudio.sfx.bellSFX.Get(); }
    void SetBellSFX(engine::AudioSource* value) override;
    engine::ParticleSystem* SmokeParticles() const override { return _trainParticles.vfx.smokeParticles.Get(); }
    void SetSmokeParticles(engine::ParticleSystem* value) override;
    // Refers to the live list, not a copy, so a caller must not keep iterators into it across a
    // call that replaces the list.
    const std::vector<engine::Ref<engine::ParticleSystem>>& BrakingSparksParticles() const override {
        return _trainParticles.vfx.brakingSparksParticles;
    }
    void SetBrakingSparksParticles(std::vector<engine::Ref<engine::ParticleSystem>> value) override;
    engine::Animator* BellAnimator() const override { return _bell.Get(); }
    void SetBellAnimator(engine::Animator* value) override { _bell = value; }

    // Asks the audio side, which holds the bell's state; there is no second flag here to keep in
    // step.
    bool BellOn() const override { return _trainAudio.BellOn(); }
    // The current speed as the speed model holds it, in the locomotive's own unit (km/h or mph):
    // the name is historical, the value is not metres per second.
    float Speed_MPS() const override { return _speedState.currentSpeed; }
    float Speed_KPH() const override;
    float Speed_MPH() const override;
    ITrainDoorsController* DoorsController() override;
    engine::GameObject* GetSceneObject() const override { return gameObject(); }
    // Returns a list of its own, so the caller may decouple wagons while walking it without
    // upsetting the iteration.
    std::vector<engine::GameObject*> ConnectedWagons() const override;

    void ToggleLights() override;
    void ToggleInternalLights() override;
    void Honk() override;
    void ToogleBell() override;
    void ToggleEngine() override { _speedSettings.enginesOn = !_speedSettings.enginesOn; }
    // Flips the emergency flag alone. The ordinary brake value is untouched, so a brake of 0.3 is
    // still 0.3 after the flag goes on and off again.
    void ToggleEmergencyBrakes() override { _speedSettings.emergencyBrakes = !_speedSettings.emergencyBrakes; }
    // A wagon's Connect calls this after it has put itself in linkedFollowers, so the new wagon
    // can already be found there.
    void UpdateDoorController() override;
    // Index 0 is the head of the train; wagons that couple on are appended at the other end.
    void DecoupleFirstWagon() override { DecoupleWagon(0); }
    void DecoupleLastWagon();
    void DecoupleWagon(int index);
    void AddWagons(const std::vector<engine::GameObject*>& wagons) override;
    void RemoveAllWagons() override;
    void CalculateWagonsPositions() override;
    void CalculateWagonsPositions(const std::vector<engine::Ref<Spline>>& targetRails) override;
    void AssignRoute(const Route& newRoute, float t) override;

    // IRailwayVehicle
    engine::Rigidbody* JointAnchor() const override { return nullptr; }
    // The value is dropped and the getter keeps returning null, so code that works through
    // IRailwayVehicle must be ready for a vehicle without an anchor.
    void SetJointAnchor(engine::Rigidbody*) override {}
    engine::Rigidbody* FrontJoint() const override { return _frontJoint.Get(); }
    void SetFrontJoint(engine::Rigidbody* value) override;
    engine::Rigidbody* BackJoint() const override { return _backJoint.Get(); }
    void SetBackJoint(engine::Rigidbody* value) override;
    const std::vector<engine::Ref<TrainWheel>>& Wheels() const override { return _wheelsScripts; }
    // Replaces the whole list rather than adding to it. Taking it by value and moving it in spares
    // a copy when the caller gives its list up.
    void SetWheels(std::vector<engine::Ref<TrainWheel>> value) override { _wheelsScripts = std::move(value); }
    engine::AudioSource* WheelsSFX() const override { return _trainAudio.sfx.wheelsSFX.Get(); }
    void SetWheelsSFX(engine::AudioSource* value) override;
    engine::AudioSource* BrakesSFX() const override { return _trainAudio.sfx.brakesSFX.Get(); }
    void SetBrakesSFX(engine::AudioSource* value) override;
    engine::AudioSource* WagonConnectionSFX() const override { return nullptr; }
    void SetWagonConnectionSFX(engine::AudioSource*) override {}
    ::Sensors Sensors() const override { return {}; }
    // Ignored: the getter hands back a default-made value whatever was set.
    void SetSensors(const ::Sensors&) override {}
    const std::vector<engine::Ref<engine::Light>>& ExternalLights() const override { return _externalLights; }
    void SetExternalLights(std::vector<engine::Ref<engine::Light>> value) override {
        _externalLights = std::move(value);
    }
    const std::vector<engine::Ref<engine::Light>>& InternalLights() const override { return _internalLights; }
    void SetInternalLights(std::vector<engine::Ref<engine::Light>> value) override {
        _internalLights = std::move(value);
    }
    ::TrainType TrainType() const override { return ::TrainType::SplineBased; }
    int LocalDirection() const override;
    float CouplersDistance() const override;

    // Sets followersOffset from the rear coupler's offset (when it has one).
    void RecalculateOffset();

    // The limit held in the model's state, which is a separate number from the configured
    // MaxSpeed.
    float CurrentMaxSpeed() const { return _speedState.currentMaxSpeed; }
    float TargetSpeed() const { return _speedState.targetSpeed; }
    const TrainAudio& Audio() const { return _trainAudio; }
    // Handed out by mutable reference so that other code can add its own listeners.
    engine::ConfiguredEvent& OnReachedEndOfRoute() { return _onReachedEndOfRoute; }

protected:
    void Awake() override;
    // The base Start samples the route and makes this object the master of its linked followers.
    // An override replaces that work unless it calls the base, and without samples the follower
    // gets no pose to move to.
    void Start() override;
    // The base Update moves by the speed it finds, so a speed worked out before that call counts
    // in the same frame and one set after it waits for the next.
    void Update() override;

    // During Update, this hook and the two below run inside the base class's step, before the new
    // pose is written: the transform still shows the previous frame's position.
    void OnStopAtTheEnd() override;
    void OnLoop() override;
    void OnBackAndForward() override;

private:
    // The speed model's editor-set settings and the state it steps: content fills them, and the
    // model works on them in place every frame.
    rail::SpeedSettings _speedSettings;
    // Only throttle and brake are registered below, so content cannot preset the speeds.
    rail::SpeedState _speedState;  // throttle -1 to 1, brake 0 to 1, and the three speeds
    // Separate from the base follower's speedUnit, which GetConvertedSpeedUnit reads; setting one
    // does not set the other.
    SpeedUnits _speedUnit = SpeedUnits::kph;
    std::vector<engine::Ref<TrainWheel>> _wheelsScripts;
    std::vector<engine::Ref<engine::Light>> _externalLights;
    std::vector<engine::Ref<engine::Light>> _internalLights;
    // This switch and the next have no setter here and get their values through the registration.
    bool _enableSmoke = true;
    bool _enableBrakingSparks = true;
    // Its offset gives followersOffset, the start value for spacing the wagons, so moving this
    // coupler shifts the whole train behind.
    engine::Ref<engine::Rigidbody> _backJoint;
    engine::Ref<engine::Rigidbody> _frontJoint;
    engine::ConfiguredEvent _onReachedEndOfRoute;
    bool _visualizeRouteOnEditor = false;
    engine::Ref<engine::Animator> _bell;

    // Their sources and systems are editor-set: content fills them in place (see the registration).
    TrainAudio _trainAudio;
    TrainParticles _trainParticles;
    engine::Ref<ITrainDoorsController> _doorController;
    bool _controllersMade = false;
};

// FIELD_AT pairs a content name with a member inside a nested struct, so the struct can be
// rearranged while saved content keeps its names. Values land in the members directly and bypass
// the setters, so anything a setter does besides storing has to be done again at start-up. The
// door controller and its flag are left out, being run-time state. CalculateWagonsPositions has
// two overloads, so its entry spells out the member type without arguments; the bare name would be
// ambiguous.
RAILDUTY_DERIVED_BEHAVIOUR(
    SplineBasedLocomotive, SplineFollower, FIELD_AT("_enginesOn", _speedSettings.enginesOn),
    FIELD_AT("_maxSpeed", _speedSettings.maxSpeed), FIELD(_speedUnit),
    FIELD_AT("_acceleration", _speedState.acceleration), FIELD_AT("_automaticBrakes", _speedSettings.automaticBrakes),
    FIELD_AT("_brake", _speedState.brake), FIELD_AT("_emergencyBrakes", _speedSettings.emergencyBrakes),
    FIELD_AT("_accelerationRate", _speedSettings.accelerationRate),
    FIELD_AT("_brakingDecelerationRate", _speedSettings.brakingDecelerationRate),
    FIELD_AT("_inertiaDecelerationRate", _speedSettings.inertiaDecelerationRate), FIELD(_wheelsScripts),
    FIELD(_externalLights), FIELD(_internalLights), FIELD_AT("_hornSFX", _trainAudio.sfx.hornSFX),
    FIELD_AT("_bellSFX", _trainAudio.sfx.bellSFX), FIELD_AT("_engineSFX", _trainAudio.sfx.engineSFX),
    FIELD_AT("_wheelsSFX", _trainAudio.sfx.wheelsSFX), FIELD_AT("_brakesSFX", _trainAudio.sfx.brakesSFX),
    FIELD_AT("_idleEnginePitch", _trainAudio.sfx.idleEnginePitch),
    FIELD_AT("_maxEnginePitch", _trainAudio.sfx.maxEnginePitch),
    FIELD_AT("_minWheelsPitch", _trainAudio.sfx.minWheelsPitch),
    FIELD_AT("_maxWheelsPitch", _trainAudio.sfx.maxWheelsPitch), FIELD(_enableSmoke), FIELD(_enableBrakingSparks),
    FIELD_AT("_minSmokeEmission", _trainParticles.vfx.minSmokeEmission),
    FIELD_AT("_maxSmokeEmission", _trainParticles.vfx.maxSmokeEmission),
    FIELD_AT("_smokeParticles", _trainParticles.vfx.smokeParticles),
    FIELD_AT("_brakingSparksParticles", _trainParticles.vfx.brakingSparksParticles), FIELD(_backJoint),
    FIELD(_frontJoint), FIELD(_onReachedEndOfRoute), FIELD(_visualizeRouteOnEditor), FIELD(_bell),
    OPERATION(SetEnginesOn), OPERATION(SetAcceleration), OPERATION(SetBrake), OPERATION(SetAutomaticBrakes),
    OPERATION(SetEmergencyBrakes), OPERATION(SetMaxSpeed), OPERATION(ToggleLights), OPERATION(ToggleInternalLights),
    OPERATION(Honk), OPERATION(ToogleBell), OPERATION(ToggleEngine), OPERATION(ToggleEmergencyBrakes),
    OPERATION(UpdateDoorController), OPERATION(DecoupleFirstWagon), OPERATION(DecoupleLastWagon),
    OPERATION(DecoupleWagon), OPERATION(RemoveAllWagons),
    OPERATION_OF(CalculateWagonsPositions, void (SplineBasedLocomotive::*)()));
