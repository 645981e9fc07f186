#pragma once
#include <vector>

#include "engine/content/data_asset.h"
#include "engine/content/reflect.h"
#include "engine/core/game_object.h"

// One coach set of custom mode, first coach first. Its position in custom mode's list is the
// coach index that the unlock array, the garage statistics and the coach picker share.
class CoachProfile final : public engine::DataAsset {
public:
    std::vector<engine::Ref<engine::GameObject>> coachTemplates;
};

RAILDUTY_DATA_ASSET(CoachProfile, FIELD(coachTemplates));
