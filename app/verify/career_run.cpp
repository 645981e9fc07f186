/*
 * Plays one career level on a fresh install and judges from the game's own state whether it was
 * won. PlayCareerLevel calls PlayOnce with one seed after another until the controller picks the
 * requested train. An attempt stores the hand-over keys, loads the scene, waits for a bound train
 * and an open view, lets the autopilot drive until a panel opens, then checks cash, opened levels
 * and logged errors. The keys must be stored before the scene is loaded. Results convert to JSON
 * and back, and to one line of text.
 */
#include "app/verify/career_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "app/verify/autopilot.h"
#include "app/verify/fresh_install.h"
#include "app/verify/level_drive.h"
#include "app/verify/run_support.h"
#include "engine/content/scene_manager.h"
#include "engine/content/type_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/runtime/runtime.h"
#include "game/cab/DemoUI_v3.h"
#include "game/modes/Game_Controller.h"
#include "game/progress/progress.h"
#include "game/progress/progress_keys.h"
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

// Bounds the search in PlayCareerLevel. If both profiles were equally likely, 64 misses in a row
// would have odds of 1 in 2^64.
constexpr int kSeedAttempts = 64;
// Wall-clock seconds for the scene and its scenery: both are read on worker threads.
constexpr double kSettleTime = 1.0;  // frames run on after the end, to catch late faults

// A data folder of its own, removed afterwards.

const progress::SaveKey* LevelArrayOf(int zone) {
    // Null for a zone outside 0 to 2 makes PlayOnce skip its comparison of the opened levels.
    switch (zone) {
        case 0: return &progress::keys::SouthernLevels;
        case 1: return &progress::keys::CentralLevels;
        case 2: return &progress::keys::NorthernLevels;
        default: return nullptr;
    }
}

// What the cab's speed readout shows: half the locomotive's speed value, in its own unit.
double Readout(const ILocomotive& locomotive) {
    // The sign is dropped before halving, so -90 reads 45, the same as 90.
    const float speed = locomotive.SpeedUnit() == SpeedUnits::mph ? locomotive.Speed_MPH() : locomotive.Speed_KPH();
    return std::abs(speed) * 0.5;
}

// One decimal is kept: 4830 m becomes "4.8 km".
std::string Kilometres(double metres) { return fmt::format("{:.1f} km", metres / 1000.0); }

// One attempt: the scene started with one seed; `otherTrain` when the controller picked the other
// profile, and the attempt is not a run.
struct Attempt {
    // When set, the result holds no more than the run's identity, seed and profile, and
    // PlayCareerLevel discards it for the next seed.
    bool otherTrain = false;
    CareerRunResult result;
};

