/*
 * Hands its segment list and loading screen to the shared streamer on start.
 */
#include "game/modes/level_manager.h"

#include "game/modes/segment_streaming.h"

void level_manager::Start() { modes::StreamSegments(*this, segments, loadingScreen); }
