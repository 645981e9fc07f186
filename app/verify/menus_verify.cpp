// `railduty verify menus`: the menus walked as a player walks them, one line per path.
#include <ostream>

#include <fmt/format.h>

#include "app/game_services.h"
#include "app/verify/menus_paths.h"
#include "app/verify/menus_walk.h"
#include "app/verify/verify_command.h"

// Returns 0 when each path passed, 1 when at least one did not, and 2 when the walk could not be
// set up, in which case no path runs.
int VerifyMenus(const VerifyOptions& options, std::ostream& out, std::ostream& err) {
    verify::MenuWalkOptions walkOptions;
    walkOptions.contentDir = FindContentDir();
    walkOptions.frameTime = options.frameTime;
    verify::MenuWalk walk(walkOptions);
    if (!walk.error().empty()) {
        err << "railduty verify menus: " << walk.error() << "\n";
        return 2;
    }
    const std::vector<verify::MenuPath> paths = verify::MenuPaths();
    std::size_t passed = 0;
    // The paths share one walk, so each starts from the state its predecessor left; a failed path
    // is counted but does not stop those after it.
    for (const verify::MenuPath& path : paths) {
        const verify::PathResult result = path.run(walk);
        passed += result.ok ? 1 : 0;
        out << path.name << (result.ok ? ": " : ": NOT OK: ") << result.detail << std::endl;
    }
    out << fmt::format("menus: {} of {} paths ended where they should", passed, paths.size()) << std::endl;
    return passed == paths.size() ? 0 : 1;
}
