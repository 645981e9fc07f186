#include "app/verify/autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/cab/stopping_prediction.h"
#include "game/rail/ILocomotive.h"
#include "game/rail/Speed.h"
#include "game/rail/SplineFollower.h"

namespace {

// The front of a locomotive reaches a board this far ahead of its reference point (half of the
// longest locomotive of the kit, with room to spare).
constexpr float kFrontReach = 12.0f;
// Speed kept below a limit, in the locomotive's own unit: the readout rounds to whole numbers.
constexpr float kBelowLimit = 3.0f;
// Power is taken up again only when the stop would fall this far short (metres, plus a share of
// the stopping distance), so that braking and powering do not take turns every frame.
constexpr float kRestartSpare = 6.0f;
constexpr float kRestartShare = 0.25f;

float OwnUnitToMetresPerSecond(float value, SpeedUnits unit) {
    return unit == SpeedUnits::mph ? Speed::Convert_MPH_To_MPS(value) : Speed::Convert_KPH_To_MPS(value);
}

}  // namespace

Autopilot::Autopilot(CabControls cab, RouteGauge route, RouteGauge::Stretch goal, std::vector<Board> boards)
    : cab_(cab), route_(std::move(route)), goal_(goal), boards_(std::move(boards)) {
    std::sort(boards_.begin(), boards_.end(), [](const Board& a, const Board& b) { return a.along < b.along; });
}

Autopilot::Lever Autopilot::Decide(const ILocomotive& locomotive, float along) const {
    const SpeedUnits unit = locomotive.SpeedUnit();
    const float speed = std::abs(locomotive.Speed_MPS());  // the locomotive's own unit
    const float braking = locomotive.BrakingDecelerationRate() * kPlannedBraking;
    // The levers act from the next frame on: count one frame's run as already gone.
    const float reaction = OwnUnitToMetresPerSecond(speed, unit) * static_cast<float>(engine::Time::deltaTime()) * 2.0f;

    float ceiling = locomotive.MaxSpeed() - kBelowLimit * 0.5f;
    if (const auto limit = cab_.LimitShown())
        ceiling = std::min(ceiling, 2.0f * static_cast<float>(*limit) - kBelowLimit);
    if (speed > ceiling + kBelowLimit * 0.5f) return Lever::Brake;

    const StopPrediction stop = PredictStop(speed, braking, unit, StopPoint() - along - reaction);
    if (stop.MustBrake()) return Lever::Brake;
    float restartSpare = stop.spare - (kRestartSpare + kRestartShare * stop.stoppingDistance);

    for (const Board& board : boards_) {
        const float ahead = board.along - kFrontReach - along - reaction;
        if (ahead < 0.0f) continue;
        const float limitSpeed = 2.0f * static_cast<float>(board.limit) - kBelowLimit;
        const StopPrediction slow = PredictStop(speed, braking, unit, ahead, limitSpeed);
        if (slow.MustBrake()) return Lever::Brake;
        restartSpare = std::min(restartSpare, slow.spare - kRestartShare * slow.stoppingDistance);
    }
    if (speed < ceiling - kBelowLimit && restartSpare > 0.0f) return Lever::Power;
    return Lever::Hold;
}

void Autopilot::Apply(Lever lever, const ILocomotive& locomotive) {
    const bool automatic = locomotive.AutomaticBrakes();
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
            // With automatic brakes the lever brakes by 1 - throttle: the speed holds where
            // throttle and brake forces meet. Without, the speed holds where the throttle aims.
            cab_.SetBrake(0.0f);
            const float rise = locomotive.AccelerationRate(), fall = locomotive.BrakingDecelerationRate();
            const float speed = std::abs(locomotive.Speed_MPS());
            const float top = std::max(locomotive.MaxSpeed(), 1.0f);
            cab_.SetThrottle(automatic ? (rise + fall > 0.0f ? fall / (rise + fall) : 1.0f)
                                       : std::clamp(speed / top, 0.0f, 1.0f));
            break;
        }
    }
}

void Autopilot::Drive() {
    const ILocomotive* locomotive = cab_.Locomotive();
    if (locomotive == nullptr || cab_.WinPanelShown() || cab_.FailPanelShown() || cab_.LoadingPanelShown()) return;
    if (locomotive->EmergencyBrakes()) cab_.Press("Emergency");
    if (!locomotive->EnginesOn()) cab_.Press("ToggleEngine");
    if (cab_.Gear() != 1 && std::abs(locomotive->Speed_KPH()) < 5.0f) cab_.Press("ToggleGear");
    const auto* follower = locomotive->GetSceneObject()->GetComponent<SplineFollower>();
    if (follower == nullptr) return;
    Apply(Decide(*locomotive, route_.PositionOf(*follower)), *locomotive);
}
