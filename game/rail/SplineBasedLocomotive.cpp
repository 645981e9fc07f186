/*
 * Runs a train from its locomotive: each frame the speed model steps a signed speed, the base
 * follower is updated with it, and the outcome feeds sounds, particles and wheels. The speed lives
 * in _speedState between frames and Update overwrites speed with it, so code that stops or
 * reverses the train has to change _speedState. The train itself is the ordered list
 * linkedFollowers, which the coupling, lighting and placing methods walk. Awake readies the
 * coupler offset and the effects, and Start puts the settings in order before the base follower
 * starts. AssignRoute exchanges the rails under a train that is already running.
 */
#include "game/rail/SplineBasedLocomotive.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/rail/LinkedSplineFollower.h"
#include "game/rail/SplineBasedWagon.h"
#include "game/rail/TrainPhysics.h"
#include "game/rail/speed_model.h"

// Shared by all locomotives and raised without arguments, so the event alone does not tell a
// listener which train changed.
engine::Event<> SplineBasedLocomotive::_couplingHappned;
engine::Event<> SplineBasedLocomotive::_decouplingHappned;

namespace {

// Unsigned distance along the joint's local z: a rear joint at z = -6 gives 6, a missing one gives
// 0.
float LengthOffset(const engine::Rigidbody* joint) {
    return joint ? std::abs(joint->transform()->localPosition.z) : 0.0f;
}

}  // namespace

void SplineBasedLocomotive::SetAccelerationRate(float value) { _speedSettings.accelerationRate = std::abs(value); }
void SplineBasedLocomotive::SetBrakingDecelerationRate(float value) {
    _speedSettings.brakingDecelerationRate = std::abs(value);
}
void SplineBasedLocomotive::SetInertiaDecelerationRate(float value) {
    _speedSettings.inertiaDecelerationRate = std::abs(value);
}
void SplineBasedLocomotive::SetMaxSpeed(float value) { _speedSettings.maxSpeed = std::abs(value); }

void SplineBasedLocomotive::SetEngineSFX(engine::AudioSource* value) { _trainAudio.sfx.engineSFX = value; }
void SplineBasedLocomotive::SetHornSFX(engine::AudioSource* value) { _trainAudio.sfx.hornSFX = value; }
void SplineBasedLocomotive::SetBellSFX(engine::AudioSource* value) { _trainAudio.sfx.bellSFX = value; }
void SplineBasedLocomotive::SetWheelsSFX(engine::AudioSource* value) { _trainAudio.sfx.wheelsSFX = value; }
void SplineBasedLocomotive::SetBrakesSFX(engine::AudioSource* value) { _trainAudio.sfx.brakesSFX = value; }
void SplineBasedLocomotive::SetSmokeParticles(engine::ParticleSystem* value) {
    _trainParticles.vfx.smokeParticles = value;
}
// The effects keep the sparks' transforms: a list changed after start-up is taken afresh.
void SplineBasedLocomotive::SetBrakingSparksParticles(std::vector<engine::Ref<engine::ParticleSystem>> value) {
    _trainParticles.vfx.brakingSparksParticles = std::move(value);
    // Before Awake the list is only stored, because Awake prepares the effects itself.
    if (_controllersMade) _trainParticles.Prepare();
}

void SplineBasedLocomotive::SetFrontJoint(engine::Rigidbody* value) {
    _frontJoint = value;
    RecalculateOffset();
}
void SplineBasedLocomotive::SetBackJoint(engine::Rigidbody* value) {
    _backJoint = value;
    RecalculateOffset();
}

// A missing back joint, or one at local z 0, leaves followersOffset as it was, so a value already
// set there survives.
void SplineBasedLocomotive::RecalculateOffset() {
    const float offset = LengthOffset(_backJoint.Get());
    if (_backJoint && offset != 0.0f) followersOffset = offset;
}

// The two offsets add up, so joints at z = 5 and z = -6 give 11; with either one missing the
// result is 0, not the remaining half.
float SplineBasedLocomotive::CouplersDistance() const {
    if (!_frontJoint || !_backJoint) return 0.0f;
    return LengthOffset(_frontJoint.Get()) + LengthOffset(_backJoint.Get());
}

float SplineBasedLocomotive::Speed_KPH() const { return GetConvertedSpeedUnit() * 3.6f; }
float SplineBasedLocomotive::Speed_MPH() const { return GetConvertedSpeedUnit() * 2.23694f; }

int SplineBasedLocomotive::LocalDirection() const {
    if (speed > 0.0f) return 1;
    if (speed < 0.0f) return -1;
    return 0;
}

// Looked up again for as long as the reference is empty, so a controller added after Start is
// still found.
ITrainDoorsController* SplineBasedLocomotive::DoorsController() {
    if (!_doorController) _doorController = GetComponent<ITrainDoorsController>();
    return _doorController.Get();
}

