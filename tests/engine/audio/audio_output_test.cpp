/*
 * Checks how mixed audio reaches a device, and what happens when there is none, using SDL's driver
 * variable in place of real hardware. An unknown driver name makes opening fail on any machine,
 * while the disk driver turns the output into a file that can be compared with a second mix made
 * in the test. The last test goes through DesktopAudio, where clips must still end on time
 * although nothing is playing them. The variable has to be set before the output is opened, so
 * each test creates its ScopedDriver first.
 */
#include "engine/audio/audio_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/audio/desktop_audio.h"
#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

namespace engine::audio {
namespace {

namespace fs = std::filesystem;

constexpr double kTwoPi = 6.283185307179586;

// Each test picks its driver; SDL reads the variable when its audio part starts.
class ScopedDriver {
public:
    explicit ScopedDriver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }
    ~ScopedDriver() { unsetenv("SDL_AUDIODRIVER"); }
};

using test_support::TempDir;

// Fills kSampleRate samples, so a whole-number frequency ends on a full cycle and loops without a
// jump. Sample 0 is sin(0), exactly zero, which the search for the start of the mix has to allow
// for.
Clip Tone(double freq, float amp) {
    Clip clip;
    clip.name = "tone";
    clip.samples.resize(kSampleRate);
    for (std::size_t i = 0; i < clip.samples.size(); ++i)
        clip.samples[i] = amp * static_cast<float>(std::sin(kTwoPi * freq * i / kSampleRate));
    return clip;
}

TEST(AudioOutput, WithoutADeviceTheGameRunsSilent) {
    ScopedDriver driver("railduty-no-such-driver");
    LogRecorder log;
    Mixer mixer;
    AudioOutput output(mixer);
    EXPECT_FALSE(output.Open());
    EXPECT_FALSE(output.IsOpen());
    output.Close();  // harmless
    const std::vector<LogLine> lines = log.Lines();
    // Asserted, not expected, because lines[0] is read next. The single line is Information: a
    // machine without sound is not an error.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Information);
    EXPECT_TRUE(lines[0].text.starts_with("Audio output unavailable, the game runs silent: ")) << lines[0].text;
}

TEST(AudioOutput, TheDiskDriverReceivesTheMixedAudio) {
    TempDir dir;
    const fs::path file = dir.path() / "out.raw";
    ScopedDriver driver("disk");
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);

    const Clip tone = Tone(480.0, 0.5f);
    // The voice only points at the tone, so the tone is declared before the mixer and output and
    // outlives both.
    const VoiceState voice{.id = 1, .clip = &tone, .loop = true, .playing = true, .playSerial = 1};
    LogRecorder log;
    Mixer mixer;
    mixer.Publish(std::span(&voice, 1), false);
    AudioOutput output(mixer);
    ASSERT_TRUE(output.Open());
    // Bytes in a quarter second of stereo floats: at a rate of 48000 that would be 12000 frames *
    // 2 * 4 = 96000.
    const auto wanted = static_cast<std::uintmax_t>(kSampleRate / 4) * 2 * sizeof(float);
    // Waits up to 500 * 10 ms, five seconds. Running out of time is not reported here; the size
    // check after reading catches it.
    for (int wait = 0; wait < 500; ++wait) {
        std::error_code ignored;
        if (fs::exists(file) && fs::file_size(file, ignored) >= wanted) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Closed before the file is read, so that it no longer grows between taking its size and
    // reading it.
    output.Close();
    EXPECT_FALSE(output.IsOpen());
    unsetenv("SDL_DISKAUDIOFILE");
    EXPECT_TRUE(log.Lines().empty());

    std::ifstream in(file, std::ios::binary);
    std::vector<float> written((fs::file_size(file) / sizeof(float)));
    in.read(reinterpret_cast<char*>(written.data()), static_cast<std::streamsize>(written.size() * sizeof(float)));
    ASSERT_GE(written.size() * sizeof(float), wanted);

    // SDL opens a device paused, and its thread may hand the driver a buffer of silence before
    // the device is started: the mix begins after any such leading silence. Frame 0 of the tone
    // is itself silent, hence the frame before the first sound.
    std::size_t start = 0;
    while (start < written.size() && written[start] == 0.0f) ++start;
    // Rounds down to a whole frame and steps one back. With 1024 silent frames in front, the first
    // sound is at sample 2050, frame 1025, so start becomes 2048, the tone's frame 0. A start
    // already in frame 0 stays at 0.
    start = start / 2 == 0 ? 0 : (start / 2 - 1) * 2;
    ASSERT_LT(start + wanted / sizeof(float) / 2, written.size()) << "little but silence was written";

    // The same mix made here, frame for frame: the device got the mixer's output untouched.
    Mixer reference;
    // A fresh mixer begins the voice at its first frame, which is why the written audio had to be
    // aligned to that frame.
    reference.Publish(std::span(&voice, 1), false);
    std::vector<float> expected(written.size() - start);
    reference.Mix(expected.data(), expected.size() / 2);
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR(written[start + i], expected[i], 1e-6f) << "sample " << start + i;
    // Near the tone's amplitude of 0.5, so two mixes that agree on being almost silent do not
    // pass.
    EXPECT_GT(*std::max_element(written.begin(), written.end()), 0.45f);
}

TEST(DesktopAudio, WithoutADeviceOneShotsStillEndOnTime) {
    ScopedDriver driver("railduty-no-such-driver");
    LogRecorder log;
    ClipLibrary clips;
    clips.Add({.name = "clank", .samples = std::vector<float>(kSampleRate * 3 / 4, 0.25f)});
    clips.Add({.name = "hum", .samples = std::vector<float>(kSampleRate / 2, 0.1f), .loopable = true});
    DesktopAudio audio(std::move(clips));
    EXPECT_FALSE(audio.Start());
    EXPECT_FALSE(audio.Audible());
    // Looked up through audio because the local library has been moved from.
    const Clip* clank = audio.Clips().Find("clank");
    const Clip* engine = audio.Clips().Find("hum");
    ASSERT_NE(clank, nullptr);
    ASSERT_NE(engine, nullptr);
    const std::vector<VoiceState> voices = {
        {.id = 1, .clip = clank, .playing = true, .playSerial = 1},
        {.id = 2, .clip = engine, .pitch = 0.7f, .loop = true, .playing = true, .playSerial = 1},
    };
    const double frame = 1.0 / 60.0;
    // Stays -1 if nothing ends within 300 frames, which then fails the duration check.
    int framesUntilEnded = -1;
    for (int n = 1; n <= 300 && framesUntilEnded < 0; ++n) {
        const std::vector<EndedVoice> ended = audio.Update(voices, false, frame);
        if (!ended.empty()) {
            EXPECT_EQ(ended, (std::vector<EndedVoice>{{1, 1}}));
            framesUntilEnded = n;
        }
    }
    // One frame of tolerance, as an end can only be noticed on a whole frame: 0.75 s would be
    // frame 45, give or take one.
    EXPECT_NEAR(framesUntilEnded * frame, clank->Duration(), frame);
    // The clank is still listed as playing with the same playSerial, so this also checks that its
    // end is reported just once.
    for (int n = 0; n < 300; ++n) EXPECT_TRUE(audio.Update(voices, false, frame).empty());  // the loop never ends
    EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
}  // namespace engine::audio
