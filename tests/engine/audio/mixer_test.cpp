/*
 * Publishes lists of voice states to a mixer, pulls stereo frames from it and judges the samples.
 * Publish sets what should sound, Mix or Advance moves the playheads, and TakeEnded hands over the
 * one-shot voices that ran out since it was last asked. The clips are tones, ramps and constants,
 * so pitch, playhead position and clip end can be read off the output. Tests that compare exact
 * samples turn the declick ramp off; tests for clicks set it to 128 frames and bound the largest
 * jump between neighbouring samples.
 */
#include "engine/audio/mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace engine::audio {
namespace {

constexpr double kTwoPi = 6.283185307179586;
// Without a declick ramp a voice is at its final level from its first frame, which lets tests
// compare samples one by one.
constexpr MixerSettings kInstant{.sampleRate = kSampleRate, .declickFrames = 0};

// A 480 Hz tone at a rate of 48000 repeats after 100 samples. A phase of kTwoPi / 4 turns the sine
// into a cosine, which begins at full level, the worst place for a start without a ramp.
Clip Tone(double freq, std::size_t length, float amp, double phase = 0.0, int rate = kSampleRate) {
    Clip clip;
    clip.name = "tone";
    clip.sampleRate = rate;
    clip.samples.resize(length);
    for (std::size_t i = 0; i < length; ++i)
        clip.samples[i] = amp * static_cast<float>(std::sin(kTwoPi * freq * i / rate + phase));
    return clip;
}

// Sample i reads i / length: the output shows exactly where the playhead is.
Clip Ramp(std::size_t length) {
    Clip clip;
    clip.name = "ramp";
    clip.samples.resize(length);
    // The values climb from 0 to just under 0.5. With length 10000, sample 500 is 0.025 and no two
    // samples are equal, so a playhead off by one shows.
    for (std::size_t i = 0; i < length; ++i) clip.samples[i] = 0.5f * static_cast<float>(i) / length;
    return clip;
}

// The state holds a bare pointer, so the clip must outlive the mixer's use of the voice.
VoiceState Playing(uint64_t id, const Clip* clip, float pitch = 1.0f, bool loop = true, uint64_t serial = 1) {
    return VoiceState{
        .id = id, .clip = clip, .pitch = pitch, .volume = 1.0f, .loop = loop, .playing = true, .playSerial = serial};
}

void Publish(Mixer& mixer, std::vector<VoiceState> voices, bool paused = false) { mixer.Publish(voices, paused); }

// Left channel of `frames` mixed frames; fails the test if the channels differ.
std::vector<float> MixLeft(Mixer& mixer, std::size_t frames) {
    // Mix writes left and right in turn: two floats for each frame, though its count is in frames.
    std::vector<float> stereo(frames * 2);
    mixer.Mix(stereo.data(), frames);
    std::vector<float> left(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        left[i] = stereo[2 * i];
        // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]) << "frame " << i;
    }
    return left;
}

// From the first to the last upward zero crossing, interpolated between samples.
double MeasuredFrequency(const std::vector<float>& samples) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
            // The line between the two samples meets zero at this fraction of the step: from -0.1
            // at index 10 to 0.3 at index 11 gives 10 + 0.1 / 0.4 = 10.25. The divisor cannot be
            // zero, as the earlier sample is below zero and the later one is not.
            const double at = (i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
            if (first < 0.0) first = at;
            last = at;
            ++crossings;
        }
    }
    // The crossings enclose one cycle fewer than their number: three of them over 200 samples at
    // 48000 are 2 * 48000 / 200 = 480 Hz. Fewer than two enclose no cycle and give 0.
    return crossings > 1 ? (crossings - 1) * kSampleRate / (last - first) : 0.0;
}

// A click is a jump the tone itself could not make, so the click tests compare this with the
// tone's steepest slope. Fewer than two samples give 0.
float LargestStep(const std::vector<float>& samples) {
    float largest = 0.0f;
    for (std::size_t i = 1; i < samples.size(); ++i) largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
    return largest;
}

// Silence has to be true zeros, not just quiet samples. An empty vector also counts as silent.
bool AllZero(const std::vector<float>& samples) {
    return std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; });
}