// Followers that no longer exist are skipped, so the result can be shorter than linkedFollowers
// and its positions need not match the indices DecoupleWagon takes.
std::vector<engine::GameObject*> SplineBasedLocomotive::ConnectedWagons() const {
    std::vector<engine::GameObject*> wagons;
    wagons.reserve(linkedFollowers.size());
    for (const auto& follower : linkedFollowers) {
        if (LinkedSplineFollower* f = follower.Get()) wagons.push_back(f->gameObject());
    }
    return wagons;
}

// Each light flips its own state, so lights that differ stay different. The cast yields null both
// for an empty reference and for a follower that is no railway vehicle, and either is passed over.
void SplineBasedLocomotive::ToggleLights() {
    for (const auto& light : _externalLights) {
        if (light) light->SetEnabled(!light->enabled());
    }
    for (const auto& follower : linkedFollowers) {
        if (auto* vehicle = dynamic_cast<IRailwayVehicle*>(follower.Get())) vehicle->ToggleLights();
    }
}

void SplineBasedLocomotive::ToggleInternalLights() {
    for (const auto& light : _internalLights) {
        if (light) light->SetEnabled(!light->enabled());
    }
    for (const auto& follower : linkedFollowers) {
        if (auto* vehicle = dynamic_cast<IRailwayVehicle*>(follower.Get())) vehicle->ToggleInternalLights();
    }
}

void SplineBasedLocomotive::Honk() { _trainAudio.Honk(); }

void SplineBasedLocomotive::ToogleBell() {
    _trainAudio.ToogleBell();
    // Set after the toggle, so that the animation gets the state BellOn() reports now.
    if (engine::Animator* bell = _bell.Get()) bell->SetBool("BellPlaying", BellOn());
}

// Raises the coupling event on each call, with or without a doors controller. DecoupleWagon comes
// through here as well, so its coupling listeners are called before the decoupling ones.
void SplineBasedLocomotive::UpdateDoorController() {
    if (ITrainDoorsController* doors = DoorsController()) doors->UpdateWagonsDoorsControllers();
    _couplingHappned.Invoke();
}

// Uncouples the wagon at index and all those behind it, rear first: with five wagons and index 2,
// numbers 4, 3 and 2 leave and 0 and 1 stay. Does nothing while the train reverses or when the
// index is out of range.
void SplineBasedLocomotive::DecoupleWagon(int index) {
    if (speed < 0.0f) return;
    const int count = static_cast<int>(linkedFollowers.size());
    if (index < 0 || index >= count) return;
    // A snapshot: each disconnection takes its wagon out of the list.
    const std::vector<engine::Ref<LinkedSplineFollower>> train = linkedFollowers;
    for (int k = count - 1; k >= index; --k) {
        LinkedSplineFollower* follower = train[k].Get();
        if (auto* wagon = dynamic_cast<SplineBasedWagon*>(follower)) {
            wagon->Disconnect();
        } else {
            // A plain trailing follower has nothing to disconnect: it only leaves the train.
            auto it = std::find(linkedFollowers.begin(), linkedFollowers.end(), train[k]);
            if (it != linkedFollowers.end()) linkedFollowers.erase(it);
            if (follower) follower->SetMaster(nullptr);
        }
    }
    UpdateDoorController();
    _decouplingHappned.Invoke();
}

void SplineBasedLocomotive::DecoupleLastWagon() {
    if (linkedFollowers.empty()) return;
    DecoupleWagon(static_cast<int>(linkedFollowers.size()) - 1);
}

// Only empties the list: unlike DecoupleWagon, it calls nothing on the wagons and raises no event.
void SplineBasedLocomotive::RemoveAllWagons() { linkedFollowers = {}; }

// Appends in the order given, which becomes the order in the train; objects without a
// SplineBasedWagon are skipped. Placing is a separate step, done by CalculateWagonsPositions.
void SplineBasedLocomotive::AddWagons(const std::vector<engine::GameObject*>& wagons) {
    for (engine::GameObject* object : wagons) {
        if (!object) continue;
        auto* wagon = object->GetComponent<SplineBasedWagon>();
        if (!wagon) continue;
        linkedFollowers.emplace_back(wagon);
        // The wagon belongs to this train from now on, not only once it has been placed: another
        // wagon touching it asks it for its locomotive.
        wagon->SetLocomotive(this);
    }
}

// With pieces assigned, the placing is left to MoveToStartPosition. Only a train without pieces is
// lined up from the rear coupler, so only then is a missing coupler an error.
void SplineBasedLocomotive::CalculateWagonsPositions() {
    if (!splines.empty()) {
        MoveToStartPosition();
        return;
    }
    engine::Rigidbody* rear = _backJoint.Get();
    if (!rear) {
        engine::Debug::LogError("Locomotive rear coupler cannot be null");
        return;
    }
    std::vector<IRailwayVehicle*> vehicles;
    vehicles.reserve(linkedFollowers.size());
    for (const auto& follower : linkedFollowers) {
        if (auto* vehicle = dynamic_cast<IRailwayVehicle*>(follower.Get())) vehicles.push_back(vehicle);
    }
    TrainPhysics::CalculateWagonsPositions(transform(), &vehicles, rear->transform());
}

