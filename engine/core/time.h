#pragma once

namespace engine {

// The clock of the running frame. Inside FixedUpdate, deltaTime reads the fixed step.
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float time();  // scaled seconds since the runtime started
    static float unscaledTime();
    static double timeAsDouble();
    static float timeScale();
    // 0 freezes scaled time: fixed steps, scaled waits and timed calls stop; Update still runs.
    static void SetTimeScale(float scale);
    static int frameCount();
    static float realtimeSinceStartup();
};

}  // namespace engine
