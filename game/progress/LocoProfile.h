#pragma once
#include "engine/content/data_asset.h"
#include "engine/content/reflect.h"
#include "engine/core/game_object.h"

// One locomotive of custom mode. Its position in custom mode's list is the locomotive index that
// the unlock array, the garage statistics and the locomotive picker share.
class LocoProfile final : public engine::DataAsset {
public:
    engine::Ref<engine::GameObject> locomotiveTemplate;
};

RAILDUTY_DATA_ASSET(LocoProfile, FIELD(locomotiveTemplate));
