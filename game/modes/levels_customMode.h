#pragma once
#include <memory>
#include <vector>

#include "engine/content/asset_reference.h"
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"

// The list of scenery copies one custom level root has placed, in the order their loads finished.
// The root's streamer and the custom-mode controller share the one list: copies that arrive after
// the hand-over still join it.
using SpawnedObjects = std::vector<engine::Ref<engine::GameObject>>;

// The scenery of a custom level root: streamed like any level's when the root first becomes
// active, but every copy placed is kept, so that the custom-mode controller can remove the trip's
// scenery when the train moves on. Its list is handed to CustomMode.instance as soon as every load
// has been started.
class levels_customMode final : public engine::Behaviour {
    RAILDUTY_REFLECT(levels_customMode);

public:
    std::vector<engine::AssetReference> segments;  // loads are started in this order
    engine::Ref<engine::GameObject> loadingScreen;

    const std::shared_ptr<SpawnedObjects>& SpawnedList() const { return _spawnedObjects; }

protected:
    void Start() override;

private:
    std::shared_ptr<SpawnedObjects> _spawnedObjects = std::make_shared<SpawnedObjects>();
};

RAILDUTY_BEHAVIOUR(levels_customMode, FIELD(segments), FIELD(loadingScreen));