// The pieces are replaced first, since they decide which way of placing is used; an empty list
// selects the coupler.
void SplineBasedLocomotive::CalculateWagonsPositions(const std::vector<engine::Ref<Spline>>& targetRails) {
    splines = targetRails;
    CalculateWagonsPositions();
}

// Outside a template the train is not moved here: the piece it stands on is searched for in the
// new route and its index carried over, the first match counting if the piece occurs twice.
// Without a match the index is 0. The share t is stored as a percentage, 0.6 as 60.
void SplineBasedLocomotive::AssignRoute(const Route& newRoute, float t) {
    customStartPosition = t * 100.0f;
    if (gameObject()->isTemplate()) {
        // A template is edited, not played: it simply takes the pieces and stands at its start.
        splines = newRoute.Splines();
        MoveToStartPosition();
        return;
    }

    const std::vector<engine::Ref<Spline>>& pieces = newRoute.Splines();
    int index = 0;
    if (!splines.empty()) {
        const int current = _state._currentSplineIndex;
        Spline* here = current >= 0 && current < static_cast<int>(splines.size()) ? splines[current].Get() : nullptr;
        if (here) {
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                if (pieces[i].Get() == here) {
                    index = static_cast<int>(i);
                    break;
                }
            }
        }
    }
    const int oldCurrent = _state._currentSplineIndex;
    const int oldLast = _state._lastSplineIndex;

    splines = pieces;
    SetNormalizedOrientedPoints(newRoute.NormalizedRoute());

    const int count = static_cast<int>(splines.size());
    _state._currentSplineIndex = index;
    int last = index + (oldCurrent - oldLast);
    // An index past either end goes to the opposite end: with three pieces, -1 becomes 2 and 3
    // becomes 0.
    if (last < 0) last = count - 1;
    if (last > count - 1) last = 0;
    _state._lastSplineIndex = last;
    // The piece under the train may be another length now: the time to run it is worked out
    // afresh at the next step, as after a change of speed.
    _state._oldSpeedValue = std::nanf("");
}

void SplineBasedLocomotive::Awake() {
    // The couplers set in the template fix where the first wagon hangs on.
    RecalculateOffset();
    _trainParticles.Prepare();
    _controllersMade = true;
}

void SplineBasedLocomotive::Start() {
    // Rates and the top speed are kept as absolute values, as their setters keep them; content
    // may have written them with a sign.
    _speedSettings.maxSpeed = std::abs(_speedSettings.maxSpeed);
    _speedSettings.accelerationRate = std::abs(_speedSettings.accelerationRate);
    _speedSettings.brakingDecelerationRate = std::abs(_speedSettings.brakingDecelerationRate);
    _speedSettings.inertiaDecelerationRate = std::abs(_speedSettings.inertiaDecelerationRate);

    _speedState.currentSpeed = 0.0f;
    _speedState.currentMaxSpeed = _speedSettings.maxSpeed;
    speed = 0.0f;
    speedUnit = _speedUnit == SpeedUnits::mph ? SplineFollowerSpeedUnit::mph : SplineFollowerSpeedUnit::kph;
    _doorController = GetComponent<ITrainDoorsController>();
    // Runs last, so that the base finds the speed and its unit already set.
    SplineFollower::Start();
}

void SplineBasedLocomotive::Update() {
    const float deltaTime = engine::Time::deltaTime();
    rail::StepSpeed(_speedSettings, _speedState, deltaTime);

    speed = _speedState.currentSpeed;
    SplineFollower::Update();

    float v = GetConvertedSpeedUnit();
    // Without pieces the model's speed is cleared every frame, so an open throttle cannot build up
    // speed that would be released once rails are assigned.
    if (splines.empty()) {
        v = 0.0f;
        _speedState.currentSpeed = 0.0f;
    }
    // Taken from v after the reset above, so a train without pieces gives 0 here, whereas
    // LocalDirection() reads speed.
    const int direction = v > 0.0f ? 1 : (v < 0.0f ? -1 : 0);
    _trainAudio.UpdateSFX(_speedState.currentSpeed, _speedState.brake, _speedSettings.enginesOn, true);
    _trainParticles.UpdateVFX(v, _speedState.acceleration, _speedState.brake, _speedSettings.enginesOn, _enableSmoke,
                              _enableBrakingSparks, direction);
    TrainPhysics::UpdateWheels(_wheelsScripts, _speedState.brake, v);
}

// Clears the model's speed and not speed, which the next Update would overwrite from the model
// anyway.
void SplineBasedLocomotive::OnStopAtTheEnd() {
    _speedState.currentSpeed = 0.0f;
    _onReachedEndOfRoute.Invoke();
}

// Starting another lap also counts as reaching the end of the route; the speed is left alone.
void SplineBasedLocomotive::OnLoop() { _onReachedEndOfRoute.Invoke(); }

// Speed and acceleration change sign together: 40 with 0.5 becomes -40 with -0.5, so the throttle
// goes on pulling in the direction of travel instead of working against it.
void SplineBasedLocomotive::OnBackAndForward() {
    _speedState.acceleration = -_speedState.acceleration;
    _speedState.currentSpeed = -_speedState.currentSpeed;
    _onReachedEndOfRoute.Invoke();
}
