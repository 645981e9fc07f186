/*
 * Plays a timed throttle schedule into a locomotive each frame, holding the throttle at 0 once it
 * is cut, and logs the rounded speed at intervals.
 */
#include "game/rail/ScriptedThrottle.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/rail/SplineBasedLocomotive.h"

void ScriptedThrottle::Start() {
    if (SplineBasedLocomotive* loco = locomotive.Get(); loco && startEngine) loco->SetEnginesOn(true);
    nextLog_ = logInterval;
}

void ScriptedThrottle::CutThrottle() {
    cut_ = true;
    throttle_ = 0.0f;
}

void ScriptedThrottle::Update() {
    SplineBasedLocomotive* loco = locomotive.Get();
    if (!loco) return;
    elapsed_ += engine::Time::deltaTime();
    if (!cut_) {
        // The last step already due wins: with steps at 0 s and 5 s, the second takes over at 5 s.
        for (const ThrottleStep& step : steps) {
            if (step.time <= elapsed_) throttle_ = step.throttle;
        }
    }
    loco->SetAcceleration(throttle_);
    if (logInterval > 0.0f && elapsed_ + 1e-4f >= nextLog_) {
        nextLog_ += logInterval;
        engine::Debug::Log(fmt::format("speed {} km/h", static_cast<int>(std::lround(loco->Speed_KPH()))));
    }
}
