/*
 * Drives a Runtime frame by frame with a fixed delta and checks the clock, seeded random numbers,
 * coroutines and delayed calls. The Host behaviour supplies small coroutines that push text into
 * its steps list, and the tests compare that list after a known number of frames. Most
 * expectations are frame arithmetic on scaled time, so changing kFrame or a frame count means
 * working the numbers out again. Each test that uses a Host builds its Runtime before the Host.
 */
#include <gtest/gtest.h>

#include "engine/core/async_operation.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"
#include "engine/runtime/runtime.h"
#include "tests/engine/core/recorder.h"

using engine::GameObject;
using engine::Routine;
using engine::Time;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Runs routines handed to it and writes what they reach into `steps`.
class Host : public engine::Behaviour {
public:
    std::vector<std::string> steps;
    int fixedSteps = 0;

    Routine Waits(double seconds) {
        steps.push_back("begin");
        co_await engine::seconds(seconds);
        // Writing the frame number lets a test check the exact frame of the resume, not only that
        // it happened.
        steps.push_back("after " + std::to_string(Time::frameCount()));
    }
    Routine TwoFrames() {
        steps.push_back("f" + std::to_string(Time::frameCount()));
        co_await engine::nextFrame();
        steps.push_back("f" + std::to_string(Time::frameCount()));
        co_await engine::nextFrame();
        steps.push_back("f" + std::to_string(Time::frameCount()));
    }
    Routine Inner() {
        steps.push_back("inner begin");
        co_await engine::nextFrame();
        steps.push_back("inner end");
    }
    Routine Outer() {
        steps.push_back("outer begin");
        co_await Inner();
        steps.push_back("outer end");
    }
    Routine AwaitOperation(std::shared_ptr<engine::AsyncOperation> op) {
        // The await hands back an operation pointer, and comparing it with the one passed in shows
        // that it is the same object.
        auto same = co_await op;
        steps.push_back(same == op ? "operation done" : "wrong operation");
    }
    // Has no end of its own, so a running count of zero can only come from the owner's end.
    Routine Forever() {
        for (;;) {
            steps.push_back("tick");
            co_await engine::nextFrame();
        }
    }

protected:
    void FixedUpdate() override { ++fixedSteps; }
};

Host* MakeHost() { return GameObject::Create("host")->AddComponent<Host>(); }

}  // namespace

TEST(Time, FixedStepsFollowScaledTimeAndTimeScaleZeroFreezesThem) {
    engine::Runtime runtime;
    Host* host = MakeHost();
    runtime.RunFrames(60, kFrame);  // one second: 50 steps of 0.02 s
    EXPECT_EQ(host->fixedSteps, 50);
    Time::SetTimeScale(0);
    runtime.RunFrames(60, kFrame);
    EXPECT_EQ(host->fixedSteps, 50);
    // 120 frames have passed, but only the first 60 ran at a non-zero scale: 1 s scaled against 2
    // s unscaled.
    EXPECT_NEAR(Time::time(), 1.0f, 1e-4f);
    EXPECT_NEAR(Time::unscaledTime(), 2.0f, 1e-4f);
    Time::SetTimeScale(2);
    runtime.RunFrames(30, kFrame);  // half a real second is a scaled second
    // 30 frames of 1/60 s at scale 2 give 1 s of scaled time, which is 50 more steps of 0.02 s.
    EXPECT_EQ(host->fixedSteps, 100);
}

TEST(Time, DeltaTimeInsideFixedUpdateIsTheFixedStep) {
    engine::Runtime runtime;
    struct Probe : engine::Behaviour {
        float seen = 0;
        void FixedUpdate() override { seen = Time::deltaTime(); }
    };
    auto* probe = GameObject::Create("p")->AddComponent<Probe>();
    // One frame of 0.0167 s is shorter than a fixed step, but three make 0.05 s, enough for two
    // steps. If none ran, seen would still be 0 and the check would fail.
    runtime.RunFrames(3, kFrame);
    EXPECT_FLOAT_EQ(probe->seen, 0.02f);
}

TEST(Random, SeededRunsRepeatAndIntegerRangesExcludeTheirTop) {
    engine::Random::InitState(42);
    std::vector<int> first;
    for (int i = 0; i < 200; ++i) first.push_back(engine::Random::Range(0, 6));
    engine::Random::InitState(42);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(engine::Random::Range(0, 6), first[static_cast<std::size_t>(i)]);
    // The highest value allowed must turn up too, otherwise a range that stopped at 4 would pass
    // the bounds check below.
    EXPECT_TRUE(std::find(first.begin(), first.end(), 5) != first.end());
    EXPECT_TRUE(std::none_of(first.begin(), first.end(), [](int v) { return v < 0 || v >= 6; }));
    EXPECT_EQ(engine::Random::Range(3, 3), 3);  // an empty range gives its bottom
    for (int i = 0; i < 100; ++i) {
        const float f = engine::Random::Range(-1.5f, 2.5f);
        EXPECT_TRUE(f >= -1.5f && f <= 2.5f);
    }
}

TEST(Routines, TheFirstStepRunsInsideStartCoroutine) {
    engine::Runtime runtime;
    Host* host = MakeHost();
    host->StartCoroutine(host->TwoFrames());
    EXPECT_EQ(host->steps, (std::vector<std::string>{"f0"}));
    runtime.Frame(kFrame);
    runtime.Frame(kFrame);
    // The routine has already ended at f2, so this third frame must add nothing.
    runtime.Frame(kFrame);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"f0", "f1", "f2"}));
}

