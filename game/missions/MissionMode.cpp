/*
 * Composes the player's train for a mission and judges when the mission is completed. Start reads
 * the level and train indices from progress, activates the matching level root, takes the settings
 * of its Level_mission and builds either a locomotive with a waiting wagon or a whole train.
 * CurrentLevel selects both the level root and the entry in _routes, so the two lists have to line
 * up. The composed train feeds the cab display and the camera rig, and _locomotive is the one
 * LevelCompleted measures until SetILocomotive replaces it.
 */
#include "game/missions/MissionMode.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "game/ads/AdsController.h"
#include "game/cab/DemoUI_v3.h"
#include "game/cab/cameraManager.h"
#include "game/missions/vehicle_placement.h"
#include "game/modes/play_modes.h"
#include "game/modes/scene_name.h"
#include "game/modes/train_composition.h"
#include "game/progress/progress.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "game/rail/route_holder.h"

engine::Ref<MissionMode> MissionMode::instance;

void MissionMode::Awake() { engine::TakeSingleInstance(instance, this); }

void MissionMode::OnEnable() {
    // Another MissionMode may already hold the instance; a duplicate then prepares no routes, and
    // the same test in Start keeps it from composing a second train.
    if (instance.Get() != this) return;
    // Routes are sampled here, ahead of Start, because a locomotive given a route without samples
    // has no pose to move to.
    NormalizeRoutes();
}

void MissionMode::NormalizeRoutes() { RouteHolder::NormalizeRoutes(_routes); }

bool MissionMode::ApplyRoute(ILocomotive* locomotive, int routeIndex, bool applyCustomPositionAlongRails) {
    return RouteHolder::ApplyRoute(_routes, locomotive, routeIndex, applyCustomPositionAlongRails, _positionAlongRails);
}

// The tests are chained so that later ones can rely on earlier ones: GetComponent is reached only
// when the slot is in range and its root exists. The first failure is the one logged. With 4 level
// roots, slot 3 passes the first test and slot 4 fails it.
bool MissionMode::CanStartMission() const {
    std::string missing;
    const auto slot = static_cast<std::size_t>(CurrentLevel);
    const auto train = static_cast<std::size_t>(CurrentTrain);
    if (CurrentLevel < 0 || slot >= levels.size() || !levels[slot])
        missing = fmt::format("no level root for mission slot {} ({} in levels)", CurrentLevel, levels.size());
    else if (!levels[slot]->GetComponent<Level_mission>())
        missing = fmt::format("the level root of mission slot {} carries no Level_mission", CurrentLevel);
    else if (CurrentTrain < 0 || train >= TrainsSets.size() || !TrainsSets[train])
        missing = fmt::format("no train profile {} ({} in TrainsSets)", CurrentTrain, TrainsSets.size());
    if (missing.empty()) return true;
    LogCompositionError(missing);
    return false;
}

void MissionMode::LogCompositionError(const std::string& what) const {
    engine::Debug::LogError(fmt::format("{}: MissionMode: {}; no train is composed", modes::SceneNameOf(*this), what));
}

void MissionMode::Start() {
    if (instance.Get() != this) return;
    if (AdsController* ads = AdsController::instance.Get()) ads->LoadAd();
    CurrentLevel = progress::Get(progress::keys::Level);
    CurrentTrain = progress::Get(progress::keys::Train);
    // No level root has been activated yet, so a failed check leaves the mission unstarted.
    if (!CanStartMission()) return;

    engine::GameObject* root = levels[static_cast<std::size_t>(CurrentLevel)].Get();
    // The root stays active even if the composition below fails; only the train is then absent.
    root->SetActive(true);
    Level_mission* script = root->GetComponent<Level_mission>();
    _levelmissioninstance = script;
    _missiontype = script->currentmissiontype;

    const TrainProfile* profile = TrainsSets[static_cast<std::size_t>(CurrentTrain)].Get();
    engine::GameObject* train = nullptr;
    if (_missiontype == Missiontype::Coupling) {
        // Copied into members before composing, because ConvertToTrainTemplate and the
        // SpawnRailwayVehicle it calls read them from there.
        _coachpos = script->getCoachposition();
        _locopos = script->getLocoposition();
        _CoachSpwanSplineIndex = script->getCoachSpline();
        train = ConvertToTrainTemplate(profile);
    } else {
        train = ConvertToFullTrainTemplate(profile);
    }
    if (!train) return;
    _LocomotiveInstance = train;
    _locomotive = train->GetComponentInChildren<ILocomotive>();

    if (DemoUI_v3* display = DemoUI_v3::instance.Get()) display->setLocomotive(train);
    // Alltargets was filled during composition, so the rig can be served only after the train has
    // been built.
    if (cameraManager* rig = train->GetComponentInChildren<cameraManager>()) rig->Targets = Alltargets;
}

