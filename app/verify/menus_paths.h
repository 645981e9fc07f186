#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/verify/menus_walk.h"

namespace verify {

// One way through the menus as a player takes it, pressing the shown controls. A path starts from
// whatever menu the one before it left on screen, finds its own way to where it begins (through
// the menus' own buttons) and says whether it ended where it should.
struct MenuPath {
    std::string name;
    std::function<PathResult(MenuWalk&)> run;
};

// The paths of `railduty verify menus`, in the order they are walked: the home menu, the zones,
// a level won, custom journeys in two zones, a mission, the gem ad, a locked level, no
// connection, and round again. Other menus add theirs to this list.
std::vector<MenuPath> MenuPaths();

// The ways between the menu scenes, through their buttons; empty when the screen was reached,
// else why not.
std::string ToModesAndZones(MenuWalk& walk);
std::string ToLevelSelection(MenuWalk& walk, int zone);
std::string ToHome(MenuWalk& walk);

}  // namespace verify
