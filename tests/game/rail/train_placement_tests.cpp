// Where the wagons stand: on track at their coupler distances behind the locomotive, on curves and
// across piece boundaries, whichever way the train runs; lined up straight without track.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "game/rail/TrainPhysics.h"
#include "tests/game/rail/train_fixture.h"

namespace {

using namespace train_test;

// The route's samples as one line: each piece after the first starts where the one before ends,
// so its first sample is the last one of the piece before and is dropped.
struct Line {
    std::vector<glm::vec3> points;
    std::vector<int> firstIndex;  // global index of each piece's sample 0

    explicit Line(const Route& route) {
        for (const auto& piece : route.NormalizedRoute()) {
            firstIndex.push_back(points.empty() ? 0 : static_cast<int>(points.size()) - 1);
            for (std::size_t i = points.empty() ? 0 : 1; i < piece.size(); ++i) points.push_back(piece[i].Position());
        }
    }
    glm::vec3 At(float position) const {
        const int base = static_cast<int>(std::floor(position));
        const float f = position - static_cast<float>(base);
        if (base + 1 >= static_cast<int>(points.size())) return points.back();
        return points[base] + f * (points[base + 1] - points[base]);
    }
};

// The master's exact place on the line, in steps from the start of the route. Running backward its
// current point is the upper end of its segment and the segment progress counts down from it.
float MasterPosition(const Line& line, const SplineBasedLocomotive& loco) {
    const float s = std::clamp(loco.SegmentProgress(), 0.0f, 1.0f);
    const float local = static_cast<float>(loco.CurrentPointIndex()) + (loco.speed >= 0.0f ? s : -s);
    return static_cast<float>(line.firstIndex[loco.CurrentSplineIndex()]) + local;
}

// A straight, a quarter curve of 60 m radius and another straight, with a 22 m coach and a 14 m
// wagon behind an 18 m locomotive.
class TrainOnCurves : public ::testing::Test {
protected:
    void SetUp() override {
        const float r = 60.0f;
        pieces.push_back(StraightPiece("Approach", {0, 0, 0}, {0, 0, 80}));
        pieces.push_back(ArcPiece("Curve", {r, 0, 80}, r, 3.14159265f, -1.5707963f));
        pieces.push_back(StraightPiece("Exit", {r, 0, 80 + r}, {r + 120, 0, 80 + r}));
        route = PreparedRoute("Curvy", pieces);
        loco = MakeLocomotive();
        coach = MakeWagon("Coach", 11.0f);
        wagon = MakeWagon("Wagon", 7.0f);
        // As train composition does it.
        loco->AssignRoute(route, 0.6f);
        loco->RemoveAllWagons();
        loco->AddWagons({coach.object, wagon.object});
        loco->CalculateWagonsPositions();
    }

    void ExpectWagonsAtTheirDistances(const char* where) {
        const Line line(route);
        const float p = MasterPosition(line, *loco.behaviour);
        // a0 = 9 + 22 / 2, a1 = a0 + 22 / 2 + 14 / 2
        const float a0 = 9.0f + 11.0f, a1 = a0 + 11.0f + 7.0f;
        ASSERT_LT(glm::distance(loco.object->transform()->position(), line.At(p)), 1e-3f) << where;
        EXPECT_LT(glm::distance(coach.object->transform()->position(), line.At(p - a0)), 1e-3f) << where;
        EXPECT_LT(glm::distance(wagon.object->transform()->position(), line.At(p - a1)), 1e-3f) << where;
    }

