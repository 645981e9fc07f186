/*
 * Mixes playing voices into one stereo buffer, or only moves them on in time. Publish leaves a
 * list sorted by id in the slot under mutex_; Mix or Advance takes it, and ApplyPublished merges
 * it into the playheads by updating, restarting or retiring them. Each block then gets its gains
 * from MasterGain, which also decides how many of its frames run before a pause stops time. Voices
 * that end collect in endedLocal_ until HandOverEnded gets the lock and moves them to endedShared_
 * for TakeEnded.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {
namespace {

constexpr std::size_t kChunkFrames = 256;
constexpr std::size_t kMaxTails = 64;
constexpr std::size_t kReservedVoices = 256;
constexpr float kMaxPitch = 16.0f;

// The finite test has to come first: std::clamp returns a NaN unchanged, and one NaN gain would
// spoil the whole sum.
float SanitisedVolume(float volume) { return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f; }

// Zero means hold: RenderVoice returns on a zero step before it moves the playhead. An infinite
// pitch therefore holds the voice instead of becoming 16.
float SanitisedPitch(float pitch) { return std::isfinite(pitch) && pitch > 0.0f ? std::min(pitch, kMaxPitch) : 0.0f; }

// Quiet mixes pass untouched; a loud sum of many sources bends smoothly under full scale instead of
// clipping hard.
float Limit(float x) {
    constexpr float knee = 0.8f;
    const float magnitude = std::abs(x);
    if (!(magnitude > knee)) return x;
    // The curve meets the straight part at 0.8 with slope 1, so there is no kink, and it
    // approaches 1. An input of 1.0 gives 0.8 + 0.2 * tanh(1), about 0.952, and -1.0 gives -0.952.
    return std::copysign(knee + (1.0f - knee) * std::tanh((magnitude - knee) / (1.0f - knee)), x);
}

enum class RenderResult { Sounding, Ended, Faded };

MixerSettings Sanitised(MixerSettings settings) {
    settings.sampleRate = std::max(1, settings.sampleRate);
    settings.declickFrames = std::max(0, settings.declickFrames);
    return settings;
}

}  // namespace

Mixer::Mixer(MixerSettings settings) : settings_(Sanitised(settings)) {
    // Swaps pass these buffers round between the lists, so the lists that trade places are
    // reserved alike; up to 256 voices they need not grow while mixing.
    pending_.reserve(kReservedVoices);
    staging_.reserve(kReservedVoices);
    current_.reserve(kReservedVoices);
    voices_.reserve(kReservedVoices);
    next_.reserve(kReservedVoices);
    tails_.reserve(kMaxTails);
    endedLocal_.reserve(64);
    endedShared_.reserve(64);
}

void Mixer::Publish(std::span<const VoiceState> voices, bool paused) {
    staging_.assign(voices.begin(), voices.end());
    // ApplyPublished needs strictly rising ids. The sort is stable, so when an id occurs twice,
    // std::unique keeps the one that came first in voices.
    std::stable_sort(staging_.begin(), staging_.end(),
                     [](const VoiceState& a, const VoiceState& b) { return a.id < b.id; });
    staging_.erase(std::unique(staging_.begin(), staging_.end(),
                               [](const VoiceState& a, const VoiceState& b) { return a.id == b.id; }),
                   staging_.end());
    std::lock_guard lock(mutex_);
    std::swap(staging_, pending_);
    pendingPaused_ = paused;
    hasPending_ = true;
}

std::vector<EndedVoice> Mixer::TakeEnded() {
    std::vector<EndedVoice> ended;
    std::lock_guard lock(mutex_);
    ended.swap(endedShared_);
    return ended;
}

void Mixer::TakePublished() {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock() || !hasPending_) return;
    std::swap(pending_, current_);
    paused_ = pendingPaused_;
    hasPending_ = false;
    lock.unlock();
    ApplyPublished();
}

Mixer::Playhead Mixer::Start(const VoiceState& state) const {
    Playhead voice;
    voice.id = state.id;
    voice.serial = state.playSerial;
    voice.clip = state.clip;
    voice.pitch = SanitisedPitch(state.pitch);
    voice.targetGain = SanitisedVolume(state.volume);
    voice.gain = settings_.declickFrames > 0 ? 0.0f : voice.targetGain;
    voice.loop = state.loop;
    return voice;
}

void Mixer::Retire(const Playhead& voice) {
    // Skips what has nothing to fade: ended or silent voices and instant stops. The size test
    // keeps tails_ within its reserved storage; with 64 tails already fading, a further voice is
    // cut off at once.
    if (voice.ended || settings_.declickFrames <= 0 || voice.gain <= 0.0f || tails_.size() >= kMaxTails) return;
    Playhead& tail = tails_.emplace_back(voice);
    tail.targetGain = 0.0f;
}

// Both lists are sorted by id, so one walk pairs each published state with its playhead.
void Mixer::ApplyPublished() {
    next_.clear();
    auto existing = voices_.begin();
    // With playheads 1, 2, 4 and playing states 2, 3, playhead 1 is retired, 2 is updated, 3
    // starts, and 4 is retired after the loop.
    for (const VoiceState& state : current_) {
        while (existing != voices_.end() && existing->id < state.id) Retire(*existing++);
        Playhead* voice = existing != voices_.end() && existing->id == state.id ? &*existing++ : nullptr;

        if (!state.playing || state.clip == nullptr) {
            if (voice) Retire(*voice);
            continue;
        }
        if (voice) {
            // An ended voice stays ended, whatever clip it is given, until it is played again.
            const bool sameRun = voice->serial == state.playSerial && (voice->clip == state.clip || voice->ended);
            if (sameRun) {
                voice->pitch = SanitisedPitch(state.pitch);
                voice->targetGain = SanitisedVolume(state.volume);
                voice->loop = state.loop;
                next_.push_back(*voice);
                continue;
            }
            Retire(*voice);
        }
        next_.push_back(Start(state));
    }
    while (existing != voices_.end()) Retire(*existing++);
    std::swap(voices_, next_);
}

std::size_t Mixer::MasterGain(float* gains, std::size_t frames) {
    const float target = paused_ ? 0.0f : 1.0f;
    if (masterGain_ == target && target == 1.0f) {
        std::fill_n(gains, frames, 1.0f);
        return frames;
    }
    const float step = settings_.declickFrames > 0 ? 1.0f / static_cast<float>(settings_.declickFrames) : 1.0f;
    // The gain moves before it is tested, so a resume from 0 does not return at once. Pausing at
    // gain 1 with a ramp of 128 gives 127/128 down to 1/128 in gains[0] to gains[126] and returns
    // 127; later calls return 0 until the pause ends.
    for (std::size_t i = 0; i < frames; ++i) {
        if (masterGain_ < target)
            masterGain_ = std::min(target, masterGain_ + step);
        else if (masterGain_ > target)
            masterGain_ = std::max(target, masterGain_ - step);
        if (masterGain_ <= 0.0f) return i;  // faded out: time stands still from here on
        gains[i] = masterGain_;
    }
    return frames;
}

namespace {

// Linear interpolation between neighbouring clip samples; past the last sample a looping voice
// reads on into the first, so the seam of a seamless clip stays seamless at any pitch.
template <bool Tail>
RenderResult RenderVoice(auto& voice, const float* master, std::size_t frames, float* out, int outputRate,
                         int declickFrames) {
    const Clip& clip = *voice.clip;
    const std::size_t length = clip.samples.size();
    if (length == 0) return voice.loop && !Tail ? RenderResult::Sounding : RenderResult::Ended;
    // Clip samples per output frame: a 44100 Hz clip at pitch 2 on a 48000 Hz output moves 1.8375
    // samples each frame.
    const double step = static_cast<double>(voice.pitch) * clip.sampleRate / outputRate;
    // A held voice keeps its place, but a held tail is dropped, since it would never get to the
    // ramp below and would stay in tails_.
    if (step <= 0.0) return Tail ? RenderResult::Faded : RenderResult::Sounding;

    const float* samples = clip.samples.data();
    const double end = static_cast<double>(length);
    const float rampStep = declickFrames > 0 ? 1.0f / static_cast<float>(declickFrames) : 0.0f;
    for (std::size_t i = 0; i < frames; ++i) {
        if (voice.gain != voice.targetGain) {
            if (rampStep == 0.0f)
                voice.gain = voice.targetGain;
            else if (voice.gain < voice.targetGain)
                voice.gain = std::min(voice.targetGain, voice.gain + rampStep);
            else
                voice.gain = std::max(voice.targetGain, voice.gain - rampStep);
        }
        if (Tail && voice.gain <= 0.0f) return RenderResult::Faded;

        // position is below length here: it starts at 0, and the end test below wraps it or ends
        // the voice before the next read.
        const std::size_t index = static_cast<std::size_t>(voice.position);
        const float frac = static_cast<float>(voice.position - static_cast<double>(index));
        const float a = samples[index];
        const float b = index + 1 < length ? samples[index + 1] : (voice.loop ? samples[0] : 0.0f);
        const float value = (a + (b - a) * frac) * voice.gain * master[i];
        out[2 * i] += value;
        out[2 * i + 1] += value;

        voice.position += step;
        if (voice.position >= end) {
            if (!voice.loop) return RenderResult::Ended;
            // fmod keeps the overshoot, even when one step is longer than the clip: in a clip of
            // 100 samples, position 101.25 becomes 1.25.
            voice.position = std::fmod(voice.position, end);
        }
    }
    return RenderResult::Sounding;
}

}  // namespace

bool Mixer::Render(Playhead& voice, const float* master, std::size_t frames, float* out) {
    if (RenderVoice<false>(voice, master, frames, out, settings_.sampleRate, settings_.declickFrames) ==
        RenderResult::Ended) {
        voice.ended = true;
        endedLocal_.push_back({voice.id, voice.serial});
        return false;
    }
    return true;
}

void Mixer::Mix(float* out, std::size_t frames) {
    std::fill_n(out, frames * kChannels, 0.0f);
    TakePublished();

    float master[kChunkFrames];
    for (std::size_t done = 0; done < frames;) {
        const std::size_t count = std::min(kChunkFrames, frames - done);
        const std::size_t running = MasterGain(master, count);
        if (running == 0) {
            tails_.clear();  // a source stopped during the pause must not sound again on resume
            break;
        }
        float* chunk = out + done * kChannels;
        for (Playhead& voice : voices_)
            if (!voice.ended) Render(voice, master, running, chunk);
        // The predicate does the mixing: each tail is added to the chunk once, then removed if it
        // has faded or its clip has run out.
        std::erase_if(tails_, [&](Playhead& tail) {
            return RenderVoice<true>(tail, master, running, chunk, settings_.sampleRate, settings_.declickFrames) !=
                   RenderResult::Sounding;
        });
        // Counts the whole block even if running is smaller; the frames after the fade keep the
        // zeros written at the start.
        done += count;
    }

    for (std::size_t i = 0; i < frames * kChannels; ++i) out[i] = Limit(out[i]);
    HandOverEnded();
}

void Mixer::Advance(std::size_t frames) {
    TakePublished();
    // The master gain still fades in and out, since a pause stops time only once it has faded.
    float master[kChunkFrames];
    for (std::size_t done = 0; done < frames;) {
        const std::size_t count = std::min(kChunkFrames, frames - done);
        const std::size_t running = MasterGain(master, count);
        tails_.clear();  // they only sound
        if (running == 0) break;
        for (Playhead& voice : voices_) {
            if (voice.ended) continue;
            voice.gain = voice.targetGain;
            const std::size_t length = voice.clip->samples.size();
            const double step = static_cast<double>(voice.pitch) * voice.clip->sampleRate / settings_.sampleRate;
            if (length == 0 && !voice.loop) {
                voice.ended = true;
                endedLocal_.push_back({voice.id, voice.serial});
                continue;
            }
            if (length == 0 || step <= 0.0) continue;
            const double end = static_cast<double>(length);
            // Moves the whole block in one go, so a looping voice may pass the end of its clip
            // several times; a single fmod brings it back.
            voice.position += step * static_cast<double>(running);
            if (voice.position < end) continue;
            if (voice.loop) {
                voice.position = std::fmod(voice.position, end);
            } else {
                voice.ended = true;
                endedLocal_.push_back({voice.id, voice.serial});
            }
        }
        done += count;
    }
    HandOverEnded();
}

void Mixer::HandOverEnded() {
    if (endedLocal_.empty()) return;
    std::unique_lock lock(mutex_, std::try_to_lock);
    // When the lock is taken, endedLocal_ keeps its entries and a later call appends them in the
    // same order.
    if (!lock.owns_lock()) return;
    endedShared_.insert(endedShared_.end(), endedLocal_.begin(), endedLocal_.end());
    endedLocal_.clear();
}

}  // namespace engine::audio
