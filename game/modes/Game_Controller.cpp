/*
 * Runs a single level with a train drawn at random. Start reads the stored level, draws a profile,
 * checks both against the scene's lists, then shows the level root and composes the train on the
 * route with the same index. The display, the camera rig and the traffic are set up only once a
 * train exists. LevelCompleted and LevelFail both end the level through GameWin, and only the
 * first gives a reward.
 */
#include "game/modes/Game_Controller.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/single_instance.h"
#include "game/cab/DemoUI_v3.h"
#include "game/cab/cameraManager.h"
#include "game/modes/TrafficManager.h"
#include "game/modes/play_modes.h"
#include "game/modes/scene_name.h"
#include "game/modes/train_composition.h"
#include "game/progress/progress.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "game/rail/route_holder.h"

engine::Ref<Game_Controller> Game_Controller::instance;

namespace {

// Only the first two profiles of a level are ever drawn.
constexpr int kTrainsDrawn = 2;

}  // namespace

void Game_Controller::Awake() { engine::TakeSingleInstance(instance, this); }

void Game_Controller::OnEnable() {
    // A copy on its way out prepares nothing.
    if (instance.Get() != this) return;
    // Sampled ahead of Start, which hands one of these routes to the new locomotive.
    NormalizeRoutes();
}

void Game_Controller::NormalizeRoutes() { RouteHolder::NormalizeRoutes(_routes); }
void Game_Controller::CreateRoute() { RouteHolder::CreateRoute(_routes); }
void Game_Controller::DeleteRoute(int routeIndex) { RouteHolder::DeleteRoute(_routes, routeIndex); }

bool Game_Controller::ApplyRoute(ILocomotive* locomotive, int routeIndex, bool applyCustomPositionAlongRails) {
    return RouteHolder::ApplyRoute(_routes, locomotive, routeIndex, applyCustomPositionAlongRails, _positionAlongRails);
}

// Reads CurrentLevel, so Start sets it first. One index serves both lists: level 3 needs at least
// four entries in levels and four in _routes. Only the first problem is reported.
bool Game_Controller::CanStartLevel() const {
    std::string missing;
    const auto level = static_cast<std::size_t>(CurrentLevel);
    if (CurrentLevel < 0 || level >= levels.size() || !levels[level])
        missing = fmt::format("no level root for level {} ({} in levels)", CurrentLevel, levels.size());
    else if (level >= _routes.size())
        missing = fmt::format("no route for level {} ({} in _routes)", CurrentLevel, _routes.size());
    else if (TrainsSets.size() < static_cast<std::size_t>(kTrainsDrawn))
        missing =
            fmt::format("{} train profiles in TrainsSets where {} are drawn from", TrainsSets.size(), kTrainsDrawn);
    if (missing.empty()) return true;
    engine::Debug::LogError(
        fmt::format("{}: Game_Controller: {}; no train is composed", modes::SceneNameOf(*this), missing));
    return false;
}

void Game_Controller::Start() {
    if (instance.Get() != this) return;
    CurrentLevel = progress::Get(progress::keys::Level);
    // The upper bound is not drawn, so the result is 0 or 1.
    CurrentTrain = engine::Random::Range(0, kTrainsDrawn);
    if (!CanStartLevel()) return;

    // Safe to index only after CanStartLevel has confirmed that the root exists.
    levels[static_cast<std::size_t>(CurrentLevel)]->SetActive(true);

    engine::GameObject* train = ConvertToTrainTemplate(TrainsSets[static_cast<std::size_t>(CurrentTrain)].Get());
    if (!train) return;
    _LocomotiveInstance = train;
    _locomotive = train->GetComponentInChildren<ILocomotive>();

    if (DemoUI_v3* display = DemoUI_v3::instance.Get()) display->setLocomotive(train);
    if (cameraManager* rig = train->GetComponentInChildren<cameraManager>()) rig->Targets = Alltargets;
    if (TrafficManager* traffic = TrafficManager::Instance()) traffic->SpwanCarrierTraffic(CurrentLevel);
}

engine::GameObject* Game_Controller::ConvertToTrainTemplate(const TrainProfile* profile) {
    CompositionOptions options;
    // CurrentLevel is read when the composition calls back, and the route is applied at the custom
    // start position.
    options.applyRoute = [this](SplineBasedLocomotive& locomotive) { ApplyRoute(&locomotive, CurrentLevel, true); };
    ComposedTrain train = ::ConvertToTrainTemplate(profile, options);
    if (train.ok() && train.locomotive) {
        // The targets are kept only for a complete train; Start passes them to the camera rig
        // afterwards.
        Alltargets = std::move(train.targets);
        return train.root.Get();
    }
    // A train without its locomotive cannot be driven, bound or won with: what was copied of it
    // goes, so that no dead train stands on the level's track.
    engine::Debug::LogError(fmt::format("{}: Game_Controller: {}; no train is composed", modes::SceneNameOf(*this),
                                        train.ok() ? "the composed train has no locomotive" : train.error));
    if (engine::GameObject* partial = train.root.Get()) engine::DestroyImmediate(partial);
    return nullptr;
}

void Game_Controller::LevelCompleted() {
    // Without a train (a level that never started) there is nothing that could have stopped.
    ILocomotive* locomotive = _locomotive.Get();
    // Reversing counts as moving too, because the speed is compared without its sign. A train
    // still rolling leaves the level open, and a later call can complete it.
    if (!locomotive || std::abs(locomotive->Speed_KPH()) >= modes::kStandingStillKph) return;
    GameWin = true;
    if (DemoUI_v3* display = DemoUI_v3::instance.Get()) display->GameWin();
    // The reward depends on the level played and is given on each call that reaches this line, so
    // callers check GameWin first.
    progress::RewardPassengerDutyWin(CurrentLevel);
}

void Game_Controller::LevelFail() {
    // Set on failure as well: the flag says that the level is over, not that it was won.
    GameWin = true;
    if (DemoUI_v3* display = DemoUI_v3::instance.Get()) display->GameFail();
}
