#pragma once
#include <vector>

#include "engine/content/data_asset.h"
#include "engine/content/reflect.h"
#include "engine/core/game_object.h"

// One train: the locomotive template (its root carries a SplineBasedLocomotive) and the wagon
// templates behind it, first wagon nearest the locomotive. The asset's name becomes the name of
// the composed train's root object.
class TrainProfile final : public engine::DataAsset {
public:
    // Authoring: this type sits in the rail kit's own create-asset group, not in the game's.

    engine::Ref<engine::GameObject> locomotiveTemplate;
    // A template without a railway-vehicle behaviour stays in the list; composition skips it.
    std::vector<engine::Ref<engine::GameObject>> wagonsTemplates;
};

RAILDUTY_DATA_ASSET(TrainProfile, FIELD(locomotiveTemplate), FIELD(wagonsTemplates));
