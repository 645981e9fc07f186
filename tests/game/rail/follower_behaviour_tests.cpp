#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/runtime/runtime.h"
#include "game/rail/LinkedSplineFollower.h"
#include "game/rail/Spline.h"
#include "game/rail/SplineFollower.h"
#include "tests/game/rail/rail_behaviour_support.h"

using rail_behaviour_test::HookFollower;
using rail_behaviour_test::MakeQuarterCircle;
using rail_behaviour_test::MakeStraightChain;

namespace {

// Every frame of these tests moves a 4 m/s follower by 1 m.
constexpr double kFrame = 0.25;

float Z(const engine::Component* c) { return c->transform()->position().z; }

HookFollower* MakeFollower(const std::vector<float>& lengths, float speed, float startPercent) {
    auto* follower = engine::GameObject::Create("follower")->AddComponent<HookFollower>();
    follower->splines = MakeStraightChain(lengths);
    follower->speed = speed;
    follower->customStartPosition = startPercent;
    return follower;
}

LinkedSplineFollower* AddLinked(SplineFollower* master, float followingOffset) {
    auto* linked = engine::GameObject::Create("linked")->AddComponent<LinkedSplineFollower>();
    linked->followingOffset = followingOffset;
    master->linkedFollowers.emplace_back(linked);
    return linked;
}

}  // namespace

// Forward over a 10 m and a 20 m piece, then back: the distance run past a piece's end carries
// over onto the next piece (scaled by the two lengths), and the reversal does not make the pose
// jump.
TEST(SplineFollower, RunsAChainBothWaysCarryingOverProgress) {
    engine::Runtime runtime;
    HookFollower* f = MakeFollower({10.0f, 20.0f}, 4.0f, 45.0f);  // starts at z = 4.5
    for (int k = 1; k <= 25; ++k) {
        runtime.Frame(kFrame);
        ASSERT_NEAR(Z(f), 4.5f + float(k), 2e-3f) << "forward frame " << k;
        EXPECT_EQ(f->CurrentSplineIndex(), 4.5f + float(k) < 10.0f ? 0 : 1) << "forward frame " << k;
    }
    EXPECT_EQ(f->splineChanges, 1);
    f->speed = -4.0f;
    for (int k = 1; k <= 29; ++k) {
        runtime.Frame(kFrame);
        ASSERT_NEAR(Z(f), 29.5f - float(k), 2e-3f) << "backward frame " << k;
    }
    EXPECT_EQ(f->CurrentSplineIndex(), 0);
    EXPECT_EQ(f->splineChanges, 2);
    runtime.Frame(kFrame);
    EXPECT_NEAR(Z(f), 0.0f, 1e-4f) << "stops at the start of the chain";
    EXPECT_EQ(f->stops, 1);
}

// A piece that is not static is re-sampled when it moves: the follower runs on it where it now is.
TEST(SplineFollower, RunsOnAMovingPieceWhereItNowIs) {
    engine::Runtime runtime;
    HookFollower* f = MakeFollower({40.0f}, 4.0f, 0.0f);
    Spline* piece = f->splines[0].Get();
    piece->SetStaticSpline(false);
    runtime.Frame(kFrame);
    runtime.Frame(kFrame);
    ASSERT_NEAR(f->transform()->position().x, 0.0f, 1e-4f);
    piece->transform()->SetPosition(glm::vec3(100.0f, 0.0f, 0.0f));
    runtime.Frame(kFrame);
    EXPECT_NEAR(f->transform()->position().x, 100.0f, 1e-3f);
    EXPECT_NEAR(Z(f), 3.0f, 2e-3f) << "still three metres along the piece";
}

