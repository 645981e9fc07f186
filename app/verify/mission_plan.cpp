/*
 * Turns a mission plan entry into lever and button moves, one frame at a time. The constructor
 * checks the verb and the volume, and the caller reads Error() before the first Drive. Drive then
 * picks the branch for the verb, first brings the cab into the wanted direction where the verb
 * moves the train, and leaves speed to RunToward, which chooses between power, hold and brake
 * through Apply. Nothing waits inside a call: a false return means "again next frame", so progress
 * lives in the members and each plan entry needs an object of its own.
 */
#include "app/verify/mission_plan.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders.h"
#include "engine/ui/ui.h"
#include "game/rail/ILocomotive.h"
#include "game/rail/SplineBasedWagon.h"

namespace {

// Standing, as far as a stop in a volume goes (km/h).
constexpr float kStandingKph = 0.5f;
// Fast enough to be rolling when the wagons are decoupled: they stay where they are while the
// locomotive draws away before their couplers can take hold again.
constexpr float kDecouplingKph = 4.0f;
// The share of the braking rate the stops count on, and what is kept in hand before the middle.
constexpr float kPlannedBraking = 0.5f;
constexpr float kStopSpare = 2.0f;

}  // namespace

// A direction other than "reverse" counts as forward, and "couple" always runs in reverse,
// whatever the step says.
MissionStep::MissionStep(const nlohmann::json& step, CabControls cab, engine::GameObject& missionRoot)
    : step_(step), verb_(step.value("do", "")), cab_(cab), root_(missionRoot) {
    static const char* const verbs[] = {"couple", "stop", "pass", "decouple", "press", "wait", "standstill"};
    if (std::none_of(std::begin(verbs), std::end(verbs), [&](const char* v) { return verb_ == v; }))
        error_ = fmt::format("unknown plan step \"{}\"", verb_);
    gear_ = step.value("direction", std::string("forward")) == "reverse" ? -1 : 1;
    if (verb_ == "couple") gear_ = -1;
    // Drive dereferences the volume it looks up, so a wrong name has to be caught here, before the
    // first frame.
    if ((verb_ == "stop" || verb_ == "pass") && !Named("Volumes/" + step.value("in", std::string())))
        error_ = fmt::format("the mission has no volume \"{}\"", step.value("in", std::string()));
}

std::string MissionStep::Describe() const {
    if (verb_ == "stop" || verb_ == "pass")
        return fmt::format("{} {} {} ({})", verb_, verb_ == "stop" ? "in" : "through", step_.value("in", std::string()),
                           gear_ > 0 ? "forward" : "reverse");
    if (verb_ == "press") return "press " + step_.value("button", std::string());
    if (verb_ == "wait") return fmt::format("wait {} s", step_.value("seconds", 0.0));
    if (verb_ == "couple") return "reverse onto the wagons until they couple";
    return verb_;
}

engine::GameObject* MissionStep::Named(const std::string& path) const {
    engine::Transform* found = root_.transform()->Find(path);
    return found ? found->gameObject() : nullptr;
}

// The locomotive's speed is negative when it rolls backwards; the size alone matters here. Without
// a locomotive this reads as standing.
float MissionStep::SpeedKph() const {
    const ILocomotive* locomotive = cab_.Locomotive();
    return locomotive ? std::abs(locomotive->Speed_KPH()) : 0.0f;
}

int MissionStep::WagonCount() const {
    const ILocomotive* locomotive = cab_.Locomotive();
    return locomotive ? static_cast<int>(locomotive->ConnectedWagons().size()) : 0;
}

// The direction is only toggled at a stand, at or below 0.5 km/h, so a moving train is braked
// first over as many frames as it takes. The gear is read back after the press: if the press did
// not take, the next frame tries again.
bool MissionStep::InGear(int gear) {
    if (cab_.Gear() == gear) return true;
    if (SpeedKph() > kStandingKph) {
        Apply(Lever::Brake);
        return false;
    }
    cab_.Press("ToggleGear");
    return cab_.Gear() == gear;
}

