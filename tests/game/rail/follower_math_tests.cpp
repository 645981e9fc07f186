/*
 * Tests the follower arithmetic of the rail namespace on prepared sample tables, without a runtime
 * or game objects. A master is set up from its settings, put at a place on the chain and stepped;
 * each step updates the shared state, from which the tests read piece index, progress and pose. A
 * placement taken from that state after the step is what the trailing wagons are posed from, so a
 * wagon computed earlier would lag a frame. Most chains are straight along +Z, which makes every
 * expected position a plain sum of metres. Steps of zero seconds serve to refresh pose and indices
 * without moving.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rail/follower_math.h"
#include "tests/game/rail/rail_test_support.h"

using rail_test::AngleBetween;
using rail_test::Arc;
using rail_test::Finite;
using rail_test::StraightRoute;
using rail_test::TestRoute;

namespace {

// glm's constructor takes w first, so this is the identity rotation. Pieces along +Z are expected
// to give it, within a small angle.
const glm::quat kNoRotation(1.0f, 0.0f, 0.0f, 0.0f);

// A prepared chain whose hooks count their calls.
struct RecordingTrack : rail::StaticTrack {
    // The counts are not reset anywhere, so the tests that compare them build a new Follower for
    // each case.
    int splineChanges = 0, stops = 0, loops = 0, turns = 0;
    void SplineChange() { ++splineChanges; }
    void OnStopAtTheEnd() { ++stops; }
    void OnLoop() { ++loops; }
    void OnBackAndForward() { ++turns; }
};

// A master follower on straight pieces laid along +Z, so that its place on the chain is its z.
struct Follower {
    // The chain under test. The track takes its pieces and lengths from it in the constructor, so
    // the two must keep describing the same chain.
    TestRoute route;
    RecordingTrack track;
    rail::FollowerSettings settings;
    rail::FollowerState state;

    // Pieces and real lengths come from the same route, so one index addresses both.
    explicit Follower(const std::vector<float>& lengths) : route(StraightRoute(lengths)) {
        track.pieces = route.pieces;
        track.realLengths = route.lengths;
    }
    // Deleting the copy also leaves the struct without an implicit move, so a Follower is always
    // built in place from its lengths.
    Follower(const Follower&) = delete;

    // Settings that shape the start, such as the speed unit or the start percentage, must be set
    // before this call, because Initialise derives the cycle duration and the starting progress
    // from them. The speed may still be changed later; the next step takes it in.
    void Start(float speed, SplineFollowerBehaviour behaviour = SplineFollowerBehaviour::StopAtTheEnd) {
        settings.speed = speed;
        settings.followerBehaviour = behaviour;
        rail::Initialise(settings, state, track);
    }
    // To be called after Start. The progress is the fraction of the given piece, so piece 1 at
    // 0.25 on a chain of 10 m and 20 m means z = 15. The cycle duration depends on the length of
    // the current piece and is therefore worked out again. The pose is not touched: it is stale
    // until the next Step, which is why callers often follow with Step(0.0f).
    void PutAt(int piece, float progress) {
        state._currentSplineIndex = piece;
        state._splineProgress = progress;
        rail::CalculateCycleDuration(settings, state, track);
    }
    // Returns false for a frame spent in a pause, true for one in which the follower ran.
    bool Step(float deltaTime) { return rail::Update(settings, state, track, deltaTime); }
    float Z() const { return state._currentPosition.z; }
    // Reflects the state as the last step left it, so take it after Step and take a new one for
    // every frame.
    rail::MasterPlacement Placement() const {
        return rail::PlacementOf(settings, state, state._currentPosition, state._currentRotation);
    }
};

TEST(SplineFollower, ConvertsItsSpeedToMetresPerSecond) {
    struct Case {
        float speed;
        SplineFollowerSpeedUnit unit;
        float expected;
    };
    // The factors show in the table: 36 / 3.6, 22.37 / 2.237 and 19.44 / 1.944 are all 10. The
    // sign survives the conversion, and a unit outside the enum gives 0, which makes the follower
    // stand still.
    const Case cases[] = {
        {10.0f, SplineFollowerSpeedUnit::ms, 10.0f},    {36.0f, SplineFollowerSpeedUnit::kph, 10.0f},
        {22.37f, SplineFollowerSpeedUnit::mph, 10.0f},  {19.44f, SplineFollowerSpeedUnit::kn, 10.0f},
        {-36.0f, SplineFollowerSpeedUnit::kph, -10.0f}, {10.0f, static_cast<SplineFollowerSpeedUnit>(7), 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(rail::GetConvertedSpeedUnit(c.speed, c.unit), c.expected, 1e-5f) << static_cast<int>(c.unit);
    }
    // The duration is the length over the speed in m/s: 20 m at 36 km/h, or 10 m/s, takes 2 s. A
    // speed of zero, given or resulting from an unknown unit, yields 0 instead of an infinite
    // duration.
    EXPECT_FLOAT_EQ(rail::CycleDuration(20.0f, 36.0f, SplineFollowerSpeedUnit::kph), 2.0f);
    EXPECT_EQ(rail::CycleDuration(20.0f, 0.0f, SplineFollowerSpeedUnit::kph), 0.0f);
    EXPECT_EQ(rail::CycleDuration(20.0f, 5.0f, static_cast<SplineFollowerSpeedUnit>(7)), 0.0f);
    EXPECT_EQ(rail::CycleDuration(0.0f, 5.0f, SplineFollowerSpeedUnit::ms), 0.0f);
}

TEST(SplineFollower, RunsAlongTheRealLengthAtItsSpeed) {
    Follower follower({20.0f});
    // Set before Start, which computes the duration from it. With 2 s for the piece, a frame of
    // 0.1 s adds 0.05 of progress, or 1 m of the 20 m.
    follower.settings.speedUnit = SplineFollowerSpeedUnit::kph;
    follower.Start(36.0f);  // 10 m/s
    EXPECT_FLOAT_EQ(follower.state._cicleDuration, 2.0f);
    for (int frame = 1; frame <= 5; ++frame) {
        ASSERT_TRUE(follower.Step(0.1f));
        EXPECT_NEAR(follower.Z(), static_cast<float>(frame), 1e-4f) << "frame " << frame;
    }
    EXPECT_LT(AngleBetween(follower.state._currentRotation, kNoRotation), 1e-3f);
}

TEST(SplineFollower, StandsStillAtSpeedZero) {
    Follower follower({20.0f});
    follower.settings.customStartPosition = 50.0f;
    follower.Start(0.0f);
    for (int frame = 0; frame < 3; ++frame) {
        follower.Step(0.5f);
        EXPECT_NEAR(follower.Z(), 10.0f, 1e-5f);
    }
    // A duration of 0 stands for "not moving", so a step must not divide the frame time by it. The
    // progress stays at exactly the 0.5 that the start percentage gave.
    EXPECT_EQ(follower.state._cicleDuration, 0.0f);
    EXPECT_EQ(follower.state._splineProgress, 0.5f);
}

TEST(SplineFollower, CarriesTheOvershootOntoTheNextPiece) {
    struct Case {
        std::vector<float> lengths;
        int piece;
        float progress;
        float speed;
        float deltaTime;
        int expectedPiece;
        float expectedProgress;
        float expectedZ;
        const char* what;
    };
    // Progress is a fraction of a piece, so an overshoot has to be rescaled by the two lengths.
    // First case: 1 m is 0.1 of 10 m, 0.95 becomes 1.05, and the surplus 0.05 is 0.5 m, or 0.025
    // of the 20 m piece. Third case: 0.02 - 0.05 is -0.03 of 20 m, so 0.6 m are left to run back
    // from the end of the 10 m piece, which gives 0.94.
    const Case cases[] = {
        {{10, 20}, 0, 0.95f, 2.0f, 0.5f, 1, 0.025f, 10.5f, "forward onto a longer piece"},
        {{20, 10}, 0, 0.99f, 4.0f, 0.25f, 1, 0.08f, 20.8f, "forward onto a shorter piece"},
        {{10, 20}, 1, 0.02f, -2.0f, 0.5f, 0, 0.94f, 9.4f, "backward onto a shorter piece"},
        {{10, 20, 5}, 2, 0.1f, -4.0f, 0.5f, 1, 0.925f, 28.5f, "backward onto a longer piece"},
    };
    for (const Case& c : cases) {
        Follower follower(c.lengths);
        follower.Start(c.speed);
        follower.PutAt(c.piece, c.progress);
        follower.Step(c.deltaTime);
        EXPECT_EQ(follower.state._currentSplineIndex, c.expectedPiece) << c.what;
        // After a change, the last index names the piece just left and the current length already
        // belongs to the new one.
        EXPECT_EQ(follower.state._lastSplineIndex, c.piece) << c.what;
        EXPECT_NEAR(follower.state._splineProgress, c.expectedProgress, 1e-5f) << c.what;
        EXPECT_NEAR(follower.Z(), c.expectedZ, 1e-4f) << c.what;
        EXPECT_EQ(follower.track.splineChanges, 1) << c.what;
        EXPECT_NEAR(follower.state._currentSplineLength, c.lengths[c.expectedPiece], 1e-4f) << c.what;
    }
}

TEST(SplineFollower, EndOfTheChainByBehaviour) {
    using B = SplineFollowerBehaviour;
    struct Case {
        B behaviour;
        float speed;
        int piece;
        float progress;
        int expectedPiece;
        float expectedZ;
        float nextFrameZ;
        int stops, loops, turns;
    };
    // The push goes to 1.03 forward or -0.03 backward. Loop carries the 0.3 m round to the other
    // end, giving z = 0.3 or 19.7. The other two behaviours drop it and stand exactly on the end;
    // a turned follower then runs a full 0.5 m back in the next frame.
    const Case cases[] = {
        // Two 10 m pieces; a frame of 0.1 s at 5 m/s runs 0.5 m, 0.05 of a piece.
        {B::StopAtTheEnd, 5.0f, 1, 0.98f, 1, 20.0f, 20.0f, 1, 0, 0},
        {B::Loop, 5.0f, 1, 0.98f, 0, 0.3f, 0.8f, 0, 1, 0},
        {B::BackAndForward, 5.0f, 1, 0.98f, 1, 20.0f, 19.5f, 0, 0, 1},
        {B::StopAtTheEnd, -5.0f, 0, 0.02f, 0, 0.0f, 0.0f, 1, 0, 0},
        {B::Loop, -5.0f, 0, 0.02f, 1, 19.7f, 19.2f, 0, 1, 0},
        {B::BackAndForward, -5.0f, 0, 0.02f, 0, 0.0f, 0.5f, 0, 0, 1},
    };
    for (const Case& c : cases) {
        const std::string what =
            std::to_string(static_cast<int>(c.behaviour)) + (c.speed > 0 ? " forward" : " backward");
        Follower follower({10.0f, 10.0f});
        follower.Start(c.speed, c.behaviour);
        follower.PutAt(c.piece, c.progress);
        follower.Step(0.1f);
        EXPECT_EQ(follower.state._currentSplineIndex, c.expectedPiece) << what;
        EXPECT_NEAR(follower.Z(), c.expectedZ, 1e-4f) << what;
        EXPECT_EQ(follower.track.splineChanges, 1) << what;
        EXPECT_EQ(follower.track.stops, c.stops) << what;
        EXPECT_EQ(follower.track.loops, c.loops) << what;
        EXPECT_EQ(follower.track.turns, c.turns) << what;
        // The turn negates the speed in the settings themselves, and the direction flag follows
        // within the same step.
        if (c.behaviour == B::BackAndForward) {
            EXPECT_EQ(follower.settings.speed, -c.speed) << what;
            EXPECT_EQ(follower.state._goingForward, c.speed < 0) << what;
        }
        follower.Step(0.1f);
        EXPECT_NEAR(follower.Z(), c.nextFrameZ, 1e-4f) << what;
        // Pushing on against the end calls both hooks again, every frame.
        EXPECT_EQ(follower.track.stops, 2 * c.stops) << what;
        // A follower that has looped or turned stays inside its piece in the second frame, so its
        // count remains at 1.
        EXPECT_EQ(follower.track.splineChanges, c.behaviour == B::StopAtTheEnd ? 2 : 1) << what;
    }
}

TEST(SplineFollower, ChangesOnePiecePerFrame) {
    Follower follower({10.0f, 10.0f, 10.0f});
    follower.Start(100.0f);
    follower.PutAt(0, 0.5f);
    // That is three pieces on top of 0.5, so 3.5. One change takes off 1 and leaves 2.5 on the
    // second piece, a progress above 1 that later frames work off even when no time passes.
    follower.Step(0.3f);  // 30 m in one frame
    EXPECT_EQ(follower.state._currentSplineIndex, 1);
    EXPECT_NEAR(follower.state._splineProgress, 2.5f, 1e-5f);
    EXPECT_NEAR(follower.Z(), 20.0f, 1e-4f);  // the pose waits at the end of the piece it is on
    follower.Step(0.0f);
    EXPECT_EQ(follower.state._currentSplineIndex, 2);
    EXPECT_NEAR(follower.state._splineProgress, 1.5f, 1e-5f);
    follower.Step(0.0f);
    EXPECT_EQ(follower.state._currentSplineIndex, 2);
    // On the last piece there is nowhere left to hand the surplus, so StopAtTheEnd cuts 1.5 down
    // to 1.
    EXPECT_EQ(follower.state._splineProgress, 1.0f);
    EXPECT_NEAR(follower.Z(), 30.0f, 1e-4f);
    // Two real piece changes and one push against the end of the chain.
    EXPECT_EQ(follower.track.splineChanges, 3);
}

// A looping follower whose progress runs past the whole chain in one frame takes it modulo the
// piece count, whichever way it runs, rather than working the surplus off piece by piece.
TEST(SplineFollower, LoopingTakesAFrameBeyondTheWholeChainModuloThePieces) {
    struct Case {
        float speed;
        int piece;
        float progress;
    };
    // Two 10 m pieces; from the middle of the first, 0.6 s at 50 m/s is three pieces: forward to
    // 3.5, i.e. 1.5, then onto the second piece; backward to -2.5, i.e. -0.5, then round.
    for (const Case& c : {Case{50.0f, 1, 0.5f}, Case{-50.0f, 1, 0.5f}}) {
        Follower follower({10.0f, 10.0f});
        follower.Start(c.speed, SplineFollowerBehaviour::Loop);
        follower.PutAt(0, 0.5f);
        follower.Step(0.6f);
        EXPECT_EQ(follower.state._currentSplineIndex, c.piece) << "speed " << c.speed;
        EXPECT_NEAR(follower.state._splineProgress, c.progress, 1e-5f) << "speed " << c.speed;
    }
}

// Pieces of a single step each: every piece change keeps the point index (0) while the segment
// under it changes.
TEST(SplineFollower, RunsOverPiecesOfOneStep) {
    for (float length : {1.5f, 0.6f}) {
        Follower follower({length, length, length});
        follower.Start(1.0f);
        // A frame runs 0.1 m. The bound ends the loop 0.05 m short of the chain's end, so rounding
        // cannot add a frame there: pieces of 0.6 m give 17 frames, up to z = 1.7, which lies on
        // the third piece.
        for (int frame = 1; frame * 0.1f < 3.0f * length - 0.05f; ++frame) {
            follower.Step(0.1f);
            ASSERT_NEAR(follower.Z(), 0.1f * static_cast<float>(frame), 1e-4f)
                << length << " m pieces, frame " << frame;
        }
        EXPECT_EQ(follower.state._currentSplineIndex, 2);
    }
}

TEST(SplineFollower, ReversingKeepsThePose) {
    // One place well inside a piece, and others in the first or last segment of a piece, where the
    // neighbouring sample in the new direction may belong to another piece.
    for (float z : {4.35f, 0.45f, 9.9f, 10.3f, 19.95f}) {
        Follower follower({10.0f, 10.0f});
        follower.Start(3.0f);
        follower.PutAt(z < 10.0f ? 0 : 1, (z < 10.0f ? z : z - 10.0f) / 10.0f);
        follower.Step(0.0f);
        ASSERT_NEAR(follower.Z(), z, 1e-4f);
        follower.settings.speed = -3.0f;
        // No time passes in the step that takes in the new sign, so a shift in z could come only
        // from the segment being read the wrong way round.
        follower.Step(0.0f);
        EXPECT_NEAR(follower.Z(), z, 1e-4f) << "reversed at " << z;
        EXPECT_FALSE(follower.state._goingForward);
        follower.Step(0.1f);
        EXPECT_NEAR(follower.Z(), z - 0.3f, 1e-4f) << "reversed at " << z;
    }
}

TEST(SplineFollower, PausesAtPieceEnds) {
    struct Case {
        SplineFollowerStops stops;
        float progress;
        int pausedFrames;
    };
    // In this table a progress above 1 means the second piece, so 1.98 is 0.98 of it. The first
    // frame adds 0.05 and reaches the end of the piece; a pause of 2 s then swallows four frames
    // of 0.5 s. LastSpline ignores the end of the first piece.
    for (const Case& c :
         {Case{SplineFollowerStops::EachSpline, 0.98f, 4}, Case{SplineFollowerStops::LastSpline, 0.98f, 0},
          Case{SplineFollowerStops::Disabled, 0.98f, 0}, Case{SplineFollowerStops::LastSpline, 1.98f, 4}}) {
        Follower follower({10.0f, 10.0f});
        follower.settings.cycleEndStops = c.stops;
        follower.settings.cycleStopTime = -2.0f;  // taken as 2 s
        follower.Start(5.0f);
        follower.PutAt(c.progress > 1.0f ? 1 : 0, c.progress > 1.0f ? c.progress - 1.0f : c.progress);
        // The frame that reaches the end still counts as a running one; the pause is first
        // reported by the next step.
        ASSERT_TRUE(follower.Step(0.1f));
        const float z = follower.Z();
        int paused = 0;
        follower.settings.speed = 6.0f;  // not taken in while paused
        while (!follower.Step(0.5f)) {
            ++paused;
            EXPECT_EQ(follower.Z(), z);
            EXPECT_EQ(follower.state._oldSpeedValue, 5.0f);
            // Ends the test if the pause never runs out, where the loop would otherwise hang.
            ASSERT_LT(paused, 10);
        }
        EXPECT_EQ(paused, c.pausedFrames) << static_cast<int>(c.stops);
    }
}

TEST(SplineFollower, CrossesAPieceWithoutLength) {
    for (float speed : {5.0f, -5.0f}) {
        Follower follower({10.0f, 0.0f, 10.0f});
        follower.Start(speed);
        if (speed > 0)
            follower.PutAt(0, 0.98f);
        else
            follower.PutAt(2, 0.02f);
        std::vector<int> pieces;
        // The overshoot of 0.3 m is lost on the piece without length, since it has no length to
        // scale by. The first frame enters that piece, the second stands at the near end of the
        // far piece, and the remaining two run 0.5 m each, hence 1 m from z = 10.
        for (int frame = 0; frame < 4; ++frame) {
            follower.Step(0.1f);
            pieces.push_back(follower.state._currentSplineIndex);
            // Dividing by the zero length would show up here as NaN or infinity.
            EXPECT_TRUE(Finite(follower.state._currentPosition) && Finite(follower.state._currentRotation));
            EXPECT_TRUE(std::isfinite(follower.state._splineProgress));
        }
        EXPECT_EQ(pieces, speed > 0 ? (std::vector<int>{1, 2, 2, 2}) : (std::vector<int>{1, 0, 0, 0})) << speed;
        EXPECT_NEAR(follower.Z(), 10.0f + (speed > 0 ? 1.0f : -1.0f), 1e-4f) << speed;
    }
}

TEST(SplineFollower, StartPositionStandsOnASamplePoint) {
    // The start percentage picks a sample by rounding down over the 10 steps: 33 percent is 3.3,
    // so index 3. Values outside 0 to 100 end up on the first or last sample.
    Follower follower({10.5f});  // 11 samples, 1.05 m apart
    struct Case {
        float percent;
        int index;
    };
    // 20 and 70 percent are exact in decimal but not in binary: they must not round down a step.
    for (const Case& c :
         {Case{0, 0}, Case{20, 2}, Case{33, 3}, Case{50, 5}, Case{70, 7}, Case{100, 10}, Case{150, 10}, Case{-10, 0}}) {
        follower.settings.customStartPosition = c.percent;
        // Filled in by MoveToStartPosition, so wagons can be placed behind the master before it
        // has made a step.
        rail::MasterPlacement placement;
        const std::optional<rail::Pose> pose =
            rail::MoveToStartPosition(follower.settings, follower.state, follower.route.pieces, kNoRotation, placement);
        ASSERT_TRUE(pose) << c.percent;
        EXPECT_EQ(follower.state._currentPointIndex, c.index) << c.percent;
        EXPECT_EQ(pose->position, follower.route.pieces[0][c.index].Position()) << c.percent;
        // A trailing follower starts from exactly that point.
        rail::LinkedFollowerState wagon;
        wagon._followerBehaviour = LinkedFollowerBehaviour::Overflow;
        const std::optional<rail::Pose> behind = rail::FollowMaster(wagon, placement, follower.route.pieces, 2.0f);
        ASSERT_TRUE(behind);
        // Two steps of 1.05 m; off the start of the chain, two metres on a straight line.
        EXPECT_NEAR(behind->position.z, pose->position.z - (c.index >= 2 ? 2.1f : 2.0f), 1e-4f) << c.percent;
    }
    rail::MasterPlacement unused;
    // A chain without pieces has no sample to stand on, so the result is empty.
    EXPECT_FALSE(rail::MoveToStartPosition(follower.settings, follower.state, {}, kNoRotation, unused));
}

TEST(LinkedSplineFollower, OffsetsAddHalfLengths) {
    const std::vector<float> lengths = {10.0f, 12.0f, 8.0f};
    // Neighbours are half of each length apart: 2 + 10/2 = 7, then 7 + 5 + 6 = 18, then 18 + 6 + 4
    // = 28.
    EXPECT_EQ(rail::LinkedOffsets(2.0f, lengths), (std::vector<float>{7.0f, 18.0f, 28.0f}));
    EXPECT_TRUE(rail::LinkedOffsets(2.0f, {}).empty());
}

// Pieces of 10 and 20 m along +Z, one-metre samples; the master is put at a place on the chain and
// stepped without moving, so that its point indices are those its own step works out.
TEST(LinkedSplineFollower, TrailsTheMastersExactPlace) {
    using L = LinkedFollowerBehaviour;
    struct Case {
        float masterZ;
        float speed;
        float offset;
        L behaviour;
        float expectedZ;
        bool overflown;
    };
    // The expected place is masterZ minus the offset for both signs of the speed, since trailing
    // means toward the start of the chain. Below zero, Overflow keeps the negative value, while
    // Wrap adds the chain's 30 m until it fits: 2 - 5 gives 27, and 2 - 35 = -33 needs two laps
    // and gives 27 too. Landing exactly on 0 does not count as overflown.
    const Case cases[] = {
        {15.3f, 1.0f, 3.0f, L::Wrap, 12.3f, false},     {15.3f, -1.0f, 3.0f, L::Wrap, 12.3f, false},
        {12.5f, 1.0f, 5.0f, L::Wrap, 7.5f, false},      {12.5f, -1.0f, 5.0f, L::Wrap, 7.5f, false},
        {10.2f, -1.0f, 0.5f, L::Overflow, 9.7f, false}, {10.0f, 1.0f, 10.0f, L::Overflow, 0.0f, false},
        {29.5f, 1.0f, 0.2f, L::Wrap, 29.3f, false},     {30.0f, -1.0f, 4.0f, L::Wrap, 26.0f, false},
        {2.0f, 1.0f, 5.0f, L::Overflow, -3.0f, true},   {2.0f, -1.0f, 5.0f, L::Overflow, -3.0f, true},
        {2.0f, 1.0f, 5.0f, L::Wrap, 27.0f, false},      {2.0f, -1.0f, 5.0f, L::Wrap, 27.0f, false},
        {2.0f, -1.0f, 2.5f, L::Overflow, -0.5f, true},  {2.0f, -1.0f, 2.5f, L::Wrap, 29.5f, false},
        {2.0f, 1.0f, 35.0f, L::Wrap, 27.0f, false},  // a whole lap and more round the wrapping chain
    };
    for (const Case& c : cases) {
        const std::string what = "master at " + std::to_string(c.masterZ) + (c.speed > 0 ? " forward" : " backward") +
                                 ", offset " + std::to_string(c.offset);
        Follower master({10.0f, 20.0f});
        master.Start(c.speed);
        // The joint at z = 10 is taken as progress 0 of the second piece, not as the end of the
        // first.
        master.PutAt(c.masterZ < 10.0f ? 0 : 1, c.masterZ < 10.0f ? c.masterZ / 10.0f : (c.masterZ - 10.0f) / 20.0f);
        // PutAt sets only the piece and the progress; the point indices that the placement carries
        // come from this step.
        master.Step(0.0f);
        ASSERT_NEAR(master.Z(), c.masterZ, 1e-4f) << what;
        rail::LinkedFollowerState wagon;
        wagon._followerBehaviour = c.behaviour;
        const std::optional<rail::Pose> pose =
            rail::FollowMaster(wagon, master.Placement(), master.route.pieces, c.offset);
        ASSERT_TRUE(pose) << what;
        EXPECT_NEAR(pose->position.z, c.expectedZ, 1e-4f) << what;
        EXPECT_EQ(wagon.HasOverflown(), c.overflown) << what;
        EXPECT_LT(AngleBetween(pose->rotation, kNoRotation), 1e-3f) << what;
    }
}

TEST(LinkedSplineFollower, TrailsAlongCurvesAcrossPieces) {
    // Two quarter circles of radius 40 m, one after the other: 62 steps of about 1.013 m each.
    const float quarter = 1.5707964f;
    const TestRoute route({Arc(glm::vec3(0.0f), 40.0f, 0.0f, quarter), Arc(glm::vec3(0.0f), 40.0f, quarter, quarter)});
    rail::StaticTrack track = route.Track();
    const rail::PieceSamples& first = route.pieces[0];
    const int last = static_cast<int>(first.size()) - 1;
    for (float speed : {1.0f, -1.0f}) {
        rail::FollowerSettings settings;
        settings.speed = speed;
        rail::FollowerState master;
        rail::Initialise(settings, master, track);
        // Point 3.4 of the second piece.
        master._currentSplineIndex = 1;
        // Dividing by the number of steps, one less than the samples, puts the master 0.4 of the
        // way from sample 3 to sample 4.
        master._splineProgress = 3.4f / static_cast<float>(route.pieces[1].size() - 1);
        rail::FollowSpline(settings, master, track, 0.0f);
        const glm::vec3 expectedMaster = glm::mix(route.pieces[1][3].Position(), route.pieces[1][4].Position(), 0.4f);
        ASSERT_LT(glm::length(master._currentPosition - expectedMaster), 1e-4f);

        rail::LinkedFollowerState wagon;
        const std::optional<rail::Pose> pose = rail::FollowMaster(
            wagon, rail::PlacementOf(settings, master, master._currentPosition, master._currentRotation), route.pieces,
            7.25f);
        ASSERT_TRUE(pose);
        // 7.25 steps back from 3.4 on the second piece is 3.85 steps before the end of the first.
        EXPECT_EQ(wagon._currentSplineIndex, 0);
        // 3.85 steps before the last sample lies between last - 4 and last - 3, at 0.15 from the
        // former.
        const glm::vec3 expected = glm::mix(first[last - 4].Position(), first[last - 3].Position(), 0.15f);
        EXPECT_LT(glm::length(pose->position - expected), 1e-4f) << speed;
        // Positions are mixed along the chord between two samples, which runs slightly inside the
        // circle, about 3 mm here, so the radius needs a tolerance.
        EXPECT_NEAR(glm::length(pose->position), 40.0f, 0.02f);
        const glm::quat expectedRotation = rail::Slerp(first[last - 4].Rotation(), first[last - 3].Rotation(), 0.15f);
        EXPECT_LT(AngleBetween(pose->rotation, expectedRotation), 1e-5f) << speed;
        // The wagon faces along the track where it stands.
        const glm::vec3 tangent = glm::normalize(glm::vec3(-pose->position.z, 0.0f, pose->position.x));
        // The tangent points toward the end of the chain for both speeds, so a wagon is not turned
        // round when the master backs up.
        EXPECT_NEAR(glm::dot(pose->rotation * glm::vec3(0, 0, 1), tangent), 1.0f, 1e-3f) << speed;
    }
}

// A train run forward, then reversed while its first wagon is on the first segment of the
// locomotive's piece, then backward past the start of the chain: in every frame the locomotive has
// moved exactly its distance, and each wagon stands exactly its offset behind it.
TEST(LinkedSplineFollower, KeepsItsDistanceInEveryFrame) {
    for (LinkedFollowerBehaviour behaviour : {LinkedFollowerBehaviour::Overflow, LinkedFollowerBehaviour::Wrap}) {
        Follower master({10.0f, 20.0f, 15.0f});
        master.Start(7.0f);
        master.PutAt(2, 1.0f / 15.0f);  // z = 31
        master.Step(0.0f);
        // 0.2 + 5 = 5.2, then 5.2 + 5 + 3 = 13.2, then 13.2 + 3 + 2 = 18.2.
        const std::vector<float> offsets = rail::LinkedOffsets(0.2f, std::vector<float>{10.0f, 6.0f, 4.0f});
        ASSERT_EQ(offsets, (std::vector<float>{5.2f, 13.2f, 18.2f}));
        // Each wagon keeps its own state over all frames, so a piece index or overflow flag left
        // over from an earlier frame would show.
        std::vector<rail::LinkedFollowerState> wagons(3);
        for (auto& wagon : wagons) wagon._followerBehaviour = behaviour;
        float z = master.Z();
        // Thirteen frames forward reach 35.55, one frame reverses on the spot, and 59 frames back
        // end at 14.9, which puts the last wagon at -3.3.
        for (int frame = 0; frame < 73; ++frame) {
            if (frame == 13) master.settings.speed = -7.0f;  // the locomotive at 35.55, the first wagon at 30.35
            const float dz = frame == 13 ? 0.0f : (master.settings.speed > 0 ? 0.35f : -0.35f);
            master.Step(frame == 13 ? 0.0f : 0.05f);
            // The expected place is summed separately from the master's state, so an error that
            // builds up over the frames is caught as well.
            z += dz;
            ASSERT_NEAR(master.Z(), z, 2e-4f) << "frame " << frame;
            for (std::size_t k = 0; k < wagons.size(); ++k) {
                const std::optional<rail::Pose> pose =
                    rail::FollowMaster(wagons[k], master.Placement(), master.route.pieces, offsets[k]);
                ASSERT_TRUE(pose);
                const float behind = z - offsets[k];
                // Rounding decides which side of the start such a wagon falls on, and with Wrap
                // the two sides are 45 m apart.
                if (std::abs(behind) < 1e-3f) continue;  // either side of the chain's start
                const bool off = behind < 0.0f;
                const float expected = off && behaviour == LinkedFollowerBehaviour::Wrap ? 45.0f + behind : behind;
                EXPECT_NEAR(pose->position.z, expected, 3e-4f) << "frame " << frame << ", wagon " << k;
                EXPECT_EQ(wagons[k].HasOverflown(), off && behaviour == LinkedFollowerBehaviour::Overflow)
                    << "frame " << frame << ", wagon " << k;
            }
        }
        EXPECT_LT(z - offsets[2], 0.0f);  // the last wagon did run off the start
    }
}

TEST(LinkedSplineFollower, NothingToFollowGivesNoPose) {
    rail::LinkedFollowerState wagon;
    rail::MasterPlacement master;
    EXPECT_FALSE(rail::FollowMaster(wagon, master, {}, 3.0f));
    const std::vector<rail::PieceSamples> empty(2);
    EXPECT_FALSE(rail::FollowMaster(wagon, master, empty, 3.0f));  // no steps anywhere: no lap ends
    // An index beyond the chain's single piece must give an empty result, not a read past the
    // samples.
    master.currentSplineIndex = 5;
    const TestRoute route = StraightRoute({10.0f});
    EXPECT_FALSE(rail::FollowMaster(wagon, master, route.pieces, 3.0f));  // master off the chain
}

}  // namespace