// The three end behaviours on a chain of two 10 m pieces, from z = 4.5 at 4 m/s: frame 16 is the
// first to push past z = 20.
TEST(SplineFollower, EndBehaviours) {
    const struct {
        SplineFollowerBehaviour behaviour;
        float z16, z17;
        int stops, loops, turns;
        float speedAfter;
    } cases[] = {
        {SplineFollowerBehaviour::StopAtTheEnd, 20.0f, 20.0f, 2, 0, 0, 4.0f},
        {SplineFollowerBehaviour::Loop, 0.5f, 1.5f, 0, 1, 0, 4.0f},
        {SplineFollowerBehaviour::BackAndForward, 20.0f, 19.0f, 0, 0, 1, -4.0f},
    };
    for (const auto& c : cases) {
        engine::Runtime runtime;
        HookFollower* f = MakeFollower({10.0f, 10.0f}, 4.0f, 45.0f);
        f->followerBehaviour = c.behaviour;
        runtime.RunFrames(15, kFrame);
        ASSERT_NEAR(Z(f), 19.5f, 2e-3f);
        runtime.Frame(kFrame);
        EXPECT_NEAR(Z(f), c.z16, 2e-3f) << int(c.behaviour);
        runtime.Frame(kFrame);
        EXPECT_NEAR(Z(f), c.z17, 2e-3f) << int(c.behaviour);
        EXPECT_EQ(f->stops, c.stops) << int(c.behaviour);
        EXPECT_EQ(f->loops, c.loops) << int(c.behaviour);
        EXPECT_EQ(f->turns, c.turns) << int(c.behaviour);
        EXPECT_FLOAT_EQ(f->speed, c.speedAfter) << int(c.behaviour);
        // SplineChange runs at the piece change and at every push against the end.
        EXPECT_EQ(f->splineChanges, 1 + c.stops + c.loops + c.turns) << int(c.behaviour);
    }
}

// Pauses: with EachSpline the follower stands for the (absolute) stop time after entering a piece;
// with LastSpline only at the end of the chain.
TEST(SplineFollower, PausesAtPieceEnds) {
    const struct {
        SplineFollowerStops stops;
        std::vector<float> expected;  // z after each frame from z = 4.5
    } cases[] = {
        {SplineFollowerStops::EachSpline, {5.5f, 6.5f, 7.5f, 8.5f, 9.5f, 10.5f, 10.5f, 10.5f, 11.5f}},
        {SplineFollowerStops::LastSpline, {5.5f, 6.5f, 7.5f, 8.5f, 9.5f, 10.5f, 11.5f, 12.5f, 13.5f}},
    };
    for (const auto& c : cases) {
        engine::Runtime runtime;
        HookFollower* f = MakeFollower({10.0f, 10.0f}, 4.0f, 45.0f);
        f->cycleEndStops = c.stops;
        f->cycleStopTime = -0.5f;  // taken as 0.5 s
        for (std::size_t k = 0; k < c.expected.size(); ++k) {
            runtime.Frame(kFrame);
            EXPECT_NEAR(Z(f), c.expected[k], 2e-3f) << int(c.stops) << " frame " << k + 1;
        }
        EXPECT_FLOAT_EQ(f->cycleStopTime, 0.5f);
    }
    // At the end of the chain LastSpline pauses after the turn of BackAndForward.
    engine::Runtime runtime;
    HookFollower* f = MakeFollower({10.0f}, 4.0f, 75.0f);  // z = 7.5
    f->cycleEndStops = SplineFollowerStops::LastSpline;
    f->cycleStopTime = 0.5f;
    f->followerBehaviour = SplineFollowerBehaviour::BackAndForward;
    const float expected[] = {8.5f, 9.5f, 10.0f, 10.0f, 10.0f, 9.0f};
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        runtime.Frame(kFrame);
        EXPECT_NEAR(Z(f), expected[k], 2e-3f) << "frame " << k + 1;
    }
}

TEST(SplineFollower, StandsStillAtSpeedZero) {
    engine::Runtime runtime;
    HookFollower* f = MakeFollower({10.0f}, 0.0f, 45.0f);
    runtime.RunFrames(5, kFrame);
    EXPECT_NEAR(Z(f), 4.5f, 1e-4f);
    EXPECT_FLOAT_EQ(f->State()._cicleDuration, 0.0f);
    EXPECT_FALSE(f->FirstFrame());
}

