#pragma once

// The numbers the whole game uses for play modes (preference "gamemode") and railway zones
// (preference "zone"). Each zone has its own gameplay scene and career unlock array
// (progress::LevelArrayOfZone).
namespace modes {

inline constexpr int kPassengerDuty = 0;
inline constexpr int kCustomMode = 1;
inline constexpr int kMissions = 2;

inline constexpr int kSouthern = 0;
inline constexpr int kCentral = 1;
inline constexpr int kNorthern = 2;

// Below this absolute speed in km/h (either direction) a train counts as standing in a goal.
inline constexpr float kStandingStillKph = 5.0f;

}  // namespace modes
