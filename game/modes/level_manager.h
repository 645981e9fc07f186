#pragma once
#include <vector>

#include "engine/content/asset_reference.h"
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"

// The scenery of a level root that stays for the whole scene: when the root becomes active for the
// first time, every segment starts loading at once and is placed as it arrives; the loading screen
// goes with the first one.
class level_manager final : public engine::Behaviour {
public:
    std::vector<engine::AssetReference> segments;  // loads are started in this order
    engine::Ref<engine::GameObject> loadingScreen;

protected:
    void Start() override;
};

RAILDUTY_BEHAVIOUR(level_manager, FIELD(segments), FIELD(loadingScreen));