// A frame long enough to cross several 1 m pieces moves on by one piece only.
TEST(SplineFollower, ChangesAtMostOnePiecePerFrame) {
    engine::Runtime runtime;
    HookFollower* f = MakeFollower({1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, 10.0f, 0.0f);  // 2.5 m a frame
    for (int k = 1; k <= 4; ++k) {
        runtime.Frame(kFrame);
        EXPECT_EQ(f->CurrentSplineIndex(), k);
    }
    runtime.Frame(kFrame);
    EXPECT_EQ(f->CurrentSplineIndex(), 4);
    EXPECT_NEAR(Z(f), 5.0f, 1e-4f);
}

TEST(SplineFollower, ConvertsItsSpeedToMetresPerSecond) {
    engine::Runtime runtime;
    auto* f = engine::GameObject::Create("f")->AddComponent<SplineFollower>();
    const struct {
        SplineFollowerSpeedUnit unit;
        float speed, expected;
    } cases[] = {
        {SplineFollowerSpeedUnit::ms, -7.0f, -7.0f},
        {SplineFollowerSpeedUnit::kph, 36.0f, 10.0f},
        {SplineFollowerSpeedUnit::mph, 22.37f, 10.0f},
        {SplineFollowerSpeedUnit::kn, 19.44f, 10.0f},
        {static_cast<SplineFollowerSpeedUnit>(9), 10.0f, 0.0f},
    };
    for (const auto& c : cases) {
        f->speedUnit = c.unit;
        f->speed = c.speed;
        EXPECT_NEAR(f->GetConvertedSpeedUnit(), c.expected, 1e-4f) << int(c.unit);
    }
}

TEST(SplineFollower, StartPositionStandsOnASampleOfTheFirstPiece) {
    engine::Runtime runtime;
    const struct { float percent, z; } cases[] = {{100.0f, 10.0f}, {0.0f, 0.0f}, {55.0f, 5.0f}, {250.0f, 10.0f}};
    for (const auto& c : cases) {
        HookFollower* f = MakeFollower({10.0f, 10.0f}, 4.0f, c.percent);
        f->MoveToStartPosition();
        EXPECT_NEAR(Z(f), c.z, 1e-4f) << c.percent;
        EXPECT_EQ(f->CurrentPointIndex(), int(c.z));
    }
}

// Wagons ride a0 = followersOffset + f0 / 2 and a1 = a0 + f0 / 2 + f1 / 2 steps behind the master,
// across piece boundaries, and stay behind it (toward the start of the chain) when it backs up.
TEST(LinkedSplineFollower, TrailsAtTheComputedDistanceBothWays) {
    engine::Runtime runtime;
    HookFollower* f = MakeFollower({10.0f, 10.0f, 10.0f}, 4.0f, 95.0f);  // z = 9.5
    f->followersOffset = 2.0f;
    LinkedSplineFollower* first = AddLinked(f, 4.0f);   // 4 steps behind
    LinkedSplineFollower* second = AddLinked(f, 6.0f);  // 9 steps behind
    for (int k = 1; k <= 15; ++k) {
        runtime.Frame(kFrame);
        const float z = 9.5f + float(k);
        ASSERT_NEAR(Z(f), z, 2e-3f) << "forward frame " << k;
        EXPECT_NEAR(Z(first), z - 4.0f, 2e-3f) << "forward frame " << k;
        EXPECT_NEAR(Z(second), z - 9.0f, 2e-3f) << "forward frame " << k;
    }
    // The frame of the reversal included: the master's point index stays put in it (the segment
    // is re-read rather than kept with its ends swapped), and nobody is a step off.
    f->speed = -4.0f;
    for (int k = 1; k <= 12; ++k) {
        runtime.Frame(kFrame);
        const float z = 24.5f - float(k);
        ASSERT_NEAR(Z(f), z, 2e-3f) << "backward frame " << k;
        EXPECT_NEAR(Z(first), z - 4.0f, 2e-3f) << "backward frame " << k;
        EXPECT_NEAR(Z(second), z - 9.0f, 2e-3f) << "backward frame " << k;
    }
    EXPECT_EQ(first->Master(), f);
    EXPECT_EQ(first->FollowerBehaviour(), LinkedFollowerBehaviour::Wrap);
}

// On a bend the trailing distance is counted along the track: the wagon stands on the sample five
// steps behind the master's, at the angle five steps subtend.
TEST(LinkedSplineFollower, TrailsAlongABend) {
    engine::Runtime runtime;
    const float radius = 20.0f;
    Spline* bend = MakeQuarterCircle("bend", radius);
    auto* f = engine::GameObject::Create("master")->AddComponent<SplineFollower>();
    f->splines = {engine::Ref<Spline>(bend)};
    f->customStartPosition = 80.0f;
    f->speed = 2.0f;
    LinkedSplineFollower* wagon = AddLinked(f, 10.0f);  // 5 steps behind
    f->MoveToStartPosition();

    const auto& samples = f->NormalizedOrientedPoints()[0];
    const int n = static_cast<int>(samples.size());
    const float step = glm::distance(samples[1].Position(), samples[0].Position());
    const int at = static_cast<int>(0.8f * float(n - 1));
    EXPECT_EQ(wagon->transform()->position(), samples[at - 5].Position());
    EXPECT_NEAR(glm::distance(f->transform()->position(), samples[at].Position()), 0.0f, 1e-5f);

    auto angle = [](const glm::vec3& p) { return std::atan2(p.z, p.x); };
    for (int k = 0; k < 10; ++k) {
        runtime.Frame(kFrame);
        const float apart = angle(f->transform()->position()) - angle(wagon->transform()->position());
        EXPECT_NEAR(apart, 5.0f * step / radius, 2e-3f) << "frame " << k;
        EXPECT_NEAR(glm::length(wagon->transform()->position()), radius, 0.01f) << "frame " << k;
    }
}

// Reaching before the start of the chain: Overflow goes on straight behind the master, Wrap puts
// the follower on the last piece.
TEST(LinkedSplineFollower, WrapAndOverflowBeforeTheStart) {
    const struct {
        LinkedFollowerBehaviour behaviour;
        float z;
        bool overflown;
    } cases[] = {{LinkedFollowerBehaviour::Overflow, -2.0f, true}, {LinkedFollowerBehaviour::Wrap, 18.0f, false}};
    for (const auto& c : cases) {
        engine::Runtime runtime;
        HookFollower* f = MakeFollower({10.0f, 10.0f}, 4.0f, 25.0f);  // sample 2, z = 2
        f->followersOffset = 2.0f;
        f->linkedFollowersBehaviour = c.behaviour;
        LinkedSplineFollower* wagon = AddLinked(f, 4.0f);  // 4 steps behind: z = -2
        f->MoveToStartPosition();
        EXPECT_NEAR(Z(wagon), c.z, 1e-4f) << int(c.behaviour);
        EXPECT_EQ(wagon->HasOverflown(), c.overflown) << int(c.behaviour);
        EXPECT_NEAR(wagon->transform()->position().x, 0.0f, 1e-5f);
        runtime.Frame(kFrame);  // master from progress 0.25 to z = 3.5: wagon 1.5 m further on
        EXPECT_NEAR(Z(f), 3.5f, 2e-3f);
        EXPECT_NEAR(Z(wagon), c.z + 1.5f, 2e-3f) << int(c.behaviour);
    }
}

// Short and degenerate chains: a piece under one metre, a zero-length piece in the middle of a
// chain and pieces that are gone. Nothing hangs, nothing turns NaN.
TEST(SplineFollower, DegenerateChainsStayFinite) {
    engine::Runtime runtime;
    auto finite = [](const engine::Component* c) {
        const glm::vec3 p = c->transform()->position();
        const glm::quat r = c->transform()->rotation();
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(r.w) &&
               std::isfinite(r.x);
    };

    HookFollower* shortPiece = MakeFollower({0.4f}, 1.0f, 0.0f);
    HookFollower* zeroInside = MakeFollower({3.0f, 0.0f, 3.0f}, 4.0f, 0.0f);
    LinkedSplineFollower* wagon = AddLinked(zeroInside, 2.0f);
    HookFollower* gone = MakeFollower({5.0f, 5.0f}, 4.0f, 50.0f);
    gone->transform()->SetPosition(glm::vec3(5.0f, 5.0f, 5.0f));
    for (auto& piece : gone->splines) engine::DestroyImmediate(piece->gameObject());

    for (int k = 0; k < 12; ++k) {
        runtime.Frame(kFrame);
        EXPECT_TRUE(finite(shortPiece)) << k;
        EXPECT_TRUE(finite(zeroInside)) << k;
        EXPECT_TRUE(finite(wagon)) << k;
        EXPECT_TRUE(finite(gone)) << k;
    }
    EXPECT_NEAR(Z(shortPiece), 0.4f, 1e-4f) << "ran to the end of its piece";
    EXPECT_EQ(zeroInside->CurrentSplineIndex(), 2) << "crossed the zero-length piece";
    EXPECT_NEAR(Z(zeroInside), 3.0f + 3.0f, 1e-3f);
    EXPECT_EQ(gone->transform()->position(), glm::vec3(5.0f)) << "a follower whose pieces are gone stays put";
}