TEST(Routines, ScaledWaitsFreezeWithTheClock) {
    engine::Runtime runtime;
    Host* host = MakeHost();
    host->StartCoroutine(host->Waits(0.5));
    // 29 frames are 0.483 s, one frame short of the 0.5 s wait.
    runtime.RunFrames(29, kFrame);
    EXPECT_EQ(host->steps.size(), 1u);
    Time::SetTimeScale(0);
    runtime.RunFrames(100, kFrame);
    EXPECT_EQ(host->steps.size(), 1u);  // paused time does not count
    Time::SetTimeScale(1);
    runtime.RunFrames(2, kFrame);
    ASSERT_EQ(host->steps.size(), 2u);
    // 29 running frames, 100 paused ones and one more make 130: the frame count goes on at scale 0
    // while the wait does not.
    EXPECT_EQ(host->steps[1], "after 130");
}

TEST(Routines, AnAwaitedRoutineRunsInsideItsAwaiterAndResumesIt) {
    engine::Runtime runtime;
    Host* host = MakeHost();
    host->StartCoroutine(host->Outer());
    EXPECT_EQ(host->steps, (std::vector<std::string>{"outer begin", "inner begin"}));
    runtime.Frame(kFrame);
    // Inner's end and Outer's continuation fall in the same frame; the await costs no extra frame.
    EXPECT_EQ(host->steps, (std::vector<std::string>{"outer begin", "inner begin", "inner end", "outer end"}));
    EXPECT_EQ(runtime.scheduler().runningRoutines(), 0u);
}

TEST(Routines, AwaitingAnAsyncOperationResumesAfterItCompletes) {
    engine::Runtime runtime;
    Host* host = MakeHost();
    auto op = std::make_shared<engine::AsyncOperation>();
    host->StartCoroutine(host->AwaitOperation(op));
    runtime.RunFrames(3, kFrame);
    // AwaitOperation writes nothing before its await, so an empty list means that it is still
    // waiting.
    EXPECT_TRUE(host->steps.empty());
    op->Complete();
    runtime.Frame(kFrame);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"operation done"}));
}

TEST(Routines, EndWithTheirOwnerDeactivatedOrDestroyed) {
    struct Case {
        const char* name;
        std::function<void(GameObject*)> end;
    };
    const Case cases[] = {
        {"deactivated", [](GameObject* o) { o->SetActive(false); }},
        {"destroyed", [](GameObject* o) { engine::Destroy(o); }},
        {"destroyed at once", [](GameObject* o) { engine::DestroyImmediate(o); }},
    };
    for (const Case& c : cases) {
        // A new Runtime for each case keeps the routine count free of the previous case's host.
        engine::Runtime runtime;
        Host* host = MakeHost();
        host->StartCoroutine(host->Forever());
        runtime.Frame(kFrame);
        c.end(host->gameObject());
        runtime.Frame(kFrame);
        EXPECT_EQ(runtime.scheduler().runningRoutines(), 0u) << c.name;
        // Only this case leaves the host alive, so only here may its steps be read after the end.
        if (std::string(c.name) == "deactivated") {
            const std::size_t ticks = host->steps.size();
            host->gameObject()->SetActive(true);
            runtime.RunFrames(3, kFrame);
            EXPECT_EQ(host->steps.size(), ticks) << "a deactivated routine does not come back";
        }
    }
}

TEST(Routines, ARoutineThatDeactivatesItsOwnObjectEndsSafely) {
    engine::Runtime runtime;
    Host* host = MakeHost();
    // The host is passed as a parameter because a coroutine keeps copies of its parameters in its
    // own frame, whereas lambda captures stay in the lambda object. The deactivation happens
    // during the first step, while StartCoroutine is still running.
    auto selfStop = [](Host* h) -> Routine {
        h->steps.push_back("before");
        h->gameObject()->SetActive(false);
        co_await engine::nextFrame();
        h->steps.push_back("never");
    };
    host->StartCoroutine(selfStop(host));
    runtime.RunFrames(3, kFrame);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"before"}));
}

TEST(Routines, StartingOnAnInactiveObjectIsRefusedWithAnError) {
    engine::Runtime runtime;
    engine::LogRecorder log;
    Host* host = MakeHost();
    host->gameObject()->SetActive(false);
    EXPECT_FALSE(host->StartCoroutine(host->TwoFrames()));
    // TwoFrames() was called to make the routine, yet "f0" is missing: creating a routine does not
    // run its body.
    EXPECT_TRUE(host->steps.empty());
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(TimedCalls, RunAfterTheirDelayInScaledTimeAndEndWithTheirOwner) {
    engine::Runtime runtime;
    Host* host = MakeHost();
    int calls = 0;
    host->Invoke([&] { ++calls; }, 1.0f);
    // 59 frames are 0.983 s, just under the delay; the two frames after the pause bring it to
    // 1.017 s.
    runtime.RunFrames(59, kFrame);
    EXPECT_EQ(calls, 0);
    Time::SetTimeScale(0);
    runtime.RunFrames(120, kFrame);
    EXPECT_EQ(calls, 0);
    Time::SetTimeScale(1);
    runtime.RunFrames(2, kFrame);
    EXPECT_EQ(calls, 1);

    host->InvokeRepeating([&] { ++calls; }, 0.1f, 0.1f);
    runtime.RunFrames(31, kFrame);  // 0.1, 0.2, ..., 0.5
    // 31 frames are 0.517 s, which holds five repeats; with the single call from before that makes
    // 6.
    EXPECT_EQ(calls, 6);
    host->CancelInvoke();
    runtime.RunFrames(30, kFrame);
    EXPECT_EQ(calls, 6);

    host->Invoke([&] { ++calls; }, 0.1f);
    // The call is still pending here, and the 0.5 s that follow are well past its 0.1 s delay.
    engine::Destroy(host->gameObject());
    runtime.RunFrames(30, kFrame);
    EXPECT_EQ(calls, 6);
}
