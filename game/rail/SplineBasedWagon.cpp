/*
 * Takes a wagon into a train and out of it again, and turns its wheels while it is drawn.
 * Membership is held on both sides, as the wagon's master and as an entry in the master's
 * linkedFollowers, and Connect and Disconnect change the two together. In between, the master's
 * step places the wagon, and Update here only matches wheels and sound to the master's speed.
 */
#include "game/rail/SplineBasedWagon.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "game/rail/SplineBasedTrainCarCoupler.h"
#include "game/rail/SplineFollower.h"
#include "game/rail/TrainPhysics.h"

namespace {

// The absolute value lets a rear coupler at negative z count as a length, like the front one.
float LengthOffset(const engine::Rigidbody* joint) {
    return joint ? std::abs(joint->transform()->localPosition.z) : 0.0f;
}

}  // namespace

SplineBasedLocomotive* SplineBasedWagon::Locomotive() const {
    if (SplineBasedLocomotive* locomotive = _locomotive.Get()) return locomotive;
    return dynamic_cast<SplineBasedLocomotive*>(Master());
}

void SplineBasedWagon::SetLocomotive(SplineBasedLocomotive* locomotive) { _locomotive = locomotive; }

void SplineBasedWagon::SetFrontJoint(engine::Rigidbody* value) {
    _frontJoint = value;
    RecalculateOffset();
}

void SplineBasedWagon::SetBackJoint(engine::Rigidbody* value) {
    _backJoint = value;
    RecalculateOffset();
}

void SplineBasedWagon::SetWheelsSFX(engine::AudioSource* value) { _trainAudio.sfx.wheelsSFX = value; }

void SplineBasedWagon::SetWagonConnectionSFX(engine::AudioSource* value) { _trainAudio.sfx.wagonConnectionSFX = value; }

// Couplers at z 6.5 and -6.5 give 13. With either missing the result is 0, meaning no known
// length.
float SplineBasedWagon::CouplersDistance() const {
    if (!_frontJoint || !_backJoint) return 0.0f;
    return LengthOffset(_frontJoint.Get()) + LengthOffset(_backJoint.Get());
}

void SplineBasedWagon::RecalculateOffset() {
    const float distance = CouplersDistance();
    // A zero keeps the offset already set, so a wagon without both couplers does not lose its
    // configured spacing.
    if (distance != 0.0f) followingOffset = distance;
}

// Zero stands for an uncoupled wagon as well as a standing train.
int SplineBasedWagon::LocalDirection() const {
    const SplineFollower* master = Master();
    if (!master) return 0;
    if (master->speed > 0.0f) return 1;
    if (master->speed < 0.0f) return -1;
    return 0;
}

void SplineBasedWagon::ToggleLights() {
    for (const auto& light : _externalLights) {
        // Each light flips its own state, so a mixed set stays mixed.
        if (light) light->SetEnabled(!light->enabled());
    }
}

void SplineBasedWagon::ToggleInternalLights() {
    for (const auto& light : _internalLights) {
        if (light) light->SetEnabled(!light->enabled());
    }
}

void SplineBasedWagon::Connect(SplineBasedTrainCarCoupler* ownCoupler, SplineBasedTrainCarCoupler* otherCoupler,
                               bool playClank) {
    (void)ownCoupler;  // which end touches is not checked
    if (_coupling != WagonCoupling::Enabled || !otherCoupler) return;
    SplineBasedLocomotive* locomotive = nullptr;
    if (otherCoupler->IsLocomotive()) {
        locomotive = otherCoupler->Locomotive();
    } else if (otherCoupler->IsWagon()) {
        // A wagon standing on its own has no train to offer.
        SplineBasedWagon* other = otherCoupler->Wagon();
        if (other && other->IsConected()) locomotive = other->Locomotive();
    }
    // Nothing has been changed up to here, so a refused coupling leaves the wagon as it was.
    if (!locomotive) return;

    _locomotive = locomotive;
    SetMaster(locomotive);
    SetFollowerBehaviour(locomotive->linkedFollowersBehaviour);
    const engine::Ref<LinkedSplineFollower> self(this);
    auto& train = locomotive->linkedFollowers;
    // The search prevents a second entry, which would take up a second place in the train.
    if (std::find(train.begin(), train.end(), self) == train.end()) train.push_back(self);

    locomotive->UpdateDoorController();
    if (playClank) _trainAudio.PlayConnectionSFX();
}

void SplineBasedWagon::Disconnect() {
    if (SplineFollower* master = Master()) {
        auto& train = master->linkedFollowers;
        const engine::Ref<LinkedSplineFollower> self(this);
        auto it = std::find(train.begin(), train.end(), self);
        if (it != train.end()) train.erase(it);
    }
    // Locomotive() prefers this reference, so leaving it set would still report the old train.
    _locomotive = nullptr;
    SetMaster(nullptr);
    _trainAudio.PlayConnectionSFX();
    // The couplers may still touch, and the stay trigger would rejoin the train at once if this
    // remained enabled.
    _coupling = WagonCoupling::Disabled;
    if (_decouplingSettings == WagonDecouplingSettings::AllowRecoupling) {
        // A timeout of -2 waits 2 seconds, like 2.
        Invoke([this] { ReenabledCoupling(); }, std::abs(_recouplingTimeout));
    }
}

void SplineBasedWagon::Awake() {
    // The couplers set in the template fix the length this wagon takes up in its train.
    RecalculateOffset();
}

void SplineBasedWagon::Update() {
    // The wheel source is fetched while the wheels turn: a hint only, read before the reference
    // is checked, and harmless if the source is gone.
    if (const engine::AudioSource* wheels = _trainAudio.sfx.wheelsSFX.Unchecked()) __builtin_prefetch(wheels);
    const SplineFollower* master = Master();
    const float v = master ? master->GetConvertedSpeedUnit() : 0.0f;
    TrainPhysics::UpdateWheels(_wheelsScripts, 0.0f, v);
    // Metres per second become km/h: 10 gives 36.
    _trainAudio.UpdateSFX(v * 3.6f, 0.0f, false, true);
}
