/*
 * Checks the train's synthesised sound clips by measuring their samples instead of comparing them
 * with stored recordings. The clip library is built once and shared by the tests, which look clips
 * up by name and reduce them to loudness, power at one frequency or zero-crossing rate. The tone
 * checks compare two measurements from the same stretch of a clip, so they do not depend on
 * absolute level. One test synthesises the set a second time to confirm that the samples repeat
 * exactly.
 */
#include "app/desktop/train_clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/audio/clip_library.h"
#include "game/cab/clip_names.h"

namespace desktop {
namespace {

using engine::audio::Clip;
using engine::audio::ClipLibrary;

constexpr double kTwoPi = 6.283185307179586;

// Synthesis runs once for the suite, so the tests share one library and must not alter it.
class ClipSynthesisTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { library_ = new ClipLibrary(TrainClipLibrary()); }
    static void TearDownTestSuite() {
        delete library_;
        library_ = nullptr;
    }
    // Throws instead of asserting, because ASSERT macros cannot be used in a function that returns
    // a value; the exception fails the test and names the clip.
    static const Clip& Get(std::string_view name) {
        const Clip* clip = library_->Find(name);
        if (clip == nullptr) throw std::runtime_error("missing clip " + std::string(name));
        return *clip;
    }
    static ClipLibrary* library_;
};
ClipLibrary* ClipSynthesisTest::library_ = nullptr;

// The range is half open and clamped to the clip's end; an empty one gives 0 instead of dividing
// by zero.
double Rms(const std::vector<float>& samples, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    to = std::min(to, samples.size());
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// Power of one frequency in a stretch of the clip (Goertzel).
double PowerAt(const Clip& clip, double freq, double fromSeconds, double toSeconds) {
    const auto from = static_cast<std::size_t>(fromSeconds * clip.sampleRate);
    const auto to = std::min(clip.samples.size(), static_cast<std::size_t>(toSeconds * clip.sampleRate));
    const double coeff = 2.0 * std::cos(kTwoPi * freq / clip.sampleRate);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        const double s = clip.samples[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // This is the squared magnitude, not divided by the stretch's length, so only results over
    // equal stretches can be compared.
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

// Crossings per second serve as a cheap measure of brightness: a pure 100 Hz tone gives about 200.
// A sample of exactly zero counts as positive, so -0.5, 0, 0.5 is one crossing.
double ZeroCrossingRate(const Clip& clip) {
    std::size_t crossings = 0;
    for (std::size_t i = 1; i < clip.samples.size(); ++i)
        if ((clip.samples[i - 1] < 0.0f) != (clip.samples[i] < 0.0f)) ++crossings;
    return static_cast<double>(crossings) / clip.Duration();
}

TEST_F(ClipSynthesisTest, TheLibraryHoldsEveryNamedClipAndNoOther) {
    EXPECT_EQ(library_->Size(), clip_names::All.size());
    std::set<std::string_view> distinct(clip_names::All.begin(), clip_names::All.end());
    EXPECT_EQ(distinct.size(), clip_names::All.size());
    for (std::string_view name : clip_names::All) {
        const Clip* clip = library_->Find(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(clip->name, name);
        EXPECT_EQ(clip->sampleRate, engine::audio::kSampleRate);
    }
    EXPECT_EQ(library_->Find("no_such_clip"), nullptr);
    EXPECT_EQ(library_->Find(""), nullptr);
    EXPECT_EQ(library_->Find("Horn"), nullptr);  // names are exact
}

TEST_F(ClipSynthesisTest, EveryClipIsAudibleFiniteAndBounded) {
    for (std::string_view name : clip_names::All) {
        const Clip& clip = Get(name);
        ASSERT_FALSE(clip.samples.empty()) << name;
        EXPECT_GE(clip.Duration(), 0.2) << name;
        EXPECT_LE(clip.Duration(), 5.0) << name;
        float peak = 0.0f;
        for (float s : clip.samples) {
            // A NaN has to be caught here, since std::max would keep the old peak and let it pass.
            ASSERT_TRUE(std::isfinite(s)) << name;
            peak = std::max(peak, std::abs(s));
        }
        EXPECT_LE(peak, 0.8f) << name << ": leaves headroom for the mix";
        EXPECT_GE(peak, 0.25f) << name;
        // A lone click could reach the peak above; the RMS floor demands sustained sound.
        EXPECT_GT(Rms(clip.samples), 0.02) << name;
    }
}

TEST_F(ClipSynthesisTest, LoopsJoinWithoutAStepAndOneShotsStartAndEndQuiet) {
    std::set<std::string_view> loops = {clip_names::EngineDiesel, clip_names::EngineElectric, clip_names::Wheels,
                                        clip_names::Brakes, clip_names::Bell};
    loops.insert(clip_names::RollingBands.begin(), clip_names::RollingBands.end());
    for (std::string_view name : clip_names::All) {
        const Clip& clip = Get(name);
        const std::vector<float>& s = clip.samples;
        EXPECT_EQ(clip.loopable, loops.contains(name)) << name;
        if (clip.loopable) {
            // The seam must be no bigger a step than the clip makes almost everywhere else.
            std::vector<float> steps;
            for (std::size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
            // Puts the 99th percentile step in place without a full sort. With 48000 samples there
            // are 47999 steps and the index is 47519. Taking the maximum instead would let one
            // click inside the clip excuse an equally large click at the seam.
            std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
            const float usual = steps[steps.size() * 99 / 100];
            EXPECT_LE(std::abs(s.front() - s.back()), usual) << name;
        } else {
            EXPECT_LT(std::abs(s.front()), 0.01f) << name;
            // 480 samples are 10 ms at 48 kHz, so this count has to follow any change of sample
            // rate.
            EXPECT_LT(Rms(s, s.size() - 480), 0.005) << name << ": the last 10 ms should have died away";
        }
    }
}

TEST_F(ClipSynthesisTest, SynthesisIsDeterministic) {
    const std::vector<Clip> again = SynthesiseTrainClips();
    ASSERT_EQ(again.size(), clip_names::All.size());
    // Samples must match exactly, with no tolerance.
    for (const Clip& clip : again) EXPECT_EQ(clip.samples, Get(clip.name).samples) << clip.name;
}

TEST_F(ClipSynthesisTest, HornSoundsItsTwoTonesInTurn) {
    const Clip& horn = Get(clip_names::Horn);
    const double high = 349.23, low = 277.18;
    // The two windows stay clear of the changeover between the tones. A factor of 20 in power is
    // about 13 dB.
    EXPECT_GT(PowerAt(horn, high, 0.1, 0.6), 20.0 * PowerAt(horn, low, 0.1, 0.6));
    EXPECT_GT(PowerAt(horn, low, 0.9, 1.4), 20.0 * PowerAt(horn, high, 0.9, 1.4));

    const Clip& second = Get(clip_names::HornSecond);
    // 370 Hz lies between the two tones and acts as the control; both tones must stand out over
    // the same window, so they sound together.
    EXPECT_GT(PowerAt(second, 311.13, 0.2, 1.0), 20.0 * PowerAt(second, 370.0, 0.2, 1.0));
    EXPECT_GT(PowerAt(second, 415.30, 0.2, 1.0), 20.0 * PowerAt(second, 370.0, 0.2, 1.0));
}

TEST_F(ClipSynthesisTest, EngineHumHasAFundamentalThatPitchShiftsAsAWhole) {
    // The firing tone at 36 Hz and its harmonics carry the engine; pitching the clip moves them all.
    const Clip& diesel = Get(clip_names::EngineDiesel);
    // 72 Hz is the second harmonic of 36 Hz, while 54 Hz falls midway between the first two and
    // should be nearly empty.
    EXPECT_GT(PowerAt(diesel, 72.0, 0.0, 1.0), 20.0 * PowerAt(diesel, 54.0, 0.0, 1.0));
    const Clip& electric = Get(clip_names::EngineElectric);
    EXPECT_GT(PowerAt(electric, 330.0, 0.0, 1.0), 20.0 * PowerAt(electric, 315.0, 0.0, 1.0));
}

TEST_F(ClipSynthesisTest, RollingBandsAreSeparateRecordingsThatBrightenWithSpeed) {
    // Comparing neighbours is enough: if every step rises, the whole series does.
    for (int band = 1; band < clip_names::RollingBandCount; ++band) {
        const Clip& slower = Get(clip_names::RollingBands[static_cast<std::size_t>(band - 1)]);
        const Clip& faster = Get(clip_names::RollingBands[static_cast<std::size_t>(band)]);
        EXPECT_NE(slower.samples, faster.samples) << "band " << band;
        EXPECT_GT(ZeroCrossingRate(faster), ZeroCrossingRate(slower)) << "band " << band;
    }
}

}  // namespace
}  // namespace desktop
