/*
 * Drives custom journeys of several trips and plans which of them to run. PlayCustomJourney
 * prepares a fresh install and loads the scene, then hands over to DriveCustomJourney, which can
 * also take over a runtime whose scene is still loading. For each trip the driver measures the
 * route anew, steers to the goal and checks how the trip ended; the win, the cash and the log are
 * judged after the last one. PlanCustom reads the route catalogues and makes two specs per
 * journey.
 */
#include "app/verify/custom_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "app/verify/autopilot.h"
#include "app/verify/career_plan.h"
#include "app/verify/fresh_install.h"
#include "app/verify/level_drive.h"
#include "app/verify/run_support.h"
#include "engine/content/json_file.h"
#include "engine/content/scene_manager.h"
#include "engine/content/type_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/runtime/runtime.h"
#include "game/cab/DemoUI_v3.h"
#include "game/modes/CustomMode.h"
#include "game/progress/progress.h"
#include "game/rail/ILocomotive.h"
#include "game/rail/SplineFollower.h"

namespace {

using verify::BoardsOnRoute;
using verify::Duration;
using verify::FreshInstall;
using verify::GoalOnRoute;
using verify::RunUntil;
using verify::WaitFor;

namespace fs = std::filesystem;

// Seconds run on after the last trip, so that late errors and panels are seen before the verdict.
constexpr double kSettleTime = 1.0;
// Speeds below this count as standing when a trip change begins, so a train still creeping at 4
// km/h passes and one at 5 does not.
constexpr float kStandingKph = 5.0f;
// The longest train: the longest locomotive (Goliath) in front of the longest coach set.
constexpr int kLongLocomotive = 6;
constexpr int kLongCoaches = 9;
// PlanCustom takes its turns modulo these two counts, which gives locomotives 0 to 8 and coach
// sets 0 to 11.
constexpr int kLocomotives = 9;
constexpr int kCoachSets = 12;

}  // namespace

CustomRunResult PlayCustomJourney(const CustomRunSpec& spec) {
    CustomRunResult result = CustomRunResult::NotWon(spec);
    auto fail = [&](std::string reason) {
        result.won = false;
        result.reason = std::move(reason);
        return result;
    };

    // Must outlive the drive, since the runtime and the log handed on below belong to it.
    FreshInstall install(spec.contentDir);
    if (!install.error().empty()) return fail(install.error());
    engine::Runtime& runtime = install.runtime();
    const engine::LogRecorder& log = install.log();
    // What the vehicle picker and the route menu hand over before the zone's scene loads.
    progress::Set(progress::keys::GameMode, 1);
    progress::Set(progress::keys::Zone, spec.zone);
    progress::Set(progress::keys::CustomLocomotive, spec.locomotive);
    progress::Set(progress::keys::CustomCoach, spec.coach);
    progress::Set(progress::keys::CustomIndex, spec.route);
    progress::Save(progress::keys::RouteSequence, spec.sequence);
    // Taken before the scene is loaded, so that the driver's difference holds just what the
    // journey paid.
    const int cashBefore = progress::Get(progress::keys::Cash);

    if (std::string why = install.LoadScene(spec.scene, spec.frameTime); !why.empty()) return fail(why);
    return DriveCustomJourney(runtime, spec, log, cashBefore);
}

