#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/audio/mixer.h"
#include "engine/core/object.h"

namespace engine {
class AudioSource;
class Runtime;
class GameObject;
namespace audio {
class DesktopAudio;
}
}  // namespace engine

namespace desktop {

// Hands the scenes' audio sources to the mixer once a frame and reports back the clips that ran
// out. Each source is one voice (its clip, pitch, volume, loop, play/stop, restarted by every
// Play); its last one-shot is a second voice beside it. Sources with some spatial blend fade with
// their distance from the camera.
class AudioBridge {
public:
    explicit AudioBridge(engine::audio::DesktopAudio& audio) : audio_(audio) {}

    // `paused`: the global pause (the pause menu, or an ad holding the game). `realSeconds` is the
    // frame's unscaled length: sound does not follow the time scale.
    void Update(engine::Runtime& runtime, const glm::vec3& listener, bool paused, double realSeconds);

private:
    struct OneShot {
        std::uint64_t endedSerial = 0;
    };

    void Collect(engine::AudioSource* source, const glm::vec3& listener);

    engine::audio::DesktopAudio& audio_;
    std::vector<engine::audio::VoiceState> voices_;
    std::unordered_map<std::uint64_t, engine::Ref<engine::AudioSource>> sources_;
    std::unordered_map<std::uint64_t, OneShot> oneShots_;
    std::set<std::string, std::less<>> unknownClips_;  // each named in the log once
};

}  // namespace desktop