// The measured tone must be within 0.1 percent: at pitch 2 that is 960 Hz give or take 0.96. Pitch
// 3 reads 72000 samples of a 48000-sample clip, so it crosses the loop seam as well.
TEST(Mixer, PitchScalesTheFrequency) {
    const Clip tone = Tone(480.0, kSampleRate, 0.5f);  // whole cycles: loops seamlessly
    for (const float pitch : {0.5f, 1.0f, 1.37f, 2.0f, 3.0f}) {
        Mixer mixer(kInstant);
        Publish(mixer, {Playing(1, &tone, pitch)});
        const std::vector<float> out = MixLeft(mixer, kSampleRate / 2);
        EXPECT_NEAR(MeasuredFrequency(out), 480.0 * pitch, 0.001 * 480.0 * pitch) << "pitch " << pitch;
    }
    // A clip made at another rate keeps its pitch: pitch 1 is its own speed, not the mixer's.
    const Clip slowRate = Tone(480.0, 24000, 0.5f, 0.0, 24000);
    // The playhead must move half a clip sample for each output frame here; a whole one would give
    // 960 Hz.
    Mixer mixer(kInstant);
    Publish(mixer, {Playing(1, &slowRate, 1.0f)});
    EXPECT_NEAR(MeasuredFrequency(MixLeft(mixer, kSampleRate / 2)), 480.0, 0.5);
}

// One cycle is 48 samples, so a playhead off by a single sample turns the phase by 0.131 radians
// and puts the output up to 0.065 out, far beyond the limit of 0.002.
TEST(Mixer, LoopWrapsOntoTheStartWithoutAStep) {
    // 100 whole cycles of a cosine, so the seam sits at full level; at pitch 1.37 every wrap lands
    // between two samples, and a playhead that lost or repeated a sample at the seam would shift
    // the phase of everything after it.
    const Clip tone = Tone(1000.0, 4800, 0.5f, kTwoPi / 4.0);
    const float pitch = 1.37f;
    Mixer mixer(kInstant);
    Publish(mixer, {Playing(1, &tone, pitch)});
    const std::size_t frames = 4 * 4800;  // over five wraps
    const std::vector<float> out = MixLeft(mixer, frames);
    double worst = 0.0;
    for (std::size_t n = 0; n < frames; ++n) {
        // Worked out from n directly, so the expected value gathers no error from a running sum.
        // The cast keeps the pitch as the rounded float the mixer was given, not the decimal 1.37.
        const double expected = 0.5 * std::cos(kTwoPi * 1000.0 * static_cast<double>(pitch) * n / kSampleRate);
        worst = std::max(worst, std::abs(out[n] - expected));
    }
    EXPECT_LT(worst, 0.002);  // linear interpolation's own error at this frequency is about 0.001
}

TEST(Mixer, GlobalPauseIsSilentAndResumesWhereItStopped) {
    const Clip ramp = Ramp(10000);
    Mixer reference(kInstant);
    Publish(reference, {Playing(1, &ramp, 1.0f, false)});
    const std::vector<float> expected = MixLeft(reference, 3000);

    Mixer mixer(kInstant);
    Publish(mixer, {Playing(1, &ramp, 1.0f, false)});
    const std::vector<float> before = MixLeft(mixer, 1000);
    // Only the global flag changes; the voice keeps its playing flag and serial, so resuming is
    // not a restart.
    Publish(mixer, {Playing(1, &ramp, 1.0f, false)}, true);
    EXPECT_TRUE(AllZero(MixLeft(mixer, 700)));
    EXPECT_TRUE(AllZero(MixLeft(mixer, 20000)));  // longer than the clip: a running playhead would end
    EXPECT_TRUE(mixer.TakeEnded().empty());
    Publish(mixer, {Playing(1, &ramp, 1.0f, false)}, false);
    const std::vector<float> after = MixLeft(mixer, 2000);

    for (std::size_t i = 0; i < 1000; ++i) ASSERT_EQ(before[i], expected[i]) << "frame " << i;
    // The first frame after the pause has to be frame 1000 of the unbroken run, where the ramp
    // reads 0.05.
    for (std::size_t i = 0; i < 2000; ++i) ASSERT_EQ(after[i], expected[1000 + i]) << "frame " << 1000 + i;
}