CustomRunResult DriveCustomJourney(engine::Runtime& runtime, const CustomRunSpec& spec, const engine::LogRecorder& log,
                                   int cashBefore, std::size_t errorsBefore) {
    CustomRunResult result = CustomRunResult::NotWon(spec);
    // Trips and metres gathered so far stay in the result; the seconds are set after the last
    // trip, so a journey that breaks off earlier reports 0.
    auto fail = [&](std::string reason) {
        result.won = false;
        result.reason = std::move(reason);
        return result;
    };
    // A menu may have started the load, so the scene index is awaited before any object of the
    // scene is looked up.
    if (!WaitFor(runtime, spec.frameTime, FreshInstall::kLoadingTimeLimit,
                 [&] { return runtime.sceneManager().activeSceneIndex() == spec.scene; }))
        return fail(fmt::format("scene {} did not load within {} s", spec.scene, FreshInstall::kLoadingTimeLimit));
    // The display may not exist yet or may have no locomotive, and both are dereferenced right
    // after the wait.
    auto bound = [] {
        const DemoUI_v3* display = DemoUI_v3::instance.Get();
        return display != nullptr && display->Locomotive() != nullptr;
    };
    if (!RunUntil(runtime, spec.frameTime, 1.0, bound)) return fail("no train was bound to the driving display");
    DemoUI_v3& display = *DemoUI_v3::instance.Get();
    const CustomMode* controller = CustomMode::instance.Get();
    if (controller == nullptr) return fail("no custom-mode controller is active in the scene");
    CabControls cab(display);
    const ILocomotive* locomotive = display.Locomotive();
    auto* follower = locomotive->GetSceneObject()->GetComponent<SplineFollower>();
    if (follower == nullptr) return fail("the locomotive runs on no route");
    // One clock covers the whole journey, including the changes between trips.
    const double startTime = engine::Time::time();

    for (std::size_t trip = 0; trip < spec.sequence.size(); ++trip) {
        // The state of the previous trip must be gone first: with the panel or the win flag still
        // set, the checks below would look at the trip just ended.
        if (!WaitFor(runtime, spec.frameTime, FreshInstall::kLoadingTimeLimit,
                     [&] { return !cab.LoadingPanelShown() && !controller->GameWin; }))
            return fail(fmt::format("trip {} did not begin", trip + 1));
        // Catches a controller that skips or repeats a trip. For the sequence 4, 7, the second
        // pass must find level 7.
        if (controller->PlayedLevel() != spec.sequence[trip])
            return fail(fmt::format("trip {} runs on custom level {}, not {}", trip + 1, controller->PlayedLevel(),
                                    spec.sequence[trip]));
        // Built again for each trip, because positions hold just for the track points it was built
        // from.
        RouteGauge route(follower->OrientedPointsAsTheyStand());
        if (route.Empty()) return fail(fmt::format("trip {} has no track", trip + 1));
        engine::Scene& scene = *runtime.activeScene();
        const float start = route.PositionOf(*follower);
        // The goal must lie ahead of the train, so the search gets a start 1 m beyond it: 501 for
        // a train standing at 500.
        const std::optional<RouteGauge::Stretch> goal = GoalOnRoute(scene, route, "RoundComplete_sensor", start + 1.0f);
        if (!goal) return fail(fmt::format("no goal volume lies ahead on the route of trip {}", trip + 1));
        Autopilot autopilot(cab, route, *goal, BoardsOnRoute(scene, route, *goal));
        float along = start;
        // Tells the two regular endings apart: a loading panel means that the next trip is coming,
        // a win panel that the journey is over.
        bool changing = false;
        const bool ended = RunUntil(runtime, spec.frameTime, spec.timeLimit, [&] {
            if (cab.WinPanelShown() || cab.FailPanelShown()) return true;
            // The assignment is also the return value, so the flag is set and the drive ends in
            // the same step.
            if (cab.LoadingPanelShown()) return changing = true;
            along = route.PositionOf(*follower);
            autopilot.Drive();
            return false;
        });
        // Added before the checks, so the distance of a trip that fails still counts.
        result.metres += along - start;
        if (!ended) return fail(fmt::format("trip {} not ended within {}", trip + 1, Duration(spec.timeLimit)));
        if (cab.FailPanelShown()) return fail(fmt::format("the fail panel opened on trip {}", trip + 1));
        // Every trip but the last must end in a change, and the last must not. In a journey of 3
        // trips, a win panel after trip 2 fails, and so does a change after trip 3.
        const bool last = trip + 1 == spec.sequence.size();
        if (changing && last) return fail("a trip change began after the last trip");
        if (!changing && !last) return fail(fmt::format("the journey was won after trip {}", trip + 1));
        if (changing && std::abs(locomotive->Speed_KPH()) >= kStandingKph)
            return fail(fmt::format("the change after trip {} began at {:.0f} km/h", trip + 1,
                                    std::abs(locomotive->Speed_KPH())));
        // Reached once all checks on the trip have passed, so the count is that of trips properly
        // ended.
        result.trips += 1;
    }
    result.seconds = engine::Time::time() - startTime;
    // Nothing ends this early; the panels, cash and log are read once it has run in full.
    RunUntil(runtime, spec.frameTime, kSettleTime, [] { return false; });
    const std::vector<std::string> errors = log.Errors();
    // The limit keeps the start of the range inside the list. With 3 lines before and 5 now, the
    // last 2 are kept; with fewer than 3 now, none are.
    result.errors.assign(errors.begin() + static_cast<std::ptrdiff_t>(std::min(errorsBefore, errors.size())),
                         errors.end());
    // The panels are examined again after the settle time, as a win may have been followed by a
    // failure.
    if (!cab.WinPanelShown()) return fail("the win panel is not shown after the last trip");
    if (cab.FailPanelShown()) return fail("the fail panel opened after the win");
    // One payment is due for the whole journey, not one per trip, so the sum must match exactly.
    const int cashGrowth = progress::Get(progress::keys::Cash) - cashBefore;
    if (cashGrowth != progress::kWinCash) return fail(fmt::format("the cash grew by {}, not by 1000", cashGrowth));
    if (!result.errors.empty()) return fail("an error line was logged: " + result.errors.front());
    result.won = true;
    return result;
}

