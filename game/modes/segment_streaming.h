#pragma once
#include <functional>
#include <vector>

#include "engine/content/asset_reference.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"

// The scenery streaming scheme that every streaming behaviour shares: every segment's load is
// started at once, and each segment that arrives is copied into the scene at the placement stored
// in its template, in the order the loads finish. The loading screen goes as soon as the first copy
// stands; a failed load leaves its segment out without a word.
//
// Loads outlive nothing: a load that completes after its streaming behaviour is gone (the level
// was retried or the scene changed) places nothing, so no scenery of an old level appears in a new
// scene.
namespace modes {

// Called with each copy placed, right after it is placed (custom-mode roots keep their copies).
using SegmentPlaced = std::function<void(engine::GameObject& copy)>;

void StreamSegments(engine::Behaviour& streamer, const std::vector<engine::AssetReference>& segments,
                    engine::Ref<engine::GameObject> loadingScreen, SegmentPlaced placed = {});

}  // namespace modes