TEST(Mixer, PauseFadesOutAndBackInWithoutAClick) {
    const Clip tone = Tone(200.0, kSampleRate, 0.5f, kTwoPi / 4.0);
    Mixer mixer(MixerSettings{.declickFrames = 128});
    Publish(mixer, {Playing(1, &tone)});
    std::vector<float> out = MixLeft(mixer, 1000);
    Publish(mixer, {Playing(1, &tone)}, true);
    const std::vector<float> fading = MixLeft(mixer, 512);
    // The pieces are joined so that the seams between Mix calls are checked for steps too. The
    // 4096 silent frames can be left out, as the fading piece already ends in zeros.
    out.insert(out.end(), fading.begin(), fading.end());
    EXPECT_TRUE(AllZero(std::vector<float>(fading.begin() + 128, fading.end())));
    EXPECT_TRUE(AllZero(MixLeft(mixer, 4096)));
    Publish(mixer, {Playing(1, &tone)}, false);
    const std::vector<float> resumed = MixLeft(mixer, 1000);
    out.insert(out.end(), resumed.begin(), resumed.end());

    const float toneSlope = 0.5f * static_cast<float>(kTwoPi * 200.0 / kSampleRate);  // 0.013
    EXPECT_LT(LargestStep(out), 2.0f * toneSlope);  // a hard cut would step by up to 0.5
    // By frame 200 the 128-frame fade-in is over, and the other 800 frames hold more than three
    // cycles of 240 frames, so a tone back at full level must show a peak near 0.5.
    EXPECT_GT(*std::max_element(resumed.begin() + 200, resumed.end()), 0.45f);
}

// The 1000 samples last 1000 / pitch frames, so pitch 2 ends them after 500. They are a constant
// 0.25, so a zero in the output means that the voice no longer plays.
TEST(Mixer, NonLoopingVoiceEndsAtTheClipEndAndIsReportedOnce) {
    struct Case {
        float pitch;
        std::size_t framesToEnd;
    };
    const Case cases[] = {{1.0f, 1000}, {2.0f, 500}, {0.5f, 2000}, {4.0f, 250}};
    Clip clip;
    clip.samples.assign(1000, 0.25f);
    for (const Case& c : cases) {
        Mixer mixer(kInstant);
        Publish(mixer, {Playing(7, &clip, c.pitch, false, 3)});
        const std::vector<float> playing = MixLeft(mixer, c.framesToEnd - 1);
        EXPECT_TRUE(mixer.TakeEnded().empty()) << "pitch " << c.pitch;
        EXPECT_NE(playing.back(), 0.0f);
        const std::vector<float> after = MixLeft(mixer, 100);
        // The first of these frames is the voice's last, so silence is demanded only from the
        // second one on.
        EXPECT_TRUE(AllZero(std::vector<float>(after.begin() + 1, after.end()))) << "pitch " << c.pitch;
        // The report carries the id and the play serial, which says which run of the voice ended.
        // Taking it empties the list.
        EXPECT_EQ(mixer.TakeEnded(), (std::vector<EndedVoice>{{7, 3}})) << "pitch " << c.pitch;

        // The source has not caught up yet and still says playing: the voice stays ended.
        Publish(mixer, {Playing(7, &clip, c.pitch, false, 3)});
        // 3000 frames outlast the slowest case, 2000 at pitch 0.5, so a voice started again would
        // be heard and reported a second time.
        EXPECT_TRUE(AllZero(MixLeft(mixer, 3000)));
        EXPECT_TRUE(mixer.TakeEnded().empty());
    }
}

