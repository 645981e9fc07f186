/*
 * Plays the missions of the menu from their written plans and judges how each one ends.
 * PlanMissions joins the menu table with the plans in the zone files and yields one spec per run.
 * PlayMission starts a fresh install for a spec, stores the menu's choices before the scene loads,
 * then hands each plan entry to a MissionStep that drives frame by frame until it is done or an
 * end panel opens. The verdict comes last, from the panels, the logged errors and the growth of
 * the cash. Results can travel as JSON and print as a single line.
 */
#include "app/verify/mission_run.h"

#include <fmt/format.h>

#include "app/verify/cab_controls.h"
#include "app/verify/career_plan.h"
#include "app/verify/fresh_install.h"
#include "app/verify/mission_plan.h"
#include "app/verify/run_support.h"
#include "engine/content/json_file.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/ui.h"
#include "game/cab/DemoUI_v3.h"
#include "game/missions/MissionMode.h"
#include "game/progress/progress.h"
#include "game/rail/ILocomotive.h"

namespace {

using verify::Duration;
using verify::FreshInstall;
using verify::RunUntil;
using verify::WaitFor;

namespace fs = std::filesystem;

constexpr double kPanelTime = 5.0;  // game seconds for the end panel after the last step
// Frames that still run after the outcome, so that an error logged just behind the end panel is
// caught.
constexpr double kSettleTime = 1.0;
constexpr int kMissionMode = 2;

// The mission menu's buttons: scene, mission slot of that scene, train profile of the mission.
struct MenuEntry {
    // Must equal the mission's name in the zone file, where PlanOf compares the two.
    const char* name;
    int scene, slot, train;
};
constexpr MenuEntry kMenu[] = {
    {"CouplingTutorial", 4, 0, 0}, {"SalemShunting", 3, 1, 1}, {"EngineChange", 3, 0, 0},   {"RORO", 3, 2, 2},
    {"locoReversal", 4, 2, 0},     {"coal", 3, 4, 4},          {"MumbaiShunting", 4, 1, 0}, {"container", 3, 3, 3},
    {"Tanker", 4, 3, 1},           {"ParallelRace", 5, 0, 0},  {"EngineFailure", 5, 1, 1},
};

// Where the driven locomotive stands and what the guidance line says: the report of a step that
// could not be done.
std::string Situation(const DemoUI_v3& display) {
    const ILocomotive* locomotive = display.Locomotive();
    if (locomotive == nullptr) return "no locomotive is bound";
    const glm::vec3 at = locomotive->GetSceneObject()->transform()->position();
    const engine::Text* guide = display.Guide_txt.Get();
    return fmt::format(
        "the locomotive stands at ({:.0f}, {:.0f}) at {:.0f} km/h, gear {}, {} wagons; the guide says \"{}\"", at.x,
        at.z, locomotive->Speed_KPH(), display.CurrentGear(), locomotive->ConnectedWagons().size(),
        guide ? guide->text : "");
}

// A panel under a hidden parent counts as not shown, and so does a reference that is not set.
bool Shown(const engine::Ref<engine::GameObject>& panel) {
    const engine::GameObject* object = panel.Get();
    return object != nullptr && object->activeInHierarchy();
}

// The plan written beside the mission in its zone's source, or null.
nlohmann::json PlanOf(const fs::path& contentDir, const MenuEntry& entry, const char* key, std::string& error) {
    // Scenes 3, 4 and 5 map to the zone names 0, 1 and 2, so a menu entry with a lower scene would
    // index before the array.
    const std::string zone = kZoneNames[entry.scene - 3];
    const fs::path file = contentDir / "levels/missions" / (zone + ".json");
    const engine::JsonFile source = engine::ReadJsonFile(file);
    if (!source.ok()) {
        error = file.string() + ": " + (source.missing ? std::string("missing") : source.problem);
        return nullptr;
    }
    // The first mission with the slot decides. One without a slot reads as -1 and matches no
    // entry.
    for (const auto& mission : source.document.value("missions", nlohmann::json::array()))
        if (mission.value("slot", -1) == entry.slot) {
            // A table and a zone file that disagree would drive one mission by another's plan, so
            // a different name in the slot is an error.
            if (mission.value("name", "") != entry.name) {
                error = fmt::format("{}: slot {} holds {}, not {}", file.string(), entry.slot,
                                    mission.value("name", ""), entry.name);
                return nullptr;
            }
            if (mission.contains(key)) return mission[key];
            // Only "plan" is required. Another key may be absent, which gives null with `error`
            // untouched, so callers have to test `error` and not the null.
            if (std::string(key) != "plan") return nullptr;
            error = fmt::format("{}: {} has no plan", file.string(), entry.name);
            return nullptr;
        }
    error = fmt::format("{}: no mission in slot {} for {}", file.string(), entry.slot, entry.name);
    return nullptr;
}

}  // namespace

