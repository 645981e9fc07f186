#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "engine/audio/clip.h"

namespace engine::audio {

// What one audio source asks for this frame. The front end builds one per source and publishes
// them all at once; the mixer keeps each voice's playhead by `id` between frames.
struct VoiceState {
    uint64_t id = 0;             // stable while the source lives, unique among the published
    const Clip* clip = nullptr;  // nullptr plays nothing
    float pitch = 1.0f;          // playback speed; 2 is an octave up. 0 or less holds the voice silent
    float volume = 1.0f;         // 0..1
    bool loop = false;
    bool playing = false;
    // Bumped by every Play() of the source. A change restarts the voice from the clip's start, so a
    // Play() on a playing source restarts it even though `playing` never reads false in between.
    uint64_t playSerial = 0;
};

// A non-looping voice that ran off the end of its clip. The source should stop playing (its
// isPlaying reads false) unless it has been played again since: compare the serial.
struct EndedVoice {
    uint64_t id = 0;
    uint64_t playSerial = 0;
    bool operator==(const EndedVoice&) const = default;
};

struct MixerSettings {
    int sampleRate = kSampleRate;
    // Starts, stops, clip swaps, volume changes and the global pause are ramped over this many
    // frames so that none of them clicks; 0 makes them instant.
    int declickFrames = 128;
};

// Mixes the playing voices into interleaved stereo float frames. Threads: Publish and TakeEnded on
// the main thread, Mix on the audio thread. They share only a hand-over slot under a mutex held
// for a swap; Mix only ever try-locks it, so the audio thread never waits on the main thread (a
// missed hand-over is picked up by the next Mix).
class Mixer {
public:
    static constexpr int kChannels = 2;

    explicit Mixer(MixerSettings settings = {});
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Main thread, once a frame: every source's state (sources missing from the list are stopped)
    // and the global pause. While paused the output is silent and every playhead stands still.
    void Publish(std::span<const VoiceState> voices, bool paused);

    // Main thread: the voices that ended since the last call, oldest first.
    std::vector<EndedVoice> TakeEnded();

    // Audio thread: writes `frames` stereo frames (2 x frames floats) to `out`.
    void Mix(float* out, std::size_t frames);
    // Without a device: moves every voice on by `frames` frames as Mix would, ending the clips that
    // run out, without computing a sample.
    void Advance(std::size_t frames);

    int SampleRate() const { return settings_.sampleRate; }

private:
    struct Playhead {
        uint64_t id = 0;
        uint64_t serial = 0;
        const Clip* clip = nullptr;
        double position = 0.0;  // in clip samples
        float pitch = 1.0f;
        float gain = 0.0f;  // the level now, ramping toward targetGain
        float targetGain = 0.0f;
        bool loop = false;
        bool ended = false;  // ran off the end of its clip; silent until restarted or stopped
    };

    void TakePublished();
    void ApplyPublished();
    Playhead Start(const VoiceState& state) const;
    void Retire(const Playhead& voice);
    std::size_t MasterGain(float* gains, std::size_t frames);
    // Adds `frames` frames of the voice to out; returns false once the voice has nothing more to say.
    bool Render(Playhead& voice, const float* master, std::size_t frames, float* out);
    void HandOverEnded();

    const MixerSettings settings_;

    // Hand-over slot, guarded by mutex_.
    std::mutex mutex_;
    std::vector<VoiceState> pending_;
    bool pendingPaused_ = false;
    bool hasPending_ = false;
    std::vector<EndedVoice> endedShared_;

    // Main thread only.
    std::vector<VoiceState> staging_;

    // Audio thread only.
    std::vector<VoiceState> current_;
    std::vector<Playhead> voices_;  // sorted by id
    std::vector<Playhead> next_;
    std::vector<Playhead> tails_;  // voices fading out after a stop or a restart
    std::vector<EndedVoice> endedLocal_;
    bool paused_ = false;
    float masterGain_ = 1.0f;
};

}  // namespace engine::audio
