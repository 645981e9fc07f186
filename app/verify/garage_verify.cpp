// `railduty verify garage`: the garage's paths through the mode menu, one line each.
#include <ostream>

#include <fmt/format.h>

#include "app/game_services.h"
#include "app/verify/garage_paths.h"
#include "app/verify/verify_command.h"

// Goes on past a failed path, so the report covers them all. Returns 0 when every path passed and
// 1 otherwise.
int VerifyGarage(const VerifyOptions& options, std::ostream& out, std::ostream& err) {
    const std::vector<MenuPath> paths = GaragePaths();
    int passed = 0;
    for (const MenuPath& path : paths) {
        const MenuPathResult result = WalkMenuPath(path, FindContentDir(), options.frameTime);
        out << fmt::format("{}  {}: {}\n", result.passed ? "pass" : "FAIL", result.name, result.reason);
        // Flushed after each path, so its line is visible while the next walk runs and is kept if
        // that walk crashes.
        out.flush();
        passed += result.passed ? 1 : 0;
    }
    out << fmt::format("{} of {} garage paths pass\n", passed, paths.size());
    if (passed != static_cast<int>(paths.size())) err << "railduty verify garage: a path failed\n";
    return passed == static_cast<int>(paths.size()) ? 0 : 1;
}