// All or nothing: one bad entry returns an empty list. `error` must come in empty, because any
// text in it is taken for a failure of the first entry. An empty `only` selects every mission.
std::vector<MissionRunSpec> PlanMissions(const fs::path& contentDir, const std::string& only, std::string& error) {
    std::vector<MissionRunSpec> runs;
    for (const MenuEntry& entry : kMenu) {
        if (!only.empty() && only != entry.name) continue;
        MissionRunSpec spec;
        spec.name = entry.name;
        spec.scene = entry.scene;
        spec.slot = entry.slot;
        spec.train = entry.train;
        spec.contentDir = contentDir;
        spec.label = fmt::format("{} (scene {}, slot {}, train {})", entry.name, entry.scene, entry.slot, entry.train);
        spec.plan = PlanOf(contentDir, entry, "plan", error);
        if (!error.empty()) return {};
        runs.push_back(spec);
        // A plan that must lose: the race shows that waiting lets the rival win.
        nlohmann::json losing = PlanOf(contentDir, entry, "losingPlan", error);
        if (!error.empty()) return {};
        // The spec already stored is changed and stored again, so scene, slot and train stay the
        // same and a mission with both plans gives two runs.
        if (!losing.is_null()) {
            spec.plan = losing;
            spec.expectLoss = true;
            spec.label = fmt::format("{} waiting at the start", entry.name);
            runs.push_back(spec);
        }
    }
    if (runs.empty() && error.empty()) error = only.empty() ? "no missions" : "no mission named " + only;
    return runs;
}

