#pragma once
// The garage's paths through the mode menu (scene 1), walked headless from a fresh install by
// pressing the menu's buttons as a player does: each path has a name and ends in a pass or a
// failure with its reason, so a larger walk of the menus can take them into its own list.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct MenuPathResult {
    std::string name;
    bool passed = false;
    std::string reason;  // why it failed; what it proved when it passed
};

class MenuSession;

struct MenuPath {
    std::string name;
    // Empty when the path passed; the reason otherwise. `proof` may say what was seen.
    std::function<std::string(MenuSession& session, std::string& proof)> walk;
};

// The paths: unlocking a locomotive and a coach set with enough gems, failing to with too few,
// collecting gems from an ad, and picking bought vehicles for a custom journey that is then driven.
std::vector<MenuPath> GaragePaths();

// Walks one path in a session of its own: a fresh data folder, the game's services, a loopback
// web server for the connectivity checks, and scene 1 loaded from `contentDir`.
MenuPathResult WalkMenuPath(const MenuPath& path, const std::filesystem::path& contentDir, double frameTime);
