#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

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
// a level won, custom journeys in two zones, a mission, the gem ad, the garage's, a locked level,
// no connection, and round again.
std::vector<MenuPath> MenuPaths();

// The garage's paths: unlocking a locomotive and a coach set with enough gems, refused with too
// few, gems from an ad, and the bought vehicles picked in the route panel and driven.
std::vector<MenuPath> GaragePaths();

// The ways between the menu scenes, through their buttons; empty when the screen was reached,
// else why not.
std::string ToModesAndZones(MenuWalk& walk);
std::string ToLevelSelection(MenuWalk& walk, int zone);
std::string ToHome(MenuWalk& walk);

// Steps the paths share.
bool AdOnScreen();
std::string PressAndWaitForScene(MenuWalk& walk, std::string_view button, int scene);
// Opens the custom route panel and waits for the rewarded ad it prepares.
std::string OpenRoutePanel(MenuWalk& walk);
// A path ends without error lines: those it expects it takes as it goes.
std::string UnexpectedErrors(MenuWalk& walk);
// The zone's route catalogue ("C_Routes"), as the route menu's data asset holds it.
nlohmann::json RouteCatalogue(const MenuWalk& walk, int zone);

}  // namespace verify