MissionRunResult PlayMission(const MissionRunSpec& spec) {
    MissionRunResult result = MissionRunResult::NotWon(spec);
    // Returns a copy of the result as it stands, so the steps counted before the failure stay in
    // the report.
    auto fail = [&](std::string reason) {
        result.passed = false;
        result.reason = std::move(reason);
        return result;
    };

    FreshInstall install(spec.contentDir);
    if (!install.error().empty()) return fail(install.error());
    engine::Runtime& runtime = install.runtime();
    const engine::LogRecorder& log = install.log();
    // What the mission menu stores before the mission's scene loads.
    progress::Set(progress::keys::GameMode, kMissionMode);
    progress::Set(progress::keys::Level, spec.slot);
    progress::Set(progress::keys::Train, spec.train);
    // Read before the scene loads, so that the growth measured at the end covers the whole
    // mission.
    const int cashBefore = progress::Get(progress::keys::Cash);

    if (std::string why = install.LoadScene(spec.scene, spec.frameTime); !why.empty()) return fail(why);
    // The display is looked up anew on each call, since it may not exist until the scene has run
    // some frames.
    auto bound = [] {
        const DemoUI_v3* display = DemoUI_v3::instance.Get();
        return display != nullptr && display->Locomotive() != nullptr;
    };
    if (!RunUntil(runtime, spec.frameTime, 1.0, bound)) return fail("no train was bound to the driving display");
    DemoUI_v3& display = *DemoUI_v3::instance.Get();
    const MissionMode* controller = MissionMode::instance.Get();
    if (controller == nullptr || controller->Script() == nullptr) return fail("no mission runs in the scene");
    CabControls cab(display);
    if (!WaitFor(runtime, spec.frameTime, FreshInstall::kLoadingTimeLimit, [&] { return !cab.LoadingPanelShown(); }))
        return fail("the mission's scenery did not arrive");
    engine::GameObject& root = *controller->Script()->gameObject();
    // The clock starts after the scenery has arrived, which keeps loading out of the reported
    // seconds.
    const double startTime = engine::Time::time();

    for (const auto& step : spec.plan) {
        // A new driver for each entry, because the wagon count and the waited time it keeps belong
        // to one step.
        MissionStep driver(step, cab, root);
        // `steps` counts finished steps, so the one at work is number steps + 1.
        if (!driver.Error().empty()) return fail(fmt::format("step {}: {}", result.steps + 1, driver.Error()));
        const bool done = RunUntil(runtime, spec.frameTime, spec.stepLimit, [&] {
            // The panels are tested before the driver, so no lever is touched once the mission has
            // ended.
            if (Shown(display.missionwin_menu) || cab.FailPanelShown()) return true;
            return driver.Drive(spec.frameTime);
        });
        // RunUntil also ends with true when a panel opens, so the panels are asked again to tell
        // an ended mission from a finished step. Won during the third step, the count goes from 2
        // to 3; failed there, it stays at 2. Either way the rest of the plan is dropped.
        if (cab.FailPanelShown() || Shown(display.missionwin_menu)) {
            // The win ends the last step; a failure cuts the step it came in short.
            result.steps += Shown(display.missionwin_menu) ? 1 : 0;
            break;
        }
        if (!done)
            return fail(fmt::format("step {} ({}) not done within {}: {}", result.steps + 1, driver.Describe(),
                                    Duration(spec.stepLimit), Situation(display)));
        result.steps += 1;
    }
    // The end panel may open a little after the last step. A time-out is not an error here, as the
    // checks below read the panels themselves.
    RunUntil(runtime, spec.frameTime, kPanelTime,
             [&] { return Shown(display.missionwin_menu) || cab.FailPanelShown(); });
    result.seconds = engine::Time::time() - startTime;
    RunUntil(runtime, spec.frameTime, kSettleTime, [] { return false; });
    // Read after the settling frames, and ahead of the verdict: a logged error fails even a run
    // that ended as planned.
    result.errors = log.Errors();
    if (!result.errors.empty()) return fail("an error line was logged: " + result.errors.front());
    const int cashGrowth = progress::Get(progress::keys::Cash) - cashBefore;
    // A losing run passes only with the fail panel open, no win panel and unchanged cash.
    if (spec.expectLoss) {
        if (Shown(display.missionwin_menu)) return fail("the mission was won");
        if (!cab.FailPanelShown()) return fail("the fail panel is not shown");
        if (cashGrowth != 0) return fail(fmt::format("the cash grew by {}", cashGrowth));
        result.passed = true;
        return result;
    }
    if (cab.FailPanelShown())
        return fail(fmt::format("the fail panel opened after {} steps: {}", result.steps, Situation(display)));
    if (!Shown(display.missionwin_menu))
        return fail(fmt::format("the mission win panel is not shown after {} steps", result.steps));
    // The growth must match exactly, so a reward paid twice fails just as a missing one does.
    if (cashGrowth != progress::kWinCash) return fail(fmt::format("the cash grew by {}, not by 1000", cashGrowth));
    result.passed = true;
    return result;
}

// Carries over the label and the expected outcome, so a run that never got going can still be
// named in the report. PlayMission starts from it too and sets `passed` only at its very end.
MissionRunResult MissionRunResult::NotWon(const MissionRunSpec& spec, std::string reason) {
    MissionRunResult result;
    result.label = spec.label;
    result.expectLoss = spec.expectLoss;
    result.reason = std::move(reason);
    return result;
}

// The keys have to stay the same as those FromJson reads: a renamed key would quietly become a
// default there.
nlohmann::json MissionRunResult::ToJson() const {
    return {{"label", label}, {"passed", passed},   {"expectLoss", expectLoss}, {"reason", reason},
            {"steps", steps}, {"seconds", seconds}, {"errors", errors}};
}

// Missing keys take defaults, so an empty object reads as a run that did not pass. A value of the
// wrong type makes the JSON library throw.
MissionRunResult MissionRunResult::FromJson(const nlohmann::json& json) {
    MissionRunResult r;
    r.label = json.value("label", "");
    r.passed = json.value("passed", false);
    r.expectLoss = json.value("expectLoss", false);
    r.reason = json.value("reason", "");
    r.steps = json.value("steps", 0);
    r.seconds = json.value("seconds", 0.0);
    r.errors = json.value("errors", std::vector<std::string>{});
    return r;
}

// A passed run that was meant to lose prints "lost", as in "ParallelRace waiting at the start:
// lost, 1 steps, " and the time. The reason appears only when the run did not pass.
std::string MissionRunResult::Line() const {
    if (!passed) return label + ": NOT PASSED: " + reason;
    return fmt::format("{}: {}, {} steps, {}", label, expectLoss ? "lost" : "won", steps, Duration(seconds));
}