// Without a device the voices are moved on, not mixed: a clip must end in the same piece of time
// as it would when mixed, at any pitch, with a looping voice beside it and a pause in between.
TEST(Mixer, AdvancingWithoutMixingEndsClipsWhenMixingWould) {
    struct Case {
        float pitch;
        int declickFrames;
    };
    const Case cases[] = {{1.0f, 0}, {2.0f, 0}, {0.5f, 64}, {0.73f, 64}, {3.3f, 0}};
    Clip clip;
    clip.samples.assign(1000, 0.25f);
    const Clip hum = Tone(100.0, 300, 0.1f);
    // Ends are looked for only between pieces, so time is counted in pieces. At pitch 1 the clip
    // ends within the 28th, since 27 pieces cover 999 of its 1000 frames.
    constexpr std::size_t kPiece = 37;
    for (const Case& c : cases) {
        const MixerSettings settings{.sampleRate = kSampleRate, .declickFrames = c.declickFrames};
        Mixer mixed(settings);
        Mixer advanced(settings);
        // Returns the number, from 1, of the piece after which the end was reported, or -1 if 1000
        // pieces bring none. Both mixers get the same voices and piece sizes; only the call that
        // moves time differs.
        auto endsAfter = [&](Mixer& mixer, bool mix) {
            const std::vector<VoiceState> voices = {Playing(7, &clip, c.pitch, false, 3), Playing(8, &hum, 1.3f)};
            std::vector<float> scratch(kPiece * 2);
            // A pause first: once faded out, time stands still and nothing ends however long it lasts.
            mixer.Publish(voices, true);
            // 200 pieces are 7400 frames, longer than the clip lasts at pitch 0.5, so a playhead
            // that kept moving would end here.
            for (int n = 0; n < 200; ++n) mix ? mixer.Mix(scratch.data(), kPiece) : mixer.Advance(kPiece);
            EXPECT_TRUE(mixer.TakeEnded().empty()) << "pitch " << c.pitch;
            mixer.Publish(voices, false);
            for (int n = 1; n <= 1000; ++n) {
                mix ? mixer.Mix(scratch.data(), kPiece) : mixer.Advance(kPiece);
                const std::vector<EndedVoice> ended = mixer.TakeEnded();
                if (ended.empty()) continue;
                EXPECT_EQ(ended, (std::vector<EndedVoice>{{7, 3}})) << "pitch " << c.pitch;
                return n;
            }
            return -1;
        };
        const int whenMixed = endsAfter(mixed, true);
        const int whenAdvanced = endsAfter(advanced, false);
        // Needed beside the equality below, which two results of -1 would satisfy.
        EXPECT_GT(whenMixed, 0) << "pitch " << c.pitch;
        EXPECT_EQ(whenAdvanced, whenMixed) << "pitch " << c.pitch;
        // The pause's fade-out and fade-in take a few frames of playing time at most.
        const double framesToEnd = 1000.0 / c.pitch;
        // One piece of slack, as the end is known only to the piece, and two ramps for the fades.
        // At pitch 3.3 the clip needs about 303 frames and ends in piece 9, at 333.
        EXPECT_NEAR(whenAdvanced * static_cast<double>(kPiece), framesToEnd, kPiece + 2.0 * c.declickFrames)
            << "pitch " << c.pitch;
        for (int n = 0; n < 100; ++n) advanced.Advance(kPiece);
        EXPECT_TRUE(advanced.TakeEnded().empty()) << "the loop never ends";
    }
}

// The publisher repeats its states while the mixer moves the playhead, so the serial is what tells
// a repeat from a new start.
TEST(Mixer, OnlyANewPlaySerialRestartsAPlayingVoice) {
    const Clip ramp = Ramp(10000);
    Mixer mixer(kInstant);
    Publish(mixer, {Playing(1, &ramp, 1.0f, false, 1)});
    MixLeft(mixer, 500);
    Publish(mixer, {Playing(1, &ramp, 1.0f, false, 1)});
    EXPECT_FLOAT_EQ(MixLeft(mixer, 1)[0], ramp.samples[500]);  // same run: carries on
    Publish(mixer, {Playing(1, &ramp, 1.0f, false, 2)});
    EXPECT_FLOAT_EQ(MixLeft(mixer, 1)[0], ramp.samples[0]);  // played again: from the start

    // Stopped and played again: from the start as well, even with the old serial.
    Publish(mixer, {VoiceState{.id = 1, .clip = &ramp, .playing = false, .playSerial = 2}});
    // Mixed while the voice is stopped, so the stop takes effect before the next publish replaces
    // it.
    MixLeft(mixer, 10);
    Publish(mixer, {Playing(1, &ramp, 1.0f, false, 2)});
    EXPECT_FLOAT_EQ(MixLeft(mixer, 1)[0], ramp.samples[0]);
    EXPECT_TRUE(mixer.TakeEnded().empty());
}

