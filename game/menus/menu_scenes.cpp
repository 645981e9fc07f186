/*
 * Undoes a pause by restoring normal time scale and lifting the global audio pause.
 */
#include "game/menus/menu_scenes.h"

#include "engine/core/time.h"
#include "engine/media/media.h"

namespace menus::scenes {

void ResumeTimeAndSound() {
    engine::Time::SetTimeScale(1.0f);
    engine::AudioSource::pause = false;
}

}  // namespace menus::scenes