    engine::Runtime runtime;
    std::vector<Spline*> pieces;
    Route route;
    Locomotive loco;
    Wagon coach, wagon;
};

TEST_F(TrainOnCurves, CompositionPutsTheTrainAtItsStartPosition) {
    const Line line(route);
    const auto& first = route.NormalizedRoute()[0];
    const int start = static_cast<int>(0.6f * static_cast<float>(first.size() - 1));
    EXPECT_EQ(loco->CurrentPointIndex(), start);
    EXPECT_LT(glm::distance(loco.object->transform()->position(), first[start].Position()), 1e-4f);
    EXPECT_EQ(coach->Master(), loco.behaviour);
    EXPECT_EQ(wagon->Master(), loco.behaviour);
    EXPECT_TRUE(coach->IsConected());
    EXPECT_EQ(coach->Locomotive(), loco.behaviour);
    EXPECT_FLOAT_EQ(coach->followingOffset, 22.0f);
    EXPECT_FLOAT_EQ(wagon->followingOffset, 14.0f);
    ExpectWagonsAtTheirDistances("at the start");
    const std::vector<engine::GameObject*> expected{coach.object, wagon.object};
    EXPECT_EQ(loco->ConnectedWagons(), expected);
}

TEST_F(TrainOnCurves, WagonsKeepTheirDistanceRoundTheCurveAndAcrossPieces) {
    loco->SetAcceleration(1.0f);
    bool sawSplit = false;
    for (int frame = 0; frame < 60 * 25; ++frame) {
        runtime.Frame(kFrame);
        if (frame % 30 == 0) ExpectWagonsAtTheirDistances("running forward");
        // The locomotive on one piece and its last wagon still on the one before.
        if (loco->CurrentSplineIndex() != wagon->State()._currentSplineIndex) sawSplit = true;
    }
    EXPECT_TRUE(sawSplit);
    EXPECT_EQ(loco->CurrentSplineIndex(), 2);
    // The wagons turn with the track: on the exit straight they point along +X as well.
    const glm::vec3 forward = coach.object->transform()->forward();
    if (coach->State()._currentSplineIndex == 2) {
        EXPECT_NEAR(forward.x, 1.0f, 1e-3f);
    }
}

TEST_F(TrainOnCurves, RunningBackTheWagonsStayOnTheStartSideOfTheLocomotive) {
    loco->SetAcceleration(1.0f);
    RunSeconds(runtime, 20.0);
    ASSERT_EQ(loco->CurrentSplineIndex(), 2);
    loco->SetAcceleration(-1.0f);
    bool sawSplit = false;
    for (int frame = 0; frame < 60 * 40 && loco->CurrentSplineIndex() > 0; ++frame) {
        runtime.Frame(kFrame);
        if (loco->speed < 0.0f && frame % 20 == 0) ExpectWagonsAtTheirDistances("running back");
        if (loco->speed < 0.0f && loco->CurrentSplineIndex() != wagon->State()._currentSplineIndex) sawSplit = true;
    }
    EXPECT_TRUE(sawSplit);
    EXPECT_EQ(loco->LocalDirection(), -1);
    EXPECT_EQ(coach->LocalDirection(), -1);
}

TEST_F(TrainOnCurves, WagonsWheelsAndSoundFollowTheTrainSpeed) {
    loco->SetAcceleration(1.0f);
    RunSeconds(runtime, 4.0);
    const float mps = loco->GetConvertedSpeedUnit();
    EXPECT_NEAR(coach.wheel->speed(), mps, 1e-5f);
    EXPECT_EQ(coach.wheel->brake(), 0.0f);
    EXPECT_GT(coach.wheel->turnedDegrees(), 0.0f);
    EXPECT_TRUE(coach.wheelsSource->isPlaying());  // 20 km/h
}

TEST(TrainLineUp, WithoutTrackTheWagonsStandStraightBehindTheLocomotive) {
    engine::Runtime runtime;
    Locomotive loco = MakeLocomotive();
    loco.object->transform()->SetPosition({5, 0, 5});
    loco.object->transform()->SetEulerAngles({0, 90, 0});  // facing +X
    Wagon coach = MakeWagon("Coach", 11.0f);
    Wagon wagon = MakeWagon("Wagon", 7.0f);
    loco->AddWagons({coach.object, wagon.object});
    loco->CalculateWagonsPositions();
    // s0 = -(9 + 11), s1 = s0 - (11 + 7)
    EXPECT_LT(glm::distance(coach.object->transform()->position(), glm::vec3(5 - 20, 0, 5)), 1e-4f);
    EXPECT_LT(glm::distance(wagon.object->transform()->position(), glm::vec3(5 - 38, 0, 5)), 1e-4f);
    EXPECT_NEAR(glm::dot(wagon.object->transform()->forward(), glm::vec3(1, 0, 0)), 1.0f, 1e-5f);
    EXPECT_TRUE(coach.object->activeSelf());
    EXPECT_TRUE(wagon.object->activeInHierarchy());
}

TEST(TrainLineUp, MissingInputsAreReportedAndNothingMoves) {
    engine::Runtime runtime;
    engine::LogRecorder log;
    Locomotive loco = MakeLocomotive();
    Wagon coach = MakeWagon();
    coach.object->transform()->SetPosition({0, 0, 100});
    loco->AddWagons({coach.object});

    loco->SetBackJoint(nullptr);
    loco->CalculateWagonsPositions();
    EXPECT_TRUE(log.Contains("Locomotive rear coupler cannot be null"));
    EXPECT_EQ(coach.object->transform()->position(), glm::vec3(0, 0, 100));

    log.Clear();
    TrainPhysics::CalculateWagonsPositions(loco.object->transform(), nullptr, loco.back.object->transform());
    EXPECT_TRUE(log.Contains("Wagons list cannot be null"));
    std::vector<IRailwayVehicle*> vehicles{coach.behaviour};
    TrainPhysics::CalculateWagonsPositions(loco.object->transform(), &vehicles, nullptr);
    EXPECT_TRUE(log.Contains("Locomotive rear coupler cannot be null"));
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_EQ(coach.object->transform()->position(), glm::vec3(0, 0, 100));
}

TEST(TrainLineUp, TargetRailsReplaceThePiecesBeforePlacing) {
    engine::Runtime runtime;
    Spline* piece = StraightPiece("Yard", {0, 0, 0}, {0, 0, 120});
    Locomotive loco = MakeLocomotive();
    Wagon coach = MakeWagon();
    loco->customStartPosition = 50.0f;
    loco->AddWagons({coach.object});
    loco->CalculateWagonsPositions({engine::Ref<Spline>(piece)});
    ASSERT_EQ(loco->splines.size(), 1u);
    EXPECT_NEAR(loco.object->transform()->position().z, 60.0f, 1e-3f);
    EXPECT_NEAR(coach.object->transform()->position().z, 40.0f, 1e-3f);
}

TEST(TrainLineUp, AddWagonsSkipsObjectsWithoutAWagonAndRemoveAllWagonsLeavesThemAlone) {
    engine::Runtime runtime;
    Locomotive loco = MakeLocomotive();
    Wagon coach = MakeWagon();
    auto* crate = engine::GameObject::Create("Crate");
    loco->AddWagons({coach.object, crate, nullptr});
    ASSERT_EQ(loco->linkedFollowers.size(), 1u);
    EXPECT_EQ(coach->Locomotive(), loco.behaviour);
    loco->AddWagons({coach.object});
    EXPECT_EQ(loco->linkedFollowers.size(), 2u);  // appended as asked, even twice
    loco->RemoveAllWagons();
    EXPECT_TRUE(loco->linkedFollowers.empty());
    EXPECT_TRUE(coach.object->activeSelf());
}

}  // namespace
