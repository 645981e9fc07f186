#pragma once
#include <array>
#include <string_view>

// The names of the train sounds; content refers to audio clips by these, and the desktop front
// end synthesises a clip under each.
namespace clip_names {

inline constexpr std::string_view EngineDiesel = "engine_diesel";      // looping, pitched with speed
inline constexpr std::string_view EngineElectric = "engine_electric";  // looping, pitched with speed
inline constexpr std::string_view Wheels = "wheels";                   // looping
inline constexpr std::string_view Brakes = "brakes";                   // looping squeal
inline constexpr std::string_view Horn = "horn";                       // two tones, one after the other
inline constexpr std::string_view HornSecond = "horn_second";          // two tones sounding together
inline constexpr std::string_view Bell = "bell";                       // looping, one stroke a second
inline constexpr std::string_view CouplingClank = "coupling_clank";
inline constexpr std::string_view DoorOpen = "door_open";        // passenger door: hiss, then the stop
inline constexpr std::string_view DoorClose = "door_close";      // passenger door: hiss, then the slam
inline constexpr std::string_view DoorWarning = "door_warning";  // three beeps before closing
inline constexpr std::string_view CabDoorOpen = "cab_door_open";
inline constexpr std::string_view CabDoorClose = "cab_door_close";

// The wheel-on-rail recordings of the ten speed bands, slowest first (looping).
inline constexpr int RollingBandCount = 10;
inline constexpr std::array<std::string_view, RollingBandCount> RollingBands = {
    "rolling_band_0", "rolling_band_1", "rolling_band_2", "rolling_band_3", "rolling_band_4",
    "rolling_band_5", "rolling_band_6", "rolling_band_7", "rolling_band_8", "rolling_band_9",
};

// Every name the synthesised library holds.
inline constexpr std::array<std::string_view, 13 + RollingBandCount> All = {
    EngineDiesel,
    EngineElectric,
    Wheels,
    Brakes,
    Horn,
    HornSecond,
    Bell,
    CouplingClank,
    DoorOpen,
    DoorClose,
    DoorWarning,
    CabDoorOpen,
    CabDoorClose,
    RollingBands[0],
    RollingBands[1],
    RollingBands[2],
    RollingBands[3],
    RollingBands[4],
    RollingBands[5],
    RollingBands[6],
    RollingBands[7],
    RollingBands[8],
    RollingBands[9],
};

}  // namespace clip_names
