#pragma once

// Build numbers of the game's scenes.
namespace menus::scenes {

inline constexpr int kHome = 0;
inline constexpr int kModesAndZones = 1;
inline constexpr int kLevelSelection = 2;

// The gameplay scene of a zone (0 southern, 1 central, 2 northern), or -1 for any other zone.
constexpr int GameplaySceneOfZone(int zone) { return zone >= 0 && zone <= 2 ? 3 + zone : -1; }

// Whatever a gameplay scene left behind (a pause freezes time and silences sound) must not carry
// into the menus, whose timed waits and sounds run on the game clock.
void ResumeTimeAndSound();

}  // namespace menus::scenes
