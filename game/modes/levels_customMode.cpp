/*
 * Streams the root's scenery and collects each placed copy in a list shared with CustomMode.
 */
#include "game/modes/levels_customMode.h"

#include "game/modes/CustomMode.h"
#include "game/modes/segment_streaming.h"

void levels_customMode::Start() {
    // Capturing the shared pointer by value keeps the list alive for late loads.
    modes::StreamSegments(*this, segments, loadingScreen,
                          [list = _spawnedObjects](engine::GameObject& copy) { list->emplace_back(&copy); });
    if (CustomMode* controller = CustomMode::instance.Get()) controller->_SpwanedAssets = _spawnedObjects;
}
