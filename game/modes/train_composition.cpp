/*
 * Builds a train in the scene from templates. The profile and custom-mode inputs are first reduced
 * to TrainTemplates; then the root, the locomotive copy and the wagon copies are made, camera
 * targets are gathered and the locomotive behaviour is looked up. The route, the coupling and the
 * afterWagons step follow in that order. A failure sets the error text and returns at once with
 * what was built so far, so callers must check ok() before relying on the later fields.
 */
#include "game/modes/train_composition.h"

#include <fmt/format.h>

#include "engine/content/instantiate.h"
#include "game/progress/TrainProfile.h"
#include "game/rail/IRailwayVehicle.h"
#include "game/rail/SplineBasedLocomotive.h"

namespace {

const glm::vec3 kOrigin{0.0f};
const glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// A copy at the world origin, moved under the root with its world placement kept.
engine::GameObject* PlaceUnder(const engine::GameObject& source, engine::GameObject& root) {
    // Copying at the origin makes the result independent of the placement stored in the template.
    engine::GameObject* copy = engine::Instantiate(&source, kOrigin, kIdentity);
    if (copy) copy->transform()->SetParent(root.transform(), true);
    return copy;
}

}  // namespace

TrainTemplates TrainTemplates::FromProfile(const TrainProfile& profile) {
    return {profile.name, profile.locomotiveTemplate, profile.wagonsTemplates};
}

TrainTemplates TrainTemplates::FromLocomotive(const engine::Ref<engine::GameObject>& locomotiveTemplate,
                                              std::vector<engine::Ref<engine::GameObject>> coachTemplates) {
    // A missing template gives an empty root name here; the composition then reports it as an
    // error.
    const engine::GameObject* locomotive = locomotiveTemplate.Get();
    return {locomotive ? locomotive->name : std::string(), locomotiveTemplate, std::move(coachTemplates)};
}

LocomotiveLookup LocomotiveLookup::Default() { return Of<SplineBasedLocomotive>("SplineBasedLocomotive"); }

ComposedTrain ConvertToTrainTemplate(const TrainTemplates& templates, const CompositionOptions& options) {
    ComposedTrain train;
    const engine::GameObject* locomotiveTemplate = templates.locomotiveTemplate.Get();
    // Checked before the root is created, so this failure leaves nothing in the scene.
    if (!locomotiveTemplate) {
        train.error = fmt::format("train '{}': the locomotive template is missing", templates.rootName);
        return train;
    }

    engine::GameObject* root = engine::GameObject::Create(templates.rootName);
    root->transform()->SetPositionAndRotation(kOrigin, kIdentity);
    train.root = root;

    engine::GameObject* locomotiveCopy = PlaceUnder(*locomotiveTemplate, *root);
    if (!locomotiveCopy) {
        train.error = fmt::format("train '{}': the locomotive template '{}' could not be copied", templates.rootName,
                                  locomotiveTemplate->name);
        return train;
    }
    train.locomotiveObject = locomotiveCopy;
    std::vector<engine::Ref<engine::Transform>> targets{locomotiveCopy->transform()};

    for (std::size_t i = 0; i < templates.wagonTemplates.size(); ++i) {
        const engine::GameObject* wagonTemplate = templates.wagonTemplates[i].Get();
        if (!wagonTemplate) {
            // With three templates and the second one empty, the error names index 1. The first
            // wagon's copy, if it was made, remains, but the targets hold only the locomotive,
            // because wagon targets are added after the loop.
            train.error = fmt::format("train '{}': wagon template {} is missing", templates.rootName, i);
            if (options.makeTargets) train.targets = std::move(targets);
            return train;
        }
        // Tested on the template, so a skipped wagon is never copied; it raises no error.
        if (!wagonTemplate->GetComponent<IRailwayVehicle>()) continue;
        if (engine::GameObject* wagon = PlaceUnder(*wagonTemplate, *root)) train.wagons.push_back(wagon);
    }
    for (engine::GameObject* wagon : train.wagons) targets.emplace_back(wagon->transform());
    if (options.makeTargets) train.targets = std::move(targets);

    // A lookup with a null find falls back to the default, so the call below always has a function
    // to run.
    const LocomotiveLookup lookup = options.locomotive.find ? options.locomotive : LocomotiveLookup::Default();
    SplineBasedLocomotive* locomotive = lookup.find(*locomotiveCopy);
    if (!locomotive) {
        train.error = fmt::format("train '{}': the locomotive template '{}' carries no {} on its root object",
                                  templates.rootName, locomotiveTemplate->name, lookup.typeName);
        return train;
    }
    train.locomotive = locomotive;

    // The route must be set before the wagons are positioned, since their placement depends on it.
    if (options.applyRoute) options.applyRoute(*locomotive);
    if (options.attachWagons) {
        locomotive->RemoveAllWagons();
        locomotive->AddWagons(train.wagons);
        locomotive->CalculateWagonsPositions();
    }
    // Runs whether or not the wagons were attached.
    if (options.afterWagons) options.afterWagons(*locomotive);
    return train;
}

ComposedTrain ConvertToTrainTemplate(const TrainProfile* profile, const CompositionOptions& options) {
    if (!profile) {
        ComposedTrain train;
        train.error = "the train profile is missing";
        return train;
    }
    return ConvertToTrainTemplate(TrainTemplates::FromProfile(*profile), options);
}
