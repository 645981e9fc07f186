/*
 * Runs one mission's script: it starts the track streaming, fires the configured step lists and
 * supplies a second vehicle or a self-driving rival. Awake subscribes the handlers, then Start
 * invokes list 0 and places the vehicles, which both take their route from ExtraRoute.
 * firstimecoupling links two paths: a coupling clears it and SwitchTrain sets it again.
 * SwitchTrain also passes the extra vehicle to the cab display and to MissionMode, whose win check
 * then follows that vehicle.
 */
#include "game/missions/Level_mission.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "game/cab/DemoUI_v3.h"
#include "game/missions/MissionMode.h"
#include "game/missions/MissionTriggerSensor.h"
#include "game/missions/vehicle_placement.h"
#include "game/modes/scene_name.h"
#include "game/modes/segment_streaming.h"
#include "game/modes/train_composition.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "game/rail/route_holder.h"

namespace {
constexpr const char* kExtraRouteName = "extraroute";
}  // namespace

void Level_mission::Awake() {
    SubscribeWhileEnabled<&Level_mission::ExecuteEvent>(MissionTriggerSensor::_missioncheckpoint);
    // The coupling events belong to the class and not to one locomotive, and their handlers take
    // no argument, so the script cannot tell which train raised them.
    SubscribeWhileEnabled<&Level_mission::ExecuteOnCouplingHappened>(SplineBasedLocomotive::_couplingHappned);
    SubscribeWhileEnabled<&Level_mission::ExecuteOnDeCouplingHappened>(SplineBasedLocomotive::_decouplingHappned);
}

void Level_mission::Start() {
    modes::StreamSegments(*this, segments, loadingScreen);
    // List 0 is invoked before the extra vehicle is placed, while spwanedExtra is still empty.
    ExecuteEvent(0);

    if (const engine::GameObject* extra = ExtraRailwayVehicle.Get()) {
        spwanedExtra = SpawnRailwayVehicle(extra, ExtraSpline, ExtraVehiclepos);
        // A route is assigned only when the placed object itself carries a SplineBasedLocomotive;
        // a plain wagon just stays where it was put.
        if (engine::GameObject* placed = spwanedExtra.Get())
            if (auto* locomotive = placed->GetComponent<SplineBasedLocomotive>())
                locomotive->AssignRoute(ExtraRoute(), ExtraVehiclepos);
    }
    // Independent of the extra vehicle above: a mission may have both, and both then use
    // ExtraSpline and ExtraVehiclepos.
    if (currentmissiontype == Missiontype::FullTrain) ConvertToFullTrainTemplate(FullTrainSet.Get());
}

Route Level_mission::ExtraRoute() const {
    Route route(kExtraRouteName);
    route.SetSplines(ExtraSpline);
    // Sampled before it is handed over: a running locomotive given a route without samples has no
    // pose to move to and would stand still.
    RouteHolder::NormalizeRoute(route);
    return route;
}

void Level_mission::ExecuteEvent(int id) {
    if (id < 0) {
        engine::Debug::LogError(fmt::format("{}: Level_mission '{}': checkpoint {} has no step list",
                                            modes::SceneNameOf(*this), gameObject()->name, id));
        return;
    }
    // An id past the end is ignored without a log entry, unlike a negative one. With 3 lists, id 2
    // runs the last, id 3 does nothing and id -1 logs an error.
    if (static_cast<std::size_t>(id) < CheckpointEvents.size()) CheckpointEvents[static_cast<std::size_t>(id)].Invoke();
}

void Level_mission::ExecuteOnCouplingHappened() {
    if (!firstimecoupling) return;
    // Cleared before the invoke, so a coupling caused by the step list itself cannot run the list
    // a second time.
    firstimecoupling = false;
    CouplingHappenEvent.Invoke();
}

void Level_mission::ExecuteOnDeCouplingHappened() { DecouplingHappenEvent.Invoke(); }

void Level_mission::SwitchTrain() {
    // Releasing the player's train with nothing to take over would leave them without controls.
    engine::GameObject* extra = spwanedExtra.Get();
    if (!extra) return;
    if (DemoUI_v3* display = DemoUI_v3::instance.Get()) {
        display->SwitchTrain();
        display->setLocomotive(extra);
    }
    // Armed again so that the first coupling made after the switch runs CouplingHappenEvent once
    // more.
    firstimecoupling = true;
    if (MissionMode* controller = MissionMode::instance.Get()) controller->SetILocomotive(extra);
}

engine::GameObject* Level_mission::SpawnRailwayVehicle(const engine::GameObject* vehicleTemplate,
                                                       const std::vector<engine::Ref<Spline>>& targetRails, float t) {
    Spline* piece = targetRails.empty() ? nullptr : targetRails.front().Get();
    if (!vehicleTemplate || !piece) {
        engine::Debug::LogError(fmt::format("{}: Level_mission '{}': the extra vehicle {}; none is placed",
                                            modes::SceneNameOf(*this), gameObject()->name,
                                            vehicleTemplate ? "has no track piece in ExtraSpline" : "is missing"));
        return nullptr;
    }
    return missions::SpawnOnPiece(*vehicleTemplate, *piece, t);
}

engine::GameObject* Level_mission::ConvertToFullTrainTemplate(const TrainProfile* profile) {
    CompositionOptions options;
    options.makeTargets = false;  // the rival is nobody's to watch
    options.applyRoute = [this](SplineBasedLocomotive& locomotive) {
        locomotive.AssignRoute(ExtraRoute(), ExtraVehiclepos);
    };
    options.afterWagons = [](SplineBasedLocomotive& locomotive) {
        // Switched on rather than toggled: a template that starts with its engine running would
        // otherwise be switched off and never leave.
        locomotive.SetEnginesOn(true);
        locomotive.SetAcceleration(1.0f);
        locomotive.SetMaxSpeed(kRivalMaxSpeed);
        locomotive.SetAccelerationRate(kRivalAccelerationRate);
    };
    ComposedTrain train = ::ConvertToTrainTemplate(profile, options);
    // A failed composition is logged and the mission carries on, since Start does not use the
    // returned root.
    if (!train.ok())
        engine::Debug::LogError(fmt::format("{}: Level_mission '{}': {}; the self-driving train does not run",
                                            modes::SceneNameOf(*this), gameObject()->name, train.error));
    return train.root.Get();
}