// A negative zone or route means no restriction. On a catalogue that cannot be used, the error is
// set and no runs are returned, not even those already planned.
std::vector<CustomRunSpec> PlanCustom(const fs::path& contentDir, int onlyZone, int onlyRoute, std::string& error) {
    std::vector<CustomRunSpec> runs;
    // Across zones, every locomotive and coach set in turn; locomotive 7 takes coach set 11 whatever
    // is stored, so the coach set whose turn it was waits for the next run.
    int journey = 0, coachTurn = 0;
    for (int zone = 0; zone < 3; ++zone) {
        // Read for a zone that is filtered out too, because its journeys still advance the
        // numbering. A missing catalogue therefore stops the plan whichever zone was asked for.
        const fs::path file = contentDir / "data/routes" / (std::string(kZoneNames[zone]) + "_routes.json");
        const engine::JsonFile catalogue = engine::ReadJsonFile(file);
        if (!catalogue.ok() || !catalogue.document.contains("C_Routes")) {
            error = file.string() + ": no route catalogue";
            return {};
        }
        const auto& routes = catalogue.document["C_Routes"];
        for (int route = 0; route < static_cast<int>(routes.size()); ++route, ++journey) {
            // Skipping still counts the journey, so its locomotive is the same as in a full plan.
            // The coach turn advances just for planned runs, so the coach set can differ.
            if ((onlyZone >= 0 && zone != onlyZone) || (onlyRoute >= 0 && route != onlyRoute)) continue;
            CustomRunSpec spec;
            spec.scene = 3 + zone;
            spec.zone = zone;
            spec.zoneName = kZoneNames[zone];
            spec.route = route;
            spec.sequence = routes[static_cast<std::size_t>(route)].value("RoundSequence", std::vector<int>{});
            spec.contentDir = contentDir;
            spec.locomotive = kLongLocomotive;
            spec.coach = kLongCoaches;
            runs.push_back(spec);
            // The same spec is reused for the second run; just the train changes.
            spec.locomotive = journey % kLocomotives;
            // Journeys 0 to 6 take locomotives and coach sets 0 to 6. Journey 7 has locomotive 7
            // with set 11 and leaves the turn at 7, so journey 8 gets locomotive 8 with set 7, and
            // journey 9 locomotive 0 with set 8.
            spec.coach = spec.locomotive == 7 ? 11 : coachTurn++ % kCoachSets;
            runs.push_back(spec);
        }
    }
    return runs;
}

// Copies the identity of the run, while trips, distance and time stay 0.
CustomRunResult CustomRunResult::NotWon(const CustomRunSpec& spec, std::string reason) {
    CustomRunResult result;
    result.zone = spec.zone;
    result.zoneName = spec.zoneName;
    result.route = spec.route;
    result.locomotive = spec.locomotive;
    result.coach = spec.coach;
    result.reason = std::move(reason);
    return result;
}

// FromJson reads these same keys and turns a missing one into a default, so both must change
// together.
nlohmann::json CustomRunResult::ToJson() const {
    return {{"zone", zone},       {"zoneName", zoneName}, {"route", route},   {"locomotive", locomotive},
            {"coach", coach},     {"won", won},           {"reason", reason}, {"trips", trips},
            {"seconds", seconds}, {"metres", metres},     {"errors", errors}};
}

CustomRunResult CustomRunResult::FromJson(const nlohmann::json& json) {
    CustomRunResult r;
    r.zone = json.value("zone", 0);
    r.zoneName = json.value("zoneName", "");
    r.route = json.value("route", 0);
    r.locomotive = json.value("locomotive", 0);
    r.coach = json.value("coach", 0);
    r.won = json.value("won", false);
    r.reason = json.value("reason", "");
    r.trips = json.value("trips", 0);
    r.seconds = json.value("seconds", 0.0);
    r.metres = json.value("metres", 0.0);
    r.errors = json.value("errors", std::vector<std::string>{});
    return r;
}

// A journey that was not won prints its reason in place of the figures.
std::string CustomRunResult::Line() const {
    const std::string run = fmt::format("{} route {}, locomotive {} + coaches {}", zoneName, route, locomotive, coach);
    if (!won) return run + ": NOT WON: " + reason;
    return fmt::format("{}: won, {} trips, {:.1f} km, {}", run, trips, metres / 1000.0, Duration(seconds));
}
