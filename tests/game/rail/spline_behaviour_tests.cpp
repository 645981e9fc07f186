/*
 * Exercises the track spline: a chain of curves given by control points, four for one curve and
 * three more for each further one, which is sampled into oriented points in world space. Tests
 * build a Runtime first, then a piece, and compare its samples, lengths and directions with values
 * worked out by hand. Much of the behaviour turns on the cache of samples: an overriding call or a
 * real length measurement fills it, drawing reads it, and a version number reports its changes.
 * The last tests add colliders below the piece and check how samples are dropped onto them.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/physics/colliders.h"
#include "engine/runtime/runtime.h"
#include "game/rail/Spline.h"
#include "tests/game/rail/rail_behaviour_support.h"

using rail_behaviour_test::MakeQuarterCircle;
using rail_behaviour_test::MakeStraightPiece;

namespace {

// Rejects both NaN and infinity in any component, which is what normalising a zero vector or
// dividing by a zero length would produce.
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// The straight 10.5 m piece: whole metres up to 5, then the last six gaps share the remaining
// 5.5 m, and the end sample sits exactly on the last node.
TEST(Spline, SamplingEvensOutTheLastGaps) {
    engine::Runtime runtime;
    Spline* piece = MakeStraightPiece("piece", glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 10.5f));
    const std::vector<OrientedPoint> samples = piece->CalculateOrientedPoints(1.0f, false, 10.0f);
    // The six last gaps are 5.5 / 6 = 0.9167 m each, giving 5.9167, 6.8333 and so on up to 10.5.
    const float expected[] = {0, 1, 2, 3, 4, 5, 5.9167f, 6.8333f, 7.75f, 8.6667f, 9.5833f, 10.5f};
    // Guards the indexing below, which walks both lists together.
    ASSERT_EQ(samples.size(), std::size(expected));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_NEAR(samples[i].Position().z, expected[i], 1e-3f) << "sample " << i;
        EXPECT_FLOAT_EQ(samples[i].Position().x, 0.0f);
    }
    // Compared exactly, unlike the inner samples: the end must be the node itself, or neighbouring
    // pieces would not meet precisely.
    EXPECT_EQ(samples.back().Position(), glm::vec3(0.0f, 0.0f, 10.5f));
    EXPECT_TRUE(piece->OrientedPoints().empty()) << "no override: the cache is left alone";
}

TEST(Spline, EndSampleReplacesALastSampleCloseToTheEnd) {
    engine::Runtime runtime;
    Spline* piece = MakeStraightPiece("piece", glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 10.05f));
    const std::vector<OrientedPoint> samples = piece->CalculateOrientedPoints(1.0f, true, 10.0f);
    // Whole metres 0 to 9 make ten samples. The one due at 10 would lie only 0.05 m before the
    // end, so the end at 10.05 takes its place as the eleventh.
    ASSERT_EQ(samples.size(), 11u);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(samples[i].Position().z, float(i), 1e-3f) << "no evening out";
    EXPECT_EQ(samples.back().Position(), glm::vec3(0.0f, 0.0f, 10.05f));
    EXPECT_EQ(piece->OrientedPoints().size(), 11u) << "override fills the cache";
}

// Samples come out in world space: the piece's object is moved and turned a quarter turn, so its
// local +Z runs along world +X.
TEST(Spline, SamplesAreCarriedToWorldSpace) {
    engine::Runtime runtime;
    Spline* piece = MakeStraightPiece("piece", glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 4.0f));
    piece->transform()->SetPosition(glm::vec3(100.0f, 5.0f, 0.0f));
    piece->transform()->SetEulerAngles(glm::vec3(0.0f, 90.0f, 0.0f));
    const std::vector<OrientedPoint> samples = piece->CalculateOrientedPoints(1.0f, false, 10.0f);
    ASSERT_EQ(samples.size(), 5u);
    // A yaw of 90 degrees takes local +Z to world +X, so the sample at local z = 3 must land at
    // (103, 5, 0), facing +X.
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(glm::distance(samples[i].Position(), glm::vec3(100.0f + float(i), 5.0f, 0.0f)), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::distance(samples[i].Rotation() * glm::vec3(0, 0, 1), glm::vec3(1, 0, 0)), 0.0f, 1e-4f);
    }
    // Single-point queries answer in world space as well: halfway along 4 m is 2 m, hence x = 102.
    EXPECT_NEAR(glm::distance(piece->GetPoint(0.5f), glm::vec3(102.0f, 5.0f, 0.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(piece->GetDirection(0.5f), glm::vec3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-5f);

    // Asked again at the same placement the same samples come back; moved, the piece is sampled anew.
    const std::vector<OrientedPoint> again = piece->CalculateOrientedPoints(1.0f, false, 10.0f);
    ASSERT_EQ(again.size(), samples.size());
    EXPECT_EQ(again[3].Position(), samples[3].Position());
    piece->transform()->SetPosition(glm::vec3(0.0f, 0.0f, 50.0f));
    const std::vector<OrientedPoint> moved = piece->CalculateOrientedPoints(1.0f, false, 10.0f);
    // Only the position was changed, so the quarter turn still applies and sample 3 lies 3 m along
    // +X from the new origin.
    EXPECT_NEAR(glm::distance(moved[3].Position(), glm::vec3(3.0f, 0.0f, 50.0f)), 0.0f, 1e-3f);
    // The new shape is 3 m long and gives four samples where the old one gave five, so the count
    // alone exposes stale results.
    piece->SetControlPoints({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}});
    EXPECT_EQ(piece->CalculateOrientedPoints(1.0f, false, 10.0f).size(), 4u) << "a new shape is sampled anew";
}

TEST(Spline, ParameterOutsideTheChainGivesItsEndNodes) {
    engine::Runtime runtime;
    auto* object = engine::GameObject::Create("piece");
    auto* piece = object->AddComponent<Spline>();
    // Seven points form two curves that share the node (0, 0, 3), which is why t = 0.5 yields
    // exactly that node. Parameters below 0 or above 1 are held at the ends.
    piece->SetControlPoints({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {1, 0, 4}, {2, 0, 5}, {3, 0, 6}});
    const struct {
        float t;
        glm::vec3 expected;
    } cases[] = {{1.0f, {3, 0, 6}}, {1.5f, {3, 0, 6}}, {-0.5f, {0, 0, 0}}, {0.0f, {0, 0, 0}}, {0.5f, {0, 0, 3}}};
    for (const auto& c : cases) EXPECT_EQ(piece->GetPoint(c.t), c.expected) << "t = " << c.t;
    // At t = 1 the index is that of the last curve's first point, 3 and not 6, so that the four
    // points from 3 to 6 can still be read.
    EXPECT_EQ(piece->GetCurveStartingPointIndex(1.0f), 3);
    EXPECT_EQ(piece->GetCurveStartingPointIndex(0.49f), 0);
}

TEST(Spline, CoarseLengthOfABendIsShorterThanItsRealLength) {
    engine::Runtime runtime;
    Spline* piece = MakeQuarterCircle("bend", 10.0f);
    const float coarse = piece->GetTotalDistance(false);
    const float real = piece->GetTotalDistance(true);
    // A quarter of a circle with radius 10 is 10 x pi / 2, about 15.708 m; the tolerance covers
    // the shortfall of straight gaps between samples and the curve's approximation of the arc.
    EXPECT_NEAR(real, 10.0f * 1.5707963f, 0.02f);
    EXPECT_LT(coarse, real);
    EXPECT_FALSE(piece->OrientedPoints().empty()) << "the real length caches the one-metre samples";
    // Length() keeps giving the coarse value even after the real one has been measured, so callers
    // needing the true length must ask for it.
    EXPECT_FLOAT_EQ(piece->Length(), coarse);
}

TEST(Spline, PieceWithoutControlPointsGetsTheDefaultChain) {
    engine::Runtime runtime;
    auto* piece = engine::GameObject::Create("piece")->AddComponent<Spline>();
    // The order matters: the chain is created on demand, so the count is 0 until the first control
    // point is read on the next line, and 4 afterwards.
    EXPECT_EQ(piece->ControlPointCount(), 0);
    EXPECT_EQ(piece->GetControlPointPosition(3), glm::vec3(0.0f, 0.0f, 15.0f));
    EXPECT_EQ(piece->ControlPointCount(), 4);
    EXPECT_NEAR(piece->GetTotalDistance(true), 15.0f, 1e-3f);
    EXPECT_EQ(piece->GetControlPointNormal(3), glm::vec3(0.0f, 1.0f, 0.0f));
}

TEST(Spline, CheckChangesReportsAMoveOnce) {
    engine::Runtime runtime;
    Spline* piece = MakeStraightPiece("piece", glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 5.0f));
    // A freshly made piece has nothing to report. A call that reports a change also takes the new
    // placement as the reference, so the call right after it returns false; moving and turning are
    // tried separately because either must be noticed.
    EXPECT_FALSE(piece->CheckChanges());
    piece->transform()->SetPosition(glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(piece->CheckChanges());
    EXPECT_FALSE(piece->CheckChanges());
    piece->transform()->SetEulerAngles(glm::vec3(0.0f, 10.0f, 0.0f));
    EXPECT_TRUE(piece->CheckChanges());
    EXPECT_FALSE(piece->CheckChanges());
}

// Zero-length curves and a piece shorter than the spacing still give finite samples from the first
// node to the last, and lengths without NaN.
TEST(Spline, DegeneratePiecesGiveFiniteSamples) {
    engine::Runtime runtime;
    // The length is the expected real length, with repeated nodes adding nothing. A spacing of
    // zero is included because stepping by it would never advance along the curve.
    const struct {
        const char* name;
        std::vector<glm::vec3> points;
        float spacing;
        float length;
    } cases[] = {
        {"coincident points", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, 1.0f, 0.0f},
        {"shorter than the spacing", {{0, 0, 0}, {0, 0, 0.1f}, {0, 0, 0.2f}, {0, 0, 0.3f}}, 1.0f, 0.3f},
        {"zero-length curve inside",
         {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 3}, {0, 0, 3}, {0, 0, 3}},
         1.0f,
         3.0f},
        {"zero spacing", {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}, 0.0f, 3.0f},
    };
    for (const auto& c : cases) {
        auto* piece = engine::GameObject::Create(c.name)->AddComponent<Spline>();
        piece->SetControlPoints(c.points);
        const std::vector<OrientedPoint> samples = piece->CalculateOrientedPoints(c.spacing, false, 10.0f);
        // Even a piece of zero length must give a first and a last sample, which the exact
        // comparisons with the end nodes below rely on.
        ASSERT_GE(samples.size(), 2u) << c.name;
        for (const OrientedPoint& s : samples) {
            EXPECT_TRUE(Finite(s.Position())) << c.name;
            EXPECT_TRUE(Finite(s.Forward())) << c.name;
        }
        EXPECT_EQ(samples.front().Position(), c.points.front()) << c.name;
        EXPECT_EQ(samples.back().Position(), c.points.back()) << c.name;
        EXPECT_NEAR(piece->GetTotalDistance(true), c.length, 1e-3f) << c.name;
        // In the seven-point case t = 0.5 is the joint where the zero-length curve begins, so no
        // direction can be taken from that curve's own points.
        EXPECT_TRUE(Finite(piece->GetDirection(0.5f))) << c.name;
    }
}

// The front end redraws a piece only when its version moves; the points are the cache, in world
// space.
TEST(Spline, DrawsItsSamplesAsTrack) {
    engine::Runtime runtime;
    Spline* piece = MakeStraightPiece("piece", glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 3.0f));
    piece->transform()->SetPosition(glm::vec3(0.0f, 1.0f, 0.0f));
    std::vector<engine::PolylineDrawable::Point> drawn;
    piece->PolylinePoints(drawn);
    EXPECT_EQ(drawn.size(), 4u) << "an unsampled piece is drawn from a one-metre sampling";
    // Read after the first drawing, so the change seen next comes from GetTotalDistance(true)
    // filling the cache and not from the drawing itself.
    const auto before = piece->PolylineVersion();
    piece->GetTotalDistance(true);
    EXPECT_NE(piece->PolylineVersion(), before);
    const auto filled = piece->PolylineVersion();
    piece->GetTotalDistance(true);
    EXPECT_EQ(piece->PolylineVersion(), filled) << "reading the cache changes nothing";
    piece->PolylinePoints(drawn);
    ASSERT_EQ(drawn.size(), 4u);
    // Sample 2 lies at local z = 2 and is lifted by the piece's height of 1, showing that the
    // drawn points are in world space.
    EXPECT_EQ(drawn[2].position, glm::vec3(0.0f, 1.0f, 2.0f));
    // Emptying the cache has to move the version too, or the front end would go on showing the old
    // track.
    piece->DeleteOrientedPoints();
    EXPECT_NE(piece->PolylineVersion(), filled);
}

// Terrain probing: every sample drops onto the ground below, looking through the piece's own
// colliders, marked objects, objects on the ignore-raycast layer and trigger volumes, but not
// through an unmarked solid object.
TEST(Spline, FollowTerrainDropsSamplesOntoTheGround) {
    enum class Obstacle { None, Unmarked, Marked, IgnoreLayer, Trigger, ChildOfPiece };
    const struct {
        const char* name;
        Obstacle obstacle;
        // Expected height of the sample at z = 5, the one above the box: -1 if the box stops the
        // probe, -2 if the probe looks through it to the ground.
        float heightAtMiddle;
    } cases[] = {
        {"ground only", Obstacle::None, -2.0f},
        {"unmarked box above the ground", Obstacle::Unmarked, -1.0f},
        {"marked box", Obstacle::Marked, -2.0f},
        {"box on the ignore-raycast layer", Obstacle::IgnoreLayer, -2.0f},
        {"trigger volume", Obstacle::Trigger, -2.0f},
        {"collider under the piece itself", Obstacle::ChildOfPiece, -2.0f},
    };
    for (const auto& c : cases) {
        // A new runtime for each case keeps the ground and box of the previous case out of the
        // probes.
        engine::Runtime runtime;
        auto* ground = engine::GameObject::Create("ground");
        // The box is 1 m thick and centred at -2.5, so its top, where samples should land, is at y
        // = -2.
        ground->transform()->SetPosition(glm::vec3(0.0f, -2.5f, 0.0f));
        ground->AddComponent<engine::BoxCollider>()->size = glm::vec3(100.0f, 1.0f, 100.0f);

        Spline* piece = MakeStraightPiece("piece", glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 10.0f));
        piece->SetFollowTerrain(true);

        engine::GameObject* box = nullptr;
        if (c.obstacle != Obstacle::None) {
            box =
                engine::GameObject::Create("box", c.obstacle == Obstacle::ChildOfPiece ? piece->transform() : nullptr);
            box->transform()->SetPosition(glm::vec3(0.0f, -1.25f, 5.0f));  // top at y = -1
            auto* collider = box->AddComponent<engine::BoxCollider>();
            // Four metres long and centred on z = 5, the box spans z = 3 to 7: it lies under
            // sample 5 but not under samples 0 and 10, which must reach the ground in every case.
            collider->size = glm::vec3(4.0f, 0.5f, 4.0f);
            if (c.obstacle == Obstacle::Trigger) collider->isTrigger = true;
            if (c.obstacle == Obstacle::Marked) box->AddComponent<TerrainProbeIgnore>();
            if (c.obstacle == Obstacle::IgnoreLayer) box->layer = engine::layers::IgnoreRaycast;
        }
        // Recorded after the case has set its layer, so the check below also proves that the
        // ignore-raycast layer survives probing and is not reset to the default.
        const int layerBefore = box ? box->layer : 0;

        const std::vector<OrientedPoint> samples = piece->CalculateOrientedPoints(1.0f, true, 10.0f);
        ASSERT_EQ(samples.size(), 11u) << c.name;
        EXPECT_NEAR(samples[0].Position().y, -2.0f, 1e-3f) << c.name;
        EXPECT_NEAR(samples[5].Position().y, c.heightAtMiddle, 1e-3f) << c.name;
        EXPECT_NEAR(samples[10].Position().y, -2.0f, 1e-3f) << c.name;
        // Dropping changes the height only; the position along the track stays.
        EXPECT_NEAR(samples[10].Position().z, 10.0f, 1e-3f) << c.name;
        // Re-oriented along the dropped line with world up: the first along the piece's forward.
        EXPECT_NEAR(glm::distance(samples[0].Forward(), glm::vec3(0, 0, 1)), 0.0f, 1e-4f) << c.name;
        EXPECT_NEAR(glm::distance(samples[0].Up(), glm::vec3(0, 1, 0)), 0.0f, 1e-4f) << c.name;
        if (box) {
            EXPECT_EQ(box->layer, layerBefore) << c.name << ": layer put back";
        }
        EXPECT_EQ(piece->gameObject()->layer, 0) << c.name;
    }
}

TEST(Spline, NothingBelowLeavesTheSamplesOnTheCurve) {
    engine::Runtime runtime;
    Spline* piece = MakeStraightPiece("piece", glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 4.0f));
    piece->SetFollowTerrain(true);
    auto* far = engine::GameObject::Create("far below");
    // The top of this ground is at -99.5, while a check distance of 10 lets the probe reach about
    // 20 m. The samples therefore find nothing and must keep the curve's own height instead of
    // falling to some default.
    far->transform()->SetPosition(glm::vec3(0.0f, -100.0f, 0.0f));  // beyond twice the check distance
    far->AddComponent<engine::BoxCollider>()->size = glm::vec3(100.0f, 1.0f, 100.0f);
    for (const OrientedPoint& s : piece->CalculateOrientedPoints(1.0f, false, 10.0f)) {
        EXPECT_FLOAT_EQ(s.Position().y, 0.0f);
    }
}
