/*
 * Starts a load for each segment and, as each one completes, copies its result into the scene,
 * reports the copy and hides the loading screen.
 */
#include "game/modes/segment_streaming.h"

#include "engine/content/instantiate.h"
#include "engine/core/transform.h"
#include "platform/assets/asset_loader.h"

namespace modes {

void StreamSegments(engine::Behaviour& streamer, const std::vector<engine::AssetReference>& segments,
                    engine::Ref<engine::GameObject> loadingScreen, SegmentPlaced placed) {
    // The callback can run after the streamer is gone, so it holds a Ref it can test instead of
    // the plain reference parameter.
    const engine::Ref<engine::Behaviour> owner(&streamer);
    for (const engine::AssetReference& segment : segments) {
        platform::Assets::LoadAssetAsync(segment)->Completed(
            [owner, loadingScreen, placed](platform::AssetLoadHandle& load) {
                if (!owner || !load.succeeded()) return;
                const engine::GameObject* source = load.result();
                if (!source) return;
                const engine::Transform* at = source->transform();
                engine::GameObject* copy = engine::Instantiate(source, at->position(), at->rotation());
                if (!copy) return;
                if (placed) placed(*copy);
                // Later arrivals find the screen already inactive and leave it alone.
                if (engine::GameObject* screen = loadingScreen.Get(); screen && screen->activeSelf())
                    screen->SetActive(false);
            });
    }
}

}  // namespace modes
