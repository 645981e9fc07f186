/*
 * Turns the audio sources of the active and persistent scenes into a list of mixer voices, and
 * passes the voices that ended back to their sources. Update rebuilds voices_ and sources_ on
 * every call through Collect and only then runs the mixer, so ended ids are looked up among the
 * sources just collected. oneShots_ and unknownClips_ last across frames: one remembers which
 * one-shot has already run out, the other which missing clips were logged.
 */
#include "app/desktop/audio_bridge.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/audio/desktop_audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/media/media.h"
#include "engine/runtime/runtime.h"

namespace desktop {
namespace {

// A source's one-shot plays as a voice of its own next to the source's clip.
constexpr std::uint64_t kOneShotBit = std::uint64_t{1} << 63;
// Full volume within this distance of the camera, then falling off as 1/distance.
constexpr float kFullVolumeDistance = 10.0f;

// Mixes full volume with the distance falloff by the blend. At blend 0.5 and distance 40 the
// falloff is 10 / 40 = 0.25 and the result 0.5 + 0.5 * 0.25 = 0.625. The division happens only
// beyond 10, so a source at the listener's own position divides by nothing.
float Attenuation(const engine::AudioSource& source, const glm::vec3& at, const glm::vec3& listener) {
    const float blend = std::clamp(source.spatialBlend, 0.0f, 1.0f);
    if (blend <= 0.0f) return 1.0f;
    const float distance = glm::length(at - listener);
    const float falloff = distance <= kFullVolumeDistance ? 1.0f : kFullVolumeDistance / distance;
    return (1.0f - blend) + blend * falloff;
}

}  // namespace

void AudioBridge::Update(engine::Runtime& runtime, const glm::vec3& listener, bool paused, double realSeconds) {
    voices_.clear();
    sources_.clear();
    // The live sources, not a walk of the scene tree: a gameplay scene has tens of thousands of
    // objects and a few hundred sources.
    for (const engine::Ref<engine::AudioSource>& live : engine::AudioSource::Live()) {
        engine::AudioSource* source = live.Get();
        if (source == nullptr || !source->isActiveAndEnabled()) continue;
        const engine::Scene* scene = source->gameObject()->scene();
        if (scene == nullptr || (scene != runtime.activeScene() && scene != runtime.persistentScene())) continue;
        Collect(source, listener);
    }
    // Clearing the top bit turns a one-shot's key back into its source's id. This has to follow
    // the loop above, which fills sources_; before it, every entry would be dropped.
    std::erase_if(oneShots_, [this](const auto& entry) { return !sources_.contains(entry.first & ~kOneShotBit); });

    for (const engine::audio::EndedVoice& ended : audio_.Update(voices_, paused, realSeconds)) {
        if ((ended.id & kOneShotBit) != 0) {
            // Collect compares this serial with the source's oneShotCount and leaves the voice out
            // while they match, so a finished one-shot does not start again on the next frame.
            if (auto it = oneShots_.find(ended.id); it != oneShots_.end()) it->second.endedSerial = ended.playSerial;
            continue;
        }
        auto it = sources_.find(ended.id);
        if (it == sources_.end()) continue;
        engine::AudioSource* source = it->second.Get();
        // Played again since the clip that ended started: that newer play goes on.
        if (source != nullptr && static_cast<std::uint64_t>(source->playCount()) == ended.playSerial)
            source->MarkFinished();
    }
}

// Adds up to two voices for one source, its clip and its last one-shot, which share the same gain
// and pitch.
void AudioBridge::Collect(engine::AudioSource* source, const glm::vec3& listener) {
    engine::GameObject* object = source->gameObject();
    const auto id = static_cast<std::uint64_t>(source->GetInstanceID());
    sources_[id] = source;
    const float gain =
        std::clamp(source->volume, 0.0f, 1.0f) * Attenuation(*source, object->transform()->position(), listener);

    auto clipNamed = [&](const std::string& name) -> const engine::audio::Clip* {
        if (name.empty()) return nullptr;
        const engine::audio::Clip* clip = audio_.Clips().Find(name);
        // insert reports true only for a name not seen before, so a clip missing from several
        // sources is logged once, with the path of the first object that asked for it.
        if (clip == nullptr && unknownClips_.insert(name).second) {
            engine::Debug::LogError("audio clip \"" + name + "\" of " + object->Path() +
                                    " is not one of the synthesised clips: it stays silent");
        }
        return clip;
    };

    if (source->isPlaying()) {
        if (const engine::audio::Clip* clip = clipNamed(source->clip)) {
            engine::audio::VoiceState voice;
            voice.id = id;
            voice.clip = clip;
            voice.pitch = source->pitch;
            voice.volume = gain;
            voice.loop = source->loop;
            voice.playing = true;
            // Update checks this against playCount when the voice ends, to tell the play that ran
            // out from a later one.
            voice.playSerial = static_cast<std::uint64_t>(source->playCount());
            voices_.push_back(voice);
        }
    }
    if (source->oneShotCount > 0) {
        const std::uint64_t oneShotId = id | kOneShotBit;
        const auto serial = static_cast<std::uint64_t>(source->oneShotCount);
        // A new entry starts with endedSerial 0, which never matches here because the count is
        // above 0.
        if (oneShots_[oneShotId].endedSerial == serial) return;
        if (const engine::audio::Clip* clip = clipNamed(source->oneShot)) {
            engine::audio::VoiceState voice;
            voice.id = oneShotId;
            voice.clip = clip;
            voice.pitch = source->pitch;
            voice.volume = gain;
            voice.loop = false;
            voice.playing = true;
            voice.playSerial = serial;
            voices_.push_back(voice);
        }
    }
}

}  // namespace desktop