void MissionStep::Apply(Lever lever) {
    const ILocomotive* locomotive = cab_.Locomotive();
    if (!locomotive) return;
    switch (lever) {
        case Lever::Power:
            cab_.SetBrake(0.0f);
            cab_.SetThrottle(1.0f);
            break;
        case Lever::Brake:
            cab_.SetThrottle(0.0f);
            cab_.SetBrake(1.0f);
            break;
        case Lever::Hold: {
            // With automatic brakes the speed holds where throttle and brake forces meet.
            cab_.SetBrake(0.0f);
            // The throttle t solves t * rise = (1 - t) * fall. With rise 2 and fall 1 it is 1/3,
            // and both sides come to 2/3. Without automatic brakes the throttle is the share of
            // top speed instead: 40 of 80 km/h gives 0.5.
            const float rise = locomotive->AccelerationRate(), fall = locomotive->BrakingDecelerationRate();
            const float top = std::max(locomotive->MaxSpeed(), 1.0f);
            cab_.SetThrottle(locomotive->AutomaticBrakes() ? (rise + fall > 0.0f ? fall / (rise + fall) : 1.0f)
                                                           : std::clamp(SpeedKph() / top, 0.0f, 1.0f));
            break;
        }
    }
}

// Distances run between the objects' positions, not their couplers. With forward (0, 0, 1) in
// reverse, a wagon at offset (3, 0, -40) is 40 m ahead and 3 m aside, so it counts; at 8 m aside
// it would not.
std::optional<float> MissionStep::ToNearestFreeWagon() const {
    const ILocomotive* locomotive = cab_.Locomotive();
    if (!locomotive) return std::nullopt;
    const engine::Transform& loco = *locomotive->GetSceneObject()->transform();
    const glm::vec3 travel = loco.forward() * static_cast<float>(cab_.Gear());
    std::optional<float> nearest;
    for (engine::GameObject* object : loco.gameObject()->scene()->GetRootGameObjects())
        for (const SplineBasedWagon* wagon : object->GetComponentsInChildren<SplineBasedWagon>()) {
            if (wagon->IsConected()) continue;
            glm::vec3 offset = wagon->transform()->position() - loco.position();
            offset.y = 0.0f;
            const float ahead = glm::dot(offset, travel);
            const float aside = glm::length(offset - travel * ahead);
            if (ahead > 0.0f && aside < kWagonAside && (!nearest || ahead < *nearest)) nearest = ahead;
        }
    return nearest;
}

// The target follows v = sqrt(2 * a * s). With a braking rate of 3.6 km/h per second, half of it
// is 0.5 m/s^2; 27 m to go leaves 25 m of room, hence 5 m/s or 18 km/h. Then the brakes go on
// above 19, power below 16, and the speed is held in between, which keeps the levers from flipping
// every frame. `bottom` wins over both limits, so a train that must touch a wagon never brakes to
// a stand short of it.
void MissionStep::RunToward(float metresToGo, float top, float bottom) {
    const ILocomotive* locomotive = cab_.Locomotive();
    if (!locomotive) return;
    // The speed from which a stop at the planned rate ends at the mark.
    const float braking = locomotive->BrakingDecelerationRate() * kPlannedBraking / 3.6f;  // m/s^2
    const float room = std::max(0.0f, metresToGo - kStopSpare);
    const float target = std::max(bottom, std::min(top, std::sqrt(2.0f * braking * room) * 3.6f));
    const float speed = SpeedKph();
    if (target < 1.0f || speed > target + 1.0f)
        Apply(Lever::Brake);
    else if (speed < target - 2.0f)
        Apply(Lever::Power);
    else
        Apply(Lever::Hold);
}

// Negative once the locomotive has passed the middle, since the offset is projected on the
// direction of travel.
std::optional<float> MissionStep::ToGo(const engine::GameObject& volume) const {
    const ILocomotive* locomotive = cab_.Locomotive();
    if (!locomotive) return std::nullopt;
    const engine::Transform& loco = *locomotive->GetSceneObject()->transform();
    const glm::vec3 travel = loco.forward() * static_cast<float>(cab_.Gear());
    glm::vec3 offset = volume.transform()->position() - loco.position();
    offset.y = 0.0f;
    return glm::dot(offset, travel);
}

