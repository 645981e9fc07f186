#pragma once

// Conversions between the speed units of the rail kit. A locomotive keeps its speeds in km/h or
// mph; followers work in metres per second.
struct Speed {
    static constexpr float Convert_MPS_To_KPH(float mps) { return mps * 3.6f; }
    static constexpr float Convert_KPH_To_MPS(float kph) { return kph / 3.6f; }
    static constexpr float Convert_MPS_To_MPH(float mps) { return mps * 2.23694f; }
    static constexpr float Convert_MPH_To_MPS(float mph) { return mph / 2.23694f; }
    static constexpr float Convert_KPH_to_MPH(float kph) { return kph * 0.621371f; }
    static constexpr float Convert_MPH_to_KPH(float mph) { return mph * 1.60934f; }
};