Attempt PlayOnce(const CareerRunSpec& spec, std::uint64_t seed) {
    Attempt attempt;
    CareerRunResult& result = attempt.result;
    result = CareerRunResult::NotWon(spec);
    result.seed = seed;
    // Changes just the verdict and the reason, so figures measured before a failure stay in the
    // result. It returns a copy of the attempt, which lets each check leave in one statement.
    auto fail = [&](std::string reason) {
        result.won = false;
        result.reason = std::move(reason);
        return attempt;
    };

    // Lives for the whole attempt because the runtime and log references below point into it. A
    // new one for each seed keeps progress of a discarded attempt out of the next.
    FreshInstall install(spec.contentDir, seed);
    if (!install.error().empty()) return fail(install.error());
    engine::Runtime& runtime = install.runtime();
    const engine::LogRecorder& log = install.log();
    // What the level selection hands over before it loads the zone's scene.
    progress::Set(progress::keys::GameMode, 0);
    progress::Set(progress::keys::Zone, spec.zone);
    progress::Set(progress::keys::Level, spec.level);
    // Read before the scene runs, so that the later difference covers what this level paid.
    const int cashBefore = progress::Get(progress::keys::Cash);

    if (std::string why = install.LoadScene(spec.scene, spec.frameTime); !why.empty()) return fail(why);

    // The code below dereferences both the train and its locomotive, so a display with just one of
    // them does not count as bound.
    auto bound = [] {
        const DemoUI_v3* display = DemoUI_v3::instance.Get();
        return display != nullptr && display->train.Get() != nullptr && display->Locomotive() != nullptr;
    };
    if (!RunUntil(runtime, spec.frameTime, 1.0, bound)) return fail("no train was bound to the driving display");
    DemoUI_v3& display = *DemoUI_v3::instance.Get();
    result.profile = display.train.Get()->name;
    const Game_Controller* controller = Game_Controller::instance.Get();
    if (controller == nullptr) return fail("no passenger-duty controller is active in the scene");
    // Tested before the loading wait and the drive, so a seed with the wrong train is given up
    // early.
    if (controller->TrainInUse() != spec.train) {
        attempt.otherTrain = true;
        return attempt;
    }

    CabControls cab(display);
    // Driving, and the clock started below, wait until the panel is gone, so loading is not
    // counted in the run's seconds.
    if (!WaitFor(runtime, spec.frameTime, FreshInstall::kLoadingTimeLimit, [&] { return !cab.LoadingPanelShown(); }))
        return fail(fmt::format("the loading panel still shows after {} s", FreshInstall::kLoadingTimeLimit));
    const ILocomotive* locomotive = display.Locomotive();
    auto* follower = locomotive->GetSceneObject()->GetComponent<SplineFollower>();
    if (follower == nullptr) return fail("the locomotive runs on no route");
    RouteGauge route(follower->OrientedPointsAsTheyStand());
    if (route.Empty()) return fail("the locomotive's route has no track");

    engine::Scene& scene = *runtime.activeScene();
    // The goal is a stretch of the same gauge that measures the train, which makes its ends
    // directly comparable with the train's position.
    const std::optional<RouteGauge::Stretch> goal = GoalOnRoute(scene, route, "Winsensor");
    if (!goal) return fail(fmt::format("no goal volume lies on the route of level {}", spec.level));
    Autopilot autopilot(cab, route, *goal, BoardsOnRoute(scene, route, *goal));
    // The train need not start at 0 on the route, so the distance run is always taken relative to
    // this position.
    const float start = route.PositionOf(*follower);
    const double startTime = engine::Time::time();
    float along = start;
    // The panels are looked at before anything else, so no command is given once the level has
    // ended. The position then stays at the last one measured while driving, and both the distance
    // and the stop inside the goal are derived from it.
    const bool ended = RunUntil(runtime, spec.frameTime, spec.timeLimit, [&] {
        if (cab.WinPanelShown() || cab.FailPanelShown()) return true;
        along = route.PositionOf(*follower);
        result.topSpeedKph = std::max(result.topSpeedKph, static_cast<double>(std::abs(locomotive->Speed_KPH())));
        // Without a limit on show there is nothing to compare. Starting from 0, the maximum
        // ignores speeds below the limit: a readout of 52 at a limit of 50 records 2, and a later
        // 48 leaves it at 2.
        if (const auto limit = cab.LimitShown())
            result.mostOverLimit = std::max(result.mostOverLimit, Readout(*locomotive) - *limit);
        autopilot.Drive();
        return false;
    });
    result.seconds = engine::Time::time() - startTime;
    result.metres = along - start;
    result.stopSpeedKph = std::abs(locomotive->Speed_KPH());
    // Negative when the train stopped short. With a goal from 1200 to 1250, a stop at 1206 gives
    // 6.
    result.intoGoalMetres = along - goal->from;
    if (!ended) {
        // Distance past the goal counts from its end, distance into it from its start. For a goal
        // from 1200 to 1250, position 1100 is 100 m before, 1206 is 6 m into and 1260 is 10 m
        // past.
        const std::string where = along < goal->from ? fmt::format("{:.0f} m before the goal", goal->from - along)
                                  : along > goal->to ? fmt::format("{:.0f} m past the goal", along - goal->to)
                                                     : fmt::format("{:.0f} m into the goal", along - goal->from);
        return fail(fmt::format("not won within {} of game time: {}, at {:.0f} km/h", Duration(spec.timeLimit), where,
                                result.stopSpeedKph));
    }
    // The condition is never true, so the full settle time runs. It must come before the checks
    // below, which then also see a late fail panel, payment or error line.
    RunUntil(runtime, spec.frameTime, kSettleTime, [] { return false; });

    // Copied ahead of the verdicts, so a run that fails one of the checks below still carries its
    // error lines.
    result.errors = log.Errors();
    if (cab.FailPanelShown())
        return fail(
            fmt::format("the fail panel opened after {} and {}", Kilometres(result.metres), Duration(result.seconds)));
    // Equality, not a minimum, is required: no payment and a double payment both fail the run.
    const int cashGrowth = progress::Get(progress::keys::Cash) - cashBefore;
    if (cashGrowth != progress::kWinCash) return fail(fmt::format("the cash grew by {}, not by 1000", cashGrowth));
    // The folder was fresh, so the stored array must be the default with just the next level
    // opened. For a length of 10, winning level 4 sets entry 5, while winning level 9 changes
    // nothing. Comparing the whole array also catches a wrong level being opened.
    if (const progress::SaveKey* key = LevelArrayOf(spec.zone)) {
        std::vector<int> expected = key->Default();
        if (spec.level + 1 < key->length) expected[static_cast<std::size_t>(spec.level + 1)] = 1;
        if (progress::Load(*key) != expected) {
            return fail(spec.level + 1 < key->length
                            ? fmt::format("level {} is not open after the win", spec.level + 1)
                            : fmt::format("\"{}\" changed after winning the zone's last level", key->name));
        }
    }
    // Checked last, so that a more specific reason takes precedence over a logged line.
    if (!result.errors.empty()) return fail("an error line was logged: " + result.errors.front());
    result.won = true;
    result.reason.clear();
    return attempt;
}

}  // namespace

