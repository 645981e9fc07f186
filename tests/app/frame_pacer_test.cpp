// The frame pacer on a clock of the test's own: the waits it asks for, never real time.
#include "app/desktop/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace desktop {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

// A clock that only moves when the game "works" for a while or the pacer sleeps.
struct FakeClock {
    Clock::time_point now = Clock::time_point{} + 1h;
    std::vector<Clock::time_point> frameEnds;  // where each EndFrame left the clock

    PacerTiming Timing() {
        return {.now = [this] { return now; },
                .sleepUntil =
                    [this](Clock::time_point until) {
                        if (until > now) now = until;
                    }};
    }
    // Runs frames of the given lengths through the pacer.
    void Play(FramePacer& pacer, const std::vector<Clock::duration>& work) {
        for (Clock::duration frame : work) {
            now += frame;
            pacer.EndFrame();
            frameEnds.push_back(now);
        }
    }
};

TEST(FramePacer, UnknownOrBadRatesPaceAt60) {
    for (int rate : {0, -1, -144}) EXPECT_EQ(FramePacer(rate).period(), FramePacer(60).period()) << rate;
    EXPECT_LT(FramePacer(144).period(), FramePacer(60).period());
}

TEST(FramePacer, ShortFramesLandOnTheDisplaysBeatWithoutDrift) {
    FakeClock clock;
    FramePacer pacer(50, clock.Timing());  // 20 ms
    const Clock::time_point start = clock.now;
    clock.Play(pacer, {1ms, 7ms, 19ms, 0ms, 12ms, 3ms});
    // The beat is kept from the first frame's end: uneven work does not shift later frames.
    const Clock::time_point first = start + 1ms + 20ms;
    for (std::size_t i = 0; i < clock.frameEnds.size(); ++i)
        EXPECT_EQ(clock.frameEnds[i], first + 20ms * static_cast<int>(i)) << "frame " << i;
}

TEST(FramePacer, ALongFrameIsNotMadeUpByRushingTheNextOnes) {
    FakeClock clock;
    FramePacer pacer(50, clock.Timing());
    clock.Play(pacer, {2ms});
    const Clock::time_point beforeStall = clock.now;
    clock.Play(pacer, {75ms});  // a stall: several beats missed, no wait after it
    EXPECT_EQ(clock.frameEnds.back(), beforeStall + 75ms);
    // The next frames are paced a full period apart from the end of the stall, not squeezed in.
    clock.Play(pacer, {1ms, 1ms});
    EXPECT_EQ(clock.frameEnds[2], clock.frameEnds[1] + 20ms);
    EXPECT_EQ(clock.frameEnds[3], clock.frameEnds[2] + 20ms);
}

TEST(FramePacer, FramesAlreadyAtTheRateWaitNoMore) {
    // A swap that waits for vsync leaves each frame a period long: once the beat is set by the
    // first frame, the pacer adds nothing.
    FakeClock clock;
    FramePacer pacer(50, clock.Timing());
    clock.Play(pacer, {20ms, 20ms, 20ms, 20ms});
    for (std::size_t i = 1; i < clock.frameEnds.size(); ++i)
        EXPECT_EQ(clock.frameEnds[i] - clock.frameEnds[i - 1], 20ms) << "frame " << i;
}

}  // namespace
}  // namespace desktop
