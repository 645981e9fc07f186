#include "engine/audio/desktop_audio.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {
namespace {

// A stall longer than any clip ends every one-shot anyway; no need to mix more than this.
constexpr double kMaxSilentSeconds = 5.0;

}  // namespace

DesktopAudio::DesktopAudio(ClipLibrary clips, MixerSettings settings)
    : clips_(std::move(clips)), mixer_(settings), output_(mixer_) {}

bool DesktopAudio::Start() { return output_.Open(); }

std::vector<EndedVoice> DesktopAudio::Update(std::span<const VoiceState> voices, bool paused, double realSeconds) {
    mixer_.Publish(voices, paused);
    if (!output_.IsOpen() && std::isfinite(realSeconds) && realSeconds > 0.0) {
        owedFrames_ += std::min(realSeconds, kMaxSilentSeconds) * mixer_.SampleRate();
        const auto frames = static_cast<std::size_t>(owedFrames_);
        if (frames > 0) mixer_.Advance(frames);
        owedFrames_ -= static_cast<double>(frames);
    }
    return mixer_.TakeEnded();
}

}  // namespace engine::audio