// The first attempt with the requested train is final, won or not; a lost level is not tried
// again. Failures before the train is known, such as a scene that does not load, end the search as
// well.
CareerRunResult PlayCareerLevel(const CareerRunSpec& spec) {
    for (int i = 0; i < kSeedAttempts; ++i) {
        // With a first seed of 1, the seeds tried are 1 to 64.
        Attempt attempt = PlayOnce(spec, spec.firstSeed + static_cast<std::uint64_t>(i));
        if (!attempt.otherTrain) return attempt.result;
    }
    CareerRunResult result;
    result.zone = spec.zone;
    result.zoneName = spec.zoneName;
    result.level = spec.level;
    result.train = spec.train;
    result.reason = fmt::format("the controller never picked train {} in {} seeds", spec.train, kSeedAttempts);
    return result;
}

// Measurements, seed and profile keep their defaults, so a run never played reads as zeros with a
// reason.
CareerRunResult CareerRunResult::NotWon(const CareerRunSpec& spec, std::string reason) {
    CareerRunResult result;
    result.zone = spec.zone;
    result.zoneName = spec.zoneName;
    result.level = spec.level;
    result.train = spec.train;
    result.reason = std::move(reason);
    return result;
}

// The keys must match those in FromJson, where a missing key silently becomes a default; rename
// them in both places.
nlohmann::json CareerRunResult::ToJson() const {
    return {{"zone", zone},
            {"zoneName", zoneName},
            {"level", level},
            {"train", train},
            {"profile", profile},
            {"seed", seed},
            {"won", won},
            {"reason", reason},
            {"seconds", seconds},
            {"metres", metres},
            {"topSpeedKph", topSpeedKph},
            {"stopSpeedKph", stopSpeedKph},
            {"intoGoalMetres", intoGoalMetres},
            {"mostOverLimit", mostOverLimit},
            {"errors", errors}};
}

// Absent keys take the defaults given here, but a value of the wrong type makes the JSON library
// throw.
CareerRunResult CareerRunResult::FromJson(const nlohmann::json& json) {
    CareerRunResult r;
    r.zone = json.value("zone", 0);
    r.zoneName = json.value("zoneName", "");
    r.level = json.value("level", 0);
    r.train = json.value("train", 0);
    r.profile = json.value("profile", "");
    r.seed = json.value("seed", std::uint64_t{0});
    r.won = json.value("won", false);
    r.reason = json.value("reason", "");
    r.seconds = json.value("seconds", 0.0);
    r.metres = json.value("metres", 0.0);
    r.topSpeedKph = json.value("topSpeedKph", 0.0);
    r.stopSpeedKph = json.value("stopSpeedKph", 0.0);
    r.intoGoalMetres = json.value("intoGoalMetres", 0.0);
    r.mostOverLimit = json.value("mostOverLimit", 0.0);
    r.errors = json.value("errors", std::vector<std::string>{});
    return r;
}

// Just a won run prints its figures; otherwise the reason follows the run's name.
std::string CareerRunResult::Line() const {
    const std::string run = fmt::format("{} level {}, train {}", zoneName, level, train);
    if (!won) return run + ": NOT WON: " + reason;
    return fmt::format("{}: won in {}, {}, stopped {:.0f} m into the goal", run, Duration(seconds), Kilometres(metres),
                       intoGoalMetres);
}