// Volume is held between 0 and 1: 2.0 sounds like 1.0, -1.0 is silent, and NaN counts as 0 instead
// of spreading into the mix.
TEST(Mixer, VolumeScalesTheVoice) {
    struct Case {
        float volume;
        float scale;
    };
    const Case cases[] = {{1.0f, 1.0f},
                          {0.5f, 0.5f},
                          {0.25f, 0.25f},
                          {0.0f, 0.0f},
                          {2.0f, 1.0f},
                          {-1.0f, 0.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    const Clip tone = Tone(330.0, kSampleRate, 0.6f);
    Mixer reference(kInstant);
    Publish(reference, {Playing(1, &tone)});
    const std::vector<float> full = MixLeft(reference, 4800);
    for (const Case& c : cases) {
        Mixer mixer(kInstant);
        VoiceState voice = Playing(1, &tone);
        voice.volume = c.volume;
        Publish(mixer, {voice});
        const std::vector<float> out = MixLeft(mixer, 4800);
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], c.scale * full[i], 1e-6f) << "volume " << c.volume << " frame " << i;
    }
}

// The tones add up to at most 0.55, a level at which the sum has to stay linear to within 1e-6.
// The combined run lists the voices in the other order, which must not matter.
TEST(Mixer, VoicesSum) {
    const Clip low = Tone(300.0, kSampleRate, 0.3f);
    const Clip high = Tone(770.0, kSampleRate, 0.25f);
    auto render = [&](std::vector<VoiceState> voices) {
        Mixer mixer(kInstant);
        Publish(mixer, voices);
        return MixLeft(mixer, 9600);
    };
    const std::vector<float> a = render({Playing(1, &low)});
    const std::vector<float> b = render({Playing(2, &high, 1.5f)});
    const std::vector<float> both = render({Playing(2, &high, 1.5f), Playing(1, &low)});
    for (std::size_t i = 0; i < both.size(); ++i) ASSERT_NEAR(both[i], a[i] + b[i], 1e-6f) << "frame " << i;
}

TEST(Mixer, LoudSumsStayInsideFullScale) {
    const Clip tone = Tone(200.0, kSampleRate, 0.5f);
    std::vector<VoiceState> voices;
    for (uint64_t id = 1; id <= 8; ++id) voices.push_back(Playing(id, &tone));  // adds up to 4.0
    Mixer mixer(kInstant);
    Publish(mixer, voices);
    const std::vector<float> out = MixLeft(mixer, 4800);
    for (float s : out) ASSERT_TRUE(std::isfinite(s) && std::abs(s) <= 1.0f) << s;
    // The peak must still come close to full scale; dividing by the number of voices would give
    // 0.5 and fail.
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.95f);
    EXPECT_LT(LargestStep(out), 0.2f);  // bent, not clipped into a square
}

TEST(Mixer, StopsStartsAndClipSwapsAreRampedNotCut) {
    // Cosines start at full level, so a start or a swap without a ramp would step by 0.5.
    const Clip first = Tone(200.0, kSampleRate, 0.5f, kTwoPi / 4.0);
    const Clip second = Tone(250.0, kSampleRate, 0.5f, kTwoPi / 4.0);
    const VoiceState steady = Playing(1, &first);
    struct Case {
        const char* name;
        std::vector<VoiceState> before;
        std::vector<VoiceState> after;
        // Checked both ways: silent cases must reach true zeros once the ramp is over, and the
        // others must still sound.
        bool silentAfter;
    };
    const Case cases[] = {
        {"start", {}, {steady}, false},
        {"stop", {steady}, {VoiceState{.id = 1, .clip = &first, .playing = false, .playSerial = 1}}, true},
        {"source gone", {steady}, {}, true},
        {"clip swap", {steady}, {Playing(1, &second)}, false},
        {"played again", {steady}, {Playing(1, &first, 1.0f, true, 2)}, false},
        {"volume drop",
         {steady},
         {VoiceState{.id = 1, .clip = &first, .volume = 0.0f, .loop = true, .playing = true, .playSerial = 1}},
         true},
    };
    // The steepest slope of the faster tone, about 0.016 per frame. The limit of 2.5 times that,
    // 0.041, leaves room for a ramp but not for a jump of 0.5.
    const float toneSlope = 0.5f * static_cast<float>(kTwoPi * 250.0 / kSampleRate);
    for (const Case& c : cases) {
        Mixer mixer(MixerSettings{.declickFrames = 128});
        Publish(mixer, c.before);
        std::vector<float> out = MixLeft(mixer, 1000);
        Publish(mixer, c.after);
        const std::vector<float> later = MixLeft(mixer, 2000);
        // Joined so that the step from the last old frame to the first new one is measured as
        // well.
        out.insert(out.end(), later.begin(), later.end());
        EXPECT_LT(LargestStep(out), 2.5f * toneSlope) << c.name;
        const std::vector<float> tail(later.begin() + 200, later.end());
        EXPECT_EQ(AllZero(tail), c.silentAfter) << c.name;
        EXPECT_TRUE(mixer.TakeEnded().empty()) << c.name << ": stopping is not ending";
    }
}

