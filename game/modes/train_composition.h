#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

class SplineBasedLocomotive;
class TrainProfile;

// Train composition: a train is assembled from templates at level start. One operation builds
// every train of the game; the callers (the mode controllers, the mission scripts, the traffic
// manager) differ only in their inputs, the name of the root, whether camera targets are wanted,
// which locomotive behaviour they look for, how the route is applied and what follows the
// coupling. Those differences are the fields of `TrainTemplates` and `CompositionOptions`.
//
// A passenger-duty controller, for instance:
//
//   CompositionOptions options;
//   options.applyRoute = [this](SplineBasedLocomotive& loco) { ApplyRoute(&loco, CurrentLevel, true); };
//   const ComposedTrain train = ::ConvertToTrainTemplate(profile, options);
//   if (!train.ok()) engine::Debug::LogError(train.error);
//   Alltargets = train.targets;
//   return train.root.Get();
//
// A coupling mission passes no wagon templates and places its wagon itself; the self-driving
// mission train asks for no targets and starts its engine in `afterWagons`.

// What a train is made of.
struct TrainTemplates {
    std::string rootName;
    engine::Ref<engine::GameObject> locomotiveTemplate;
    // In train order, first wagon nearest the locomotive. A template whose root object carries no
    // railway-vehicle behaviour is left out of the train.
    std::vector<engine::Ref<engine::GameObject>> wagonTemplates;

    // Passenger-duty form: the profile's templates; the root is named after the profile.
    static TrainTemplates FromProfile(const TrainProfile& profile);
    // Custom-mode form: the chosen locomotive and coaches; the root is named after the locomotive
    // template.
    static TrainTemplates FromLocomotive(const engine::Ref<engine::GameObject>& locomotiveTemplate,
                                         std::vector<engine::Ref<engine::GameObject>> coachTemplates);
};

// The locomotive behaviour taken from the locomotive copy's own object. Traffic trains ask for
// their self-driving kind; everyone else for any spline-driven locomotive.
struct LocomotiveLookup {
    const char* typeName = "SplineBasedLocomotive";
    SplineBasedLocomotive* (*find)(engine::GameObject& locomotiveCopy) = nullptr;

    static LocomotiveLookup Default();
    template <class T>
    static LocomotiveLookup Of(const char* typeName) {
        return {typeName, [](engine::GameObject& copy) -> SplineBasedLocomotive* { return copy.GetComponent<T>(); }};
    }
};

struct CompositionOptions {
    // The camera rig's targets: the locomotive, then each wagon in train order. Traffic trains and
    // the self-driving mission train are nobody's to watch.
    bool makeTargets = true;
    // Hand the wagon copies to the locomotive (RemoveAllWagons, AddWagons,
    // CalculateWagonsPositions). A coupling mission leaves its wagon on the track instead.
    bool attachWagons = true;
    LocomotiveLookup locomotive = LocomotiveLookup::Default();
    // Puts the locomotive on the caller's route before the wagons are attached, so that placing
    // the wagons puts the train at its start position. A rejected route is the caller's to ignore.
    std::function<void(SplineBasedLocomotive&)> applyRoute;
    // Runs last, after the wagons are attached (the traffic manager tells its locomotive who made it).
    std::function<void(SplineBasedLocomotive&)> afterWagons;
};

// A composed train. On a configuration error `error` says what is wrong and which template, and
// the copies made before it stay in the scene (`root` and the rest are filled as far as they got).
struct ComposedTrain {
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::GameObject> locomotiveObject;
    // For the caller's use right after composing (keep Refs beyond the frame).
    SplineBasedLocomotive* locomotive = nullptr;
    std::vector<engine::GameObject*> wagons;  // the copies that take part, in train order
    std::vector<engine::Ref<engine::Transform>> targets;
    std::string error;

    bool ok() const { return error.empty(); }
};

// Builds a new train: a root object at the world origin, the locomotive copy and the taking-part
// wagon copies under it in order, the camera targets, the route and the coupling.
ComposedTrain ConvertToTrainTemplate(const TrainTemplates& templates, const CompositionOptions& options = {});
// The passenger-duty form; a missing profile is a configuration error like a missing template.
ComposedTrain ConvertToTrainTemplate(const TrainProfile* profile, const CompositionOptions& options = {});