// Measured in the volume's own space, so a turned volume works too. Height is ignored; a volume
// without a box collider contains nothing.
bool MissionStep::Inside(const engine::GameObject& volume) const {
    const ILocomotive* locomotive = cab_.Locomotive();
    const auto* box = volume.GetComponent<engine::BoxCollider>();
    if (!locomotive || !box) return false;
    const glm::vec3 local =
        volume.transform()->InverseTransformPoint(locomotive->GetSceneObject()->transform()->position());
    return std::abs(local.x) <= box->size.x / 2 && std::abs(local.z) <= box->size.z / 2;
}

bool MissionStep::Drive(double frameTime) {
    const ILocomotive* locomotive = cab_.Locomotive();
    if (!locomotive || !error_.empty()) return false;
    // A player keeps the engine running and the emergency brake off, where the cab lets them.
    if (locomotive->EmergencyBrakes()) cab_.Press("Emergency");
    // Decoupling, standing and waiting can be done without power, so these steps leave a stopped
    // engine as it is.
    if (!locomotive->EnginesOn() && verb_ != "decouple" && verb_ != "standstill" && verb_ != "wait")
        cab_.Press("ToggleEngine");

    if (verb_ == "wait") {
        Apply(Lever::Brake);
        // The time counts from the first frame, even while the train is still slowing. With 0.5 s
        // frames a wait of 3 s ends on the sixth.
        waited_ += frameTime;
        return waited_ >= step_.value("seconds", 0.0);
    }
    if (verb_ == "standstill") {
        Apply(Lever::Brake);
        return SpeedKph() < kStandingKph;
    }
    if (verb_ == "press") {
        Apply(Lever::Brake);
        engine::GameObject* object = Named("Mission buttons/" + step_.value("button", std::string()));
        auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
        if (!button || !object->activeInHierarchy() || !button->interactable || SpeedKph() > kStandingKph) return false;
        button->Press();
        return true;
    }
    if (verb_ == "couple") {
        // The count is taken on the first driven frame, because success is a change from it and
        // the train may already have wagons.
        if (wagonsAtStart_ < 0) wagonsAtStart_ = WagonCount();
        if (WagonCount() > wagonsAtStart_) return true;
        if (!InGear(-1)) return false;
        // At yard speed until the wagon is near, then slow enough for the couplers.
        const float toWagon = ToNearestFreeWagon().value_or(1e6f);
        RunToward(std::max(toWagon - kCouplingRoom, 0.0f), kCruiseKph, kCouplingKph);
        return false;
    }
    if (verb_ == "decouple") {
        if (wagonsAtStart_ < 0) wagonsAtStart_ = WagonCount();
        if (WagonCount() < wagonsAtStart_) return true;
        if (!InGear(1)) return false;
        // The engine may have failed: then the train rolls on by itself and only the press is left.
        if (locomotive->EnginesOn() && SpeedKph() < kDecouplingKph) {
            Apply(Lever::Power);
            return false;
        }
        // Rolling backwards, the wagons would not be left behind, so the press waits for forward
        // motion.
        if (locomotive->Speed_KPH() < 0.0f) return false;
        if (locomotive->EnginesOn()) Apply(Lever::Hold);
        cab_.Press("DecoupleWagon");
        return WagonCount() < wagonsAtStart_;
    }
    // stop / pass
    engine::GameObject* volume = Named("Volumes/" + step_.value("in", std::string()));
    if (!InGear(gear_)) return false;
    // A checkpoint may hide itself when the train enters it: its place still counts.
    const bool inside = Inside(*volume);
    if (verb_ == "pass") {
        // Passing needs no stop: one frame inside is enough, at any speed.
        if (inside) return true;
        RunToward(1e6f, step_.value("kph", kCruiseKph));
        return false;
    }
    const float toGo = ToGo(*volume).value_or(0.0f);
    if (inside && SpeedKph() < kStandingKph) {
        Apply(Lever::Brake);
        return true;
    }
    // Once inside, the distance is capped at zero, so the target drops to 0 and the train brakes
    // at once: with 10 m left to the middle, min(10, 0) is 0. Outside, the true distance sets the
    // approach speed.
    RunToward(inside ? std::min(toGo, 0.0f) : toGo, step_.value("kph", kCruiseKph));
    return false;
}