// A bad pitch silences the voice but does not end it. An empty clip ends when it is a one-shot and
// never as a loop. A pitch of 1e30 is finite and still has to sound, so the playhead must wrap
// however far one step takes it.
TEST(Mixer, BadStatesPlayNothingHarmful) {
    Clip empty;
    const Clip tone = Tone(440.0, kSampleRate, 0.5f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        VoiceState voice;
        bool ends;
        bool silent;
    };
    const Case cases[] = {
        {"no clip", Playing(1, nullptr), false, true},
        {"empty loop", Playing(1, &empty), false, true},
        {"empty one-shot", Playing(1, &empty, 1.0f, false), true, true},
        {"NaN pitch", Playing(1, &tone, nan), false, true},
        {"negative pitch", Playing(1, &tone, -1.0f), false, true},
        {"huge pitch", Playing(1, &tone, 1e30f), false, false},
        {"infinite pitch", Playing(1, &tone, std::numeric_limits<float>::infinity()), false, true},
    };
    for (const Case& c : cases) {
        Mixer mixer(kInstant);
        Publish(mixer, {c.voice});
        const std::vector<float> out = MixLeft(mixer, 2048);
        // Comes before the silence check, where a NaN would compare unequal to zero and pass as
        // sound.
        for (float s : out) ASSERT_TRUE(std::isfinite(s) && std::abs(s) <= 1.0f) << c.name;
        EXPECT_EQ(AllZero(out), c.silent) << c.name;
        EXPECT_EQ(mixer.TakeEnded().size(), c.ends ? 1u : 0u) << c.name;
    }
}

TEST(Mixer, PublishingWhileTheAudioThreadMixes) {
    const Clip tone = Tone(440.0, kSampleRate, 0.2f);
    Clip shot;
    shot.samples.assign(2000, 0.1f);
    Mixer mixer;
    std::atomic<bool> stop{false};
    std::atomic<bool> bad{false};
    // Nothing between here and the join may return early: destroying a std::thread that is still
    // joinable terminates the program. The clips and the mixer are declared earlier, so they
    // outlive the thread.
    std::thread audio([&] {
        std::vector<float> buffer(256 * 2);
        while (!stop.load()) {
            mixer.Mix(buffer.data(), 256);
            for (float s : buffer)
                if (!std::isfinite(s) || std::abs(s) > 1.0f) bad = true;
        }
    });
    for (uint64_t frame = 0; frame < 2000; ++frame) {
        std::vector<VoiceState> voices;
        // One to seven voices, so the set changes with each publish; seven at 0.2 could reach 1.4
        // if they line up, past full scale. The serial restarts them every 50 publishes.
        for (uint64_t id = 1; id <= 1 + frame % 7; ++id)
            voices.push_back(Playing(id, &tone, 0.5f + 0.1f * id, true, frame / 50));
        mixer.Publish(voices, frame % 300 > 280);
        (void)mixer.TakeEnded();
    }
    // The loops are gone from this last list, which leaves a one-shot of 2000 samples, eight
    // buffers of 256 frames, as the one voice that can end.
    mixer.Publish(std::vector<VoiceState>{Playing(99, &shot, 1.0f, false, 5)}, false);
    std::vector<EndedVoice> ended;
    for (int wait = 0; wait < 2000 && ended.empty(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ended = mixer.TakeEnded();
    }
    // The audio thread leaves its loop only on this flag, so it must be set before the join.
    stop = true;
    audio.join();
    EXPECT_FALSE(bad.load());
    EXPECT_EQ(ended, (std::vector<EndedVoice>{{99, 5}}));
}

}  // namespace
}  // namespace engine::audio
