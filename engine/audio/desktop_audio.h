#pragma once
#include <span>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/audio/clip_library.h"
#include "engine/audio/mixer.h"

namespace engine::audio {

// The desktop game's sound: the synthesised clips, the mixer and the default device. The front end
// turns its audio sources into voice states and calls Update once a frame.
class DesktopAudio {
public:
    // Plays the clips of `clips` by name.
    explicit DesktopAudio(ClipLibrary clips, MixerSettings settings = {});
    DesktopAudio(const DesktopAudio&) = delete;
    DesktopAudio& operator=(const DesktopAudio&) = delete;

    // Opens the device; false when there is none (logged once), and the game runs silent.
    bool Start();
    void Stop() { output_.Close(); }
    bool Audible() const { return output_.IsOpen(); }

    const ClipLibrary& Clips() const { return clips_; }

    // Publishes this frame's voices and returns the voices that ended. `realSeconds` is the frame's
    // unscaled length: sound does not follow the time scale. Without a device the voices are moved
    // on here by that long without being mixed, so one-shot sources still end when their clip would.
    std::vector<EndedVoice> Update(std::span<const VoiceState> voices, bool paused, double realSeconds);

private:
    ClipLibrary clips_;  // declared first: outlives the mixer and the device thread reading it
    Mixer mixer_;
    AudioOutput output_;
    double owedFrames_ = 0.0;
};

}  // namespace engine::audio