engine::GameObject* MissionMode::ConvertToTrainTemplate(const TrainProfile* profile) {
    // The wagon template and its track piece are checked before anything is composed, so a faulty
    // setup ends here without a half-built train to remove.
    if (!profile || profile->wagonsTemplates.empty() || !profile->wagonsTemplates.front()) {
        LogCompositionError(fmt::format("train profile '{}' has no wagon to wait on the track",
                                        profile ? profile->name : std::string("(none)")));
        return nullptr;
    }
    const auto route = static_cast<std::size_t>(CurrentLevel);
    // CurrentLevel doubles as the route index. In slot 2 with _CoachSpwanSplineIndex 1, the wagon
    // waits on the second piece of _routes[2]; a missing route, index or piece gives up below.
    const std::vector<engine::Ref<Spline>>* pieces = route < _routes.size() ? &_routes[route].Splines() : nullptr;
    if (!pieces || _CoachSpwanSplineIndex < 0 || static_cast<std::size_t>(_CoachSpwanSplineIndex) >= pieces->size() ||
        !(*pieces)[static_cast<std::size_t>(_CoachSpwanSplineIndex)]) {
        LogCompositionError(
            fmt::format("route {} has no track piece {} for the waiting wagon", CurrentLevel, _CoachSpwanSplineIndex));
        return nullptr;
    }

    CompositionOptions options;
    options.attachWagons = false;  // the wagon waits on the track for the player to couple it
    options.applyRoute = [this](SplineBasedLocomotive& locomotive) {
        // ApplyRoute hands _positionAlongRails on to the route holder, so the mission's start
        // position has to be stored first.
        _positionAlongRails = _locopos;
        ApplyRoute(&locomotive, CurrentLevel, true);
    };
    TrainTemplates templates = TrainTemplates::FromProfile(*profile);
    // Without wagon templates the composition yields just the locomotive. The profile's first
    // wagon is placed separately below, and its further wagons take no part in this mission type.
    templates.wagonTemplates.clear();
    // The leading :: is needed because the member of the same name would otherwise hide the free
    // function.
    ComposedTrain train = ::ConvertToTrainTemplate(templates, options);
    // A composition can report success and still have no locomotive, so both are tested. Whatever
    // was built is destroyed at once, so no undrivable train is left in the scene.
    if (!train.ok() || !train.locomotive) {
        LogCompositionError(train.ok() ? "the composed train has no locomotive" : train.error);
        if (engine::GameObject* partial = train.root.Get()) engine::DestroyImmediate(partial);
        return nullptr;
    }
    // Taken over only after the failure check, so a failed build leaves Alltargets as it was.
    Alltargets = std::move(train.targets);

    engine::GameObject* root = train.root.Get();
    // A wagon that cannot be placed is logged by SpawnRailwayVehicle, and the locomotive is still
    // returned.
    if (engine::GameObject* wagon = SpawnRailwayVehicle(profile->wagonsTemplates.front().Get(), *pieces, _coachpos))
        wagon->transform()->SetParent(root->transform(), true);
    return root;
}

engine::GameObject* MissionMode::ConvertToFullTrainTemplate(const TrainProfile* profile) {
    CompositionOptions options;
    // Unlike the coupling case, _positionAlongRails is not set here, so the train enters the route
    // with the value the field already holds and not with the script's locoPosition.
    options.applyRoute = [this](SplineBasedLocomotive& locomotive) { ApplyRoute(&locomotive, CurrentLevel, true); };
    ComposedTrain train = ::ConvertToTrainTemplate(profile, options);
    if (!train.ok() || !train.locomotive) {
        LogCompositionError(train.ok() ? "the composed train has no locomotive" : train.error);
        if (engine::GameObject* partial = train.root.Get()) engine::DestroyImmediate(partial);
        return nullptr;
    }
    Alltargets = std::move(train.targets);
    return train.root.Get();
}

engine::GameObject* MissionMode::SpawnRailwayVehicle(const engine::GameObject* vehicleTemplate,
                                                     const std::vector<engine::Ref<Spline>>& targetRails, float t) {
    const auto index = static_cast<std::size_t>(_CoachSpwanSplineIndex);
    // Chooses the piece by _CoachSpwanSplineIndex, whereas the method of the same name in
    // Level_mission takes the first piece. The index is checked again here because targetRails
    // comes from the caller.
    Spline* piece = _CoachSpwanSplineIndex >= 0 && index < targetRails.size() ? targetRails[index].Get() : nullptr;
    if (!vehicleTemplate || !piece) {
        LogCompositionError(
            fmt::format("the waiting vehicle {}", vehicleTemplate ? "has no track piece" : "is missing"));
        return nullptr;
    }
    return missions::SpawnOnPiece(*vehicleTemplate, *piece, t);
}

void MissionMode::LevelCompleted() {
    ILocomotive* locomotive = _locomotive.Get();
    // A train that is still rolling does not complete the level: the call has no effect and has to
    // be repeated once the train stands. The absolute value makes the limit hold for reversing as
    // well.
    if (!locomotive || std::abs(locomotive->Speed_KPH()) >= modes::kStandingStillKph) return;
    GameWin = true;
    if (DemoUI_v3* display = DemoUI_v3::instance.Get()) display->GameWinMissionMode();
    progress::AddCash(progress::kWinCash);
}

void MissionMode::LevelFail() {
    GameWin = true;
    if (DemoUI_v3* display = DemoUI_v3::instance.Get()) display->GameFail();
}

void MissionMode::SetILocomotive(engine::GameObject* newTrain) {
    if (!newTrain) return;
    // Only the locomotive used by the win check changes; _LocomotiveInstance and Alltargets keep
    // the first train. If the new train has no ILocomotive, _locomotive becomes empty and
    // LevelCompleted returns early.
    _locomotive = newTrain->GetComponentInChildren<ILocomotive>();
}
