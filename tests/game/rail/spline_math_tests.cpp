/*
 * Checks cubic Bezier evaluation, the sampling of track pieces into evenly spaced oriented points,
 * and the rotation helpers used with them. A test builds a piece from control points, normals and
 * rotations, hands its Shape() to the sampler in local space (SampleLocal) or world space
 * (CalculateOrientedPoints), and compares the samples with lengths and angles worked out by hand.
 * Interior samples are compared within a tolerance, while end nodes are usually compared exactly.
 * The remaining tests cover chain parameters, normals, pose changes, follower spacing and dropping
 * samples onto terrain. The tests share constants but no mutable state, so their order does not
 * matter.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/rail/Bezier.h"
#include "game/rail/spline_math.h"
#include "tests/game/rail/rail_test_support.h"

using rail_test::AngleBetween;
using rail_test::Arc;
using rail_test::Finite;
using rail_test::Straight;
using rail_test::TestPiece;

namespace {

// The glm constructor takes w first, so this is the identity rotation.
const glm::quat kNoRotation(1.0f, 0.0f, 0.0f, 0.0f);
const float kPi = 3.14159265f;

// Keeps just z, which on a straight piece running from the origin along +Z equals the distance
// travelled. Expected sample positions can then be written as plain distances.
std::vector<float> Zs(const std::vector<OrientedPoint>& samples) {
    std::vector<float> zs;
    for (const OrientedPoint& sample : samples) zs.push_back(sample.Position().z);
    return zs;
}

// The large, fractional coordinates are deliberate test material: a weighted sum of such floats
// can round, and the exact comparison below would notice an end that is a few bits off its node.
TEST(Bezier, ClampsTheParameterAndHitsTheEndNodesExactly) {
    const glm::vec3 p0(10000.1f, 2.0f, -7000.3f), p1(10030.0f, 2.0f, -7000.0f), p2(10060.0f, 5.0f, -6990.0f),
        p3(10090.7f, 5.0f, -6970.9f);
    struct Case {
        float t;
        glm::vec3 expected;
    };
    // Values outside 0 to 1 land on the nearer end node, and NaN counts as the start, so a bad
    // parameter still gives a point on the curve.
    const Case cases[] = {
        {-1.0f, p0}, {0.0f, p0}, {1.0f, p3}, {2.5f, p3}, {std::numeric_limits<float>::quiet_NaN(), p0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bezier::GetPoint(p0, p1, p2, p3, c.t), c.expected) << "t " << c.t;
    }
    // Mid-way the Bernstein weights are 1/8, 3/8, 3/8, 1/8.
    const glm::vec3 mid =
        Bezier::GetPoint(glm::vec3(0), glm::vec3(0, 0, 8), glm::vec3(8, 0, 8), glm::vec3(8, 8, 8), 0.5f);
    // x takes 3/8 x 8 from p2 and 1/8 x 8 from p3, y takes 1/8 x 8 from p3 alone, and z takes 7/8
    // x 8 from the last three points.
    EXPECT_NEAR(mid.x, 4.0f, 1e-6f);
    EXPECT_NEAR(mid.y, 1.0f, 1e-6f);
    EXPECT_NEAR(mid.z, 7.0f, 1e-6f);
    const glm::vec3 slope =
        Bezier::GetFirstDerivative(glm::vec3(0), glm::vec3(0, 0, 8), glm::vec3(8, 0, 8), glm::vec3(8, 8, 8), 0.5f);
    // 0.75 (p1 - p0) + 1.5 (p2 - p1) + 0.75 (p3 - p2)
    EXPECT_NEAR(slope.x, 12.0f, 1e-5f);
    // Just the last leg rises, by 8, so y is 0.75 x 8 = 6. The z value comes in the same way from
    // the first leg, and x from the middle leg with 1.5 x 8 = 12.
    EXPECT_NEAR(slope.y, 6.0f, 1e-5f);
    EXPECT_NEAR(slope.z, 6.0f, 1e-5f);
}

// With a, a, b, b as control rotations the weights 1/8 + 3/8 fall on either side, so t = 0.5 gives
// the plain average. For a quarter turn that is w = 0.854 and y = 0.354, a length of about 0.924.
// Callers that need a unit quaternion have to normalise.
TEST(Bezier, PointRotationBlendsComponentsWithoutNormalising) {
    const glm::quat a = kNoRotation;
    const glm::quat b = glm::angleAxis(kPi / 2.0f, glm::vec3(0, 1, 0));
    const glm::quat mid = Bezier::GetPointRotation(a, a, b, b, 0.5f);  // half of each
    EXPECT_NEAR(mid.w, 0.5f * (1.0f + b.w), 1e-6f);
    EXPECT_NEAR(mid.y, 0.5f * b.y, 1e-6f);
    EXPECT_LT(glm::length(mid), 0.93f);  // short of unit: left to the caller
    // The parameter is clamped here too, and at the end the last control rotation comes back
    // exactly.
    EXPECT_EQ(Bezier::GetPointRotation(a, a, b, b, 3.0f), b);
}

TEST(Spline, StraightPieceOfTenAndAHalfMetresEvensOutItsLastSixGaps) {
    const TestPiece piece = Straight(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 10.5f));
    const std::vector<OrientedPoint> samples = rail::SampleLocal(piece.Shape(), 1.0f, 10.0f);
    const float g = 5.5f / 6.0f;
    const std::vector<float> expected = {0, 1, 2, 3, 4, 5, 5 + g, 5 + 2 * g, 5 + 3 * g, 5 + 4 * g, 5 + 5 * g, 10.5f};
    ASSERT_EQ(samples.size(), expected.size());
    for (std::size_t k = 0; k < samples.size(); ++k) {
        EXPECT_NEAR(samples[k].Position().z, expected[k], 1e-5f) << "sample " << k;
        EXPECT_EQ(samples[k].Position().x, 0.0f);
        // A straight piece without tilt must not pick up any turn, in the samples that were moved
        // as well as in those that kept their places.
        EXPECT_LT(AngleBetween(samples[k].Rotation(), kNoRotation), 1e-3f) << "sample " << k;
        EXPECT_NEAR(samples[k].Up().y, 1.0f, 1e-6f);
        EXPECT_NEAR(samples[k].Forward().z, 1.0f, 1e-6f);
    }
    EXPECT_EQ(samples.front().Position(), glm::vec3(0.0f));
    EXPECT_EQ(samples.back().Position(), glm::vec3(0.0f, 0.0f, 10.5f));  // bit for bit
}

// Covers how the leftover is spread when fewer than six gaps exist, and when the end lies so near
// the last sample that this sample gives way to it. In the 10.05 m case the sample at 10 is
// replaced, and the earlier ones stay on whole metres with a last gap of 1.05.
TEST(Spline, SamplingEvensOutTheLastGaps) {
    struct Case {
        float length;
        float spacing;
        std::vector<float> expected;
        const char* why;
    };
    const Case cases[] = {
        {10.05f, 1.0f, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10.05f}, "last sample within a tenth of the end: replaced"},
        {10.5f, 2.0f, {0, 1.75f, 3.5f, 5.25f, 7, 8.75f, 10.5f}, "(0.5 + 5 x 2) / 6 per gap"},
        {3.5f, 1.0f, {0, 0.875f, 1.75f, 2.625f, 3.5f}, "only three gaps before the end: four share 3.5"},
        {1.5f, 1.0f, {0, 0.75f, 1.5f}, "one gap before the end"},
        {0.5f, 1.0f, {0, 0.5f}, "shorter than a step: the two end nodes"},
        {0.05f, 1.0f, {0, 0.05f}, "end within a tenth of the first node: the first sample stays"},
        {0.0f, 1.0f, {0, 0}, "no length at all"},
    };
    for (const Case& c : cases) {
        const TestPiece piece = Straight(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, c.length));
        const std::vector<float> zs = Zs(rail::SampleLocal(piece.Shape(), c.spacing, 10.0f));
        // The count must match before the loop indexes both lists, hence an ASSERT that leaves the
        // test on a mismatch.
        ASSERT_EQ(zs.size(), c.expected.size()) << c.why;
        for (std::size_t k = 0; k < zs.size(); ++k)
            EXPECT_NEAR(zs[k], c.expected[k], 1e-5f) << c.why << ", sample " << k;
        // The end is compared exactly, since neighbouring pieces can only meet without a gap if
        // the last sample is the node itself.
        EXPECT_EQ(zs.back(), c.length) << c.why;
    }
}

// A step that is zero, negative or NaN cannot advance along the curve, and an infinite one does
// not fit into it. The result falls back to both end nodes, so callers still get a usable pair.
TEST(Spline, UnusableSpacingOrResolutionStillEndsWithTheTwoNodes) {
    const TestPiece piece = Straight(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 10.5f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float spacing : {0.0f, -1.0f, nan, inf}) {
        const std::vector<float> zs = Zs(rail::SampleLocal(piece.Shape(), spacing, 10.0f));
        EXPECT_EQ(zs, (std::vector<float>{0.0f, 10.5f})) << "spacing " << spacing;
    }
    // A resolution that is not positive walks each curve in one chord; spacing still applies.
    for (float resolution : {0.0f, -10.0f, nan}) {
        const std::vector<OrientedPoint> samples = rail::SampleLocal(piece.Shape(), 1.0f, resolution);
        // Eleven samples at 0 to 10 m plus the end node: the same count as with a resolution of
        // 10, because resolution sets how finely the curve is walked and not how far apart the
        // samples lie.
        EXPECT_EQ(samples.size(), 12u) << "resolution " << resolution;
        EXPECT_EQ(samples.back().Position().z, 10.5f);
    }
}

// A quarter circle of radius 50 is 78.54 m long, so the leftover 0.54 m joins the last five steps
// and makes six gaps of about 5.54 / 6 = 0.923 m.
TEST(Spline, CurvedPieceKeepsItsSpacingAndEndsOnItsLastNode) {
    const TestPiece piece = Arc(glm::vec3(0.0f), 50.0f, 0.0f, kPi / 2.0f);  // 78.54 m
    const std::vector<OrientedPoint> samples = rail::SampleLocal(piece.Shape(), 1.0f, 10.0f);
    ASSERT_EQ(samples.size(), 80u);  // 0 .. 78 m, then the end
    EXPECT_EQ(samples.front().Position(), piece.positions.front());
    EXPECT_EQ(samples.back().Position(), piece.positions.back());
    // Stops at sample 73 of 0 to 79. The gaps after it belong to the evened-out tail, which the
    // next loop compares with one another instead of with 1 m.
    for (std::size_t k = 1; k + 6 < samples.size(); ++k) {
        const float gap = glm::length(samples[k].Position() - samples[k - 1].Position());
        EXPECT_NEAR(gap, 1.0f, 2e-4f) << "gap " << k;  // a 1 m chord of a 50 m radius
    }
    const float lastGap = glm::length(samples.back().Position() - samples[samples.size() - 2].Position());
    for (std::size_t k = samples.size() - 6; k < samples.size(); ++k) {
        EXPECT_NEAR(glm::length(samples[k].Position() - samples[k - 1].Position()), lastGap, 1e-3f) << "gap " << k;
    }
    // Forward follows the curve and the rotation's own forward axis with it; up stays up. A sample
    // keeps the forward of the sub-step it was made at, up to one sub-step (7 cm here) beyond it,
    // and the cubic only approximates the circle: 4e-3 rad covers both. The evened-out samples
    // have moved further from where they were made.
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const OrientedPoint& sample = samples[k];
        // Leaves out samples 74 to 78, which the evening-out moved, but includes the end node. The
        // circle is centred on the origin, so a sample's position is also its radius, and a
        // forward along the track must be perpendicular to it.
        if (k + 6 < samples.size() || k + 1 == samples.size()) {
            EXPECT_NEAR(glm::dot(sample.Forward(), glm::normalize(sample.Position())), 0.0f, 4e-3f) << k;
        }
        // Forward is stored separately from the rotation, so the two could drift apart. Both have
        // to describe the same direction.
        EXPECT_NEAR(glm::dot(sample.Rotation() * glm::vec3(0, 0, 1), sample.Forward()), 1.0f, 1e-5f);
        EXPECT_NEAR(sample.Up().y, 1.0f, 1e-5f);
    }
    const float real = rail::RealLength(samples);
    EXPECT_NEAR(real, 50.0f * kPi / 2.0f, 0.05f);
    EXPECT_LT(rail::CoarseLength(piece.Shape()), real);  // ten chords cut the bend
    // On a straight piece the chords lie on the track itself, so the coarse estimate loses
    // nothing.
    EXPECT_NEAR(rail::CoarseLength(Straight(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 10.5f)).Shape()), 10.5f, 1e-5f);
}

TEST(Spline, FarFromTheOriginSamplesAsPreciselyAsAtIt) {
    const glm::vec3 far(10000.0f, 120.0f, -10000.0f);
    // Moving the arc out rounds its coordinates. The piece at the origin is therefore derived from
    // the shifted one, not from the original arc, so both have the same shape and a difference in
    // the samples comes from the sampling.
    TestPiece farPiece = Arc(glm::vec3(0.0f), 150.0f, 0.3f, 2.0f);  // two curves, 300 m
    for (glm::vec3& p : farPiece.positions) p += far;
    // The same shape at the origin, exactly: these subtractions do not round.
    TestPiece near = farPiece;
    for (glm::vec3& p : near.positions) p -= far;
    const std::vector<OrientedPoint> a = rail::SampleLocal(near.Shape(), 1.0f, 10.0f);
    const std::vector<OrientedPoint> b = rail::SampleLocal(farPiece.Shape(), 1.0f, 10.0f);
    ASSERT_EQ(a.size(), b.size());
    // Sample positions at 14 km are only representable to about a millimetre; within that they
    // agree, and so do the rotations.
    for (std::size_t k = 0; k < a.size(); ++k) {
        // Evaluated left to right: far is removed first, while both values are of similar size, so
        // the subtraction adds no rounding of its own. Adding far to a[k] instead would round to
        // the coarse grid once more.
        const glm::vec3 difference = b[k].Position() - far - a[k].Position();
        EXPECT_LT(glm::length(difference), 1.5e-3f) << "sample " << k;
        EXPECT_LT(AngleBetween(a[k].Rotation(), b[k].Rotation()), 1e-5f) << "sample " << k;
    }
    EXPECT_EQ(b.back().Position(), farPiece.positions.back());
    EXPECT_NEAR(rail::CoarseLength(farPiece.Shape()), rail::CoarseLength(near.Shape()), 1e-3f);
}

// Feeds in shapes where a tangent, a normal or a blended rotation vanishes. Normalising such a
// zero vector would give NaN, which would then spread into positions and rotations.
TEST(Spline, DegenerateCurvesGiveFiniteSamples) {
    const glm::vec3 p(3.0f, 1.0f, 2.0f);
    TestPiece chain = Straight(glm::vec3(0.0f), glm::vec3(10.0f, 0.0f, 0.0f));
    chain.Append(glm::vec3(10.0f, 0.0f, 0.0f), glm::vec3(10.0f, 0.0f, 0.0f),
                 glm::vec3(10.0f, 0.0f, 0.0f));  // no length
    // With each handle on its node, the derivative 3 (p1 - p0) is zero at the start and 3 (p3 -
    // p2) is zero at the end. A direction cannot be read from the derivative at the nodes
    // themselves.
    chain.Append(glm::vec3(10.0f, 0.0f, 0.0f), glm::vec3(20.0f, 0.0f, 0.0f),
                 glm::vec3(20.0f, 0.0f, 0.0f));  // handles on nodes
    TestPiece zero_normals = Straight(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 5.0f));
    zero_normals.normals.assign(2, glm::vec3(0.0f));
    TestPiece vertical = Straight(glm::vec3(0.0f), glm::vec3(0.0f, 5.0f, 0.0f));  // forward along the normal
    TestPiece opposite = Straight(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 5.0f));
    // Blending these component by component cancels half-way: half of q plus half of -q is zero,
    // which has no direction to normalise. The signs have to be brought into line before the
    // blend.
    opposite.rotations = {kNoRotation, kNoRotation, -kNoRotation, -kNoRotation};  // same rotation, other sign
    struct Case {
        const char* what;
        TestPiece piece;
        std::size_t expectedCount;
    };
    // The counts follow from the length at 1 m spacing: 10 + 0 + 10 m gives 21 samples, 5 m gives
    // 6, and a piece without length still gives its two end nodes.
    const Case cases[] = {
        {"all control points on one spot", Straight(p, p), 2},
        {"a zero-length curve between two straights, handles on the nodes", chain, 21},
        {"zero normals", zero_normals, 6},
        {"track running along its own normal", vertical, 6},
        {"control rotations of opposite sign", opposite, 6},
    };
    for (const Case& c : cases) {
        const std::vector<OrientedPoint> samples = rail::CalculateOrientedPoints(c.piece.Shape(), 1.0f, 10.0f);
        EXPECT_EQ(samples.size(), c.expectedCount) << c.what;
        for (const OrientedPoint& sample : samples) {
            EXPECT_TRUE(Finite(sample.Position()) && Finite(sample.Rotation()) && Finite(sample.Up()) &&
                        Finite(sample.Forward()))
                << c.what;
            // Bezier::GetPointRotation leaves its result short of unit length, so this confirms
            // that normalising has happened by the time a sample is handed out.
            EXPECT_NEAR(glm::length(sample.Rotation()), 1.0f, 1e-5f) << c.what;
        }
        // The middle of the curve is where rotations of opposite sign would cancel completely, so
        // that is the parameter to probe.
        EXPECT_TRUE(Finite(rail::GetOrientedPoint(c.piece.Shape(), 0.5f).Rotation())) << c.what;
        EXPECT_TRUE(std::isfinite(rail::CoarseLength(c.piece.Shape()))) << c.what;
    }
    // The opposite-sign rotations are one rotation: no turn anywhere along the piece.
    for (const OrientedPoint& sample : rail::SampleLocal(opposite.Shape(), 1.0f, 10.0f)) {
        EXPECT_LT(AngleBetween(sample.Rotation(), kNoRotation), 1e-3f);
    }
    EXPECT_TRUE(rail::SampleLocal(TestPiece{}.Shape(), 1.0f, 10.0f).empty());  // no curve at all
}

// The control rotations add a roll of 0.2 rad on top of the direction that the curve gives. The
// first two points carry none and the last two the full roll, so the ends match their nodes and
// the tilt grows in between.
TEST(Spline, ControlRotationsTiltTheSamples) {
    TestPiece banked = Straight(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 9.0f));
    const glm::quat roll = glm::angleAxis(0.2f, glm::vec3(0, 0, 1));
    banked.rotations = {kNoRotation, kNoRotation, roll, roll};
    const std::vector<OrientedPoint> samples = rail::SampleLocal(banked.Shape(), 1.0f, 10.0f);
    ASSERT_EQ(samples.size(), 10u);
    EXPECT_LT(AngleBetween(samples.front().Rotation(), kNoRotation), 1e-4f);
    EXPECT_LT(AngleBetween(samples.back().Rotation(), roll), 1e-4f);
    // Half-way the blend is symmetric: half the roll.
    const OrientedPoint mid = rail::GetOrientedPoint(banked.Shape(), 0.5f);
    EXPECT_LT(AngleBetween(mid.Rotation(), glm::angleAxis(0.1f, glm::vec3(0, 0, 1))), 1e-4f);
    // Rolling +Y by 0.1 rad about +Z tips it towards -X: up becomes (-sin 0.1, cos 0.1, 0), so x
    // is about -0.0998.
    EXPECT_NEAR(mid.Up().x, -std::sin(0.1f), 1e-4f);
    // The roll turns about the direction of travel, so it must leave forward untouched.
    for (const OrientedPoint& sample : samples) EXPECT_NEAR(sample.Forward().z, 1.0f, 1e-6f);
}

// The matrix scales by 2, turns +Z to +X and then moves by 5, so local distance k ends up at world
// x = 5 + 2k. The 1 m spacing is applied before the scale, which puts neighbouring samples 2 m
// apart in the world.
TEST(Spline, SamplesAreMadeInLocalSpaceAndCarriedToTheWorld) {
    TestPiece piece = Straight(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 10.0f));
    const glm::quat turn = glm::angleAxis(kPi / 2.0f, glm::vec3(0, 1, 0));  // local +Z to world +X
    const glm::mat4 matrix = glm::translate(glm::mat4(1.0f), glm::vec3(5.0f, 0.0f, 0.0f)) * glm::mat4_cast(turn) *
                             glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
    // The rotation is handed over beside the matrix, whose axes also carry the scale of 2.
    piece.frame = rail::PieceFrame::FromMatrix(matrix, turn);
    const std::vector<OrientedPoint> samples = rail::CalculateOrientedPoints(piece.Shape(), 1.0f, 10.0f);
    ASSERT_EQ(samples.size(), 11u);  // spacing counts in local units
    for (std::size_t k = 0; k < samples.size(); ++k) {
        EXPECT_NEAR(samples[k].Position().x, 5.0f + 2.0f * static_cast<float>(k), 1e-4f);
        EXPECT_NEAR(samples[k].Position().z, 0.0f, 1e-4f);
        EXPECT_NEAR(samples[k].Forward().x, 1.0f, 1e-6f);
        EXPECT_LT(AngleBetween(samples[k].Rotation(), turn), 1e-3f);
    }
    EXPECT_NEAR(rail::GetPoint(piece.Shape(), 1.0f).x, 25.0f, 1e-4f);
    EXPECT_NEAR(rail::GetVelocity(piece.Shape(), 0.5f).x, 20.0f, 1e-4f);  // scale applies, translation not
    EXPECT_NEAR(rail::GetDirection(piece.Shape(), 0.5f).x, 1.0f, 1e-6f);
    // Coarse length is measured in world units, 2 x 10 = 20, unlike the spacing, which counts in
    // local ones. Mixing the two on a scaled piece gives a wrong sample count.
    EXPECT_NEAR(rail::CoarseLength(piece.Shape()), 20.0f, 1e-4f);
}

// The chain parameter is multiplied by the number of curves: the whole part picks the curve and
// the fraction is the position on it. Here 0.75 x 2 = 1.5 means half-way along the second curve, z
// = 13.5. Neighbouring curves share a node, so the second one starts at control point 3.
TEST(Spline, ChainParameterPicksTheCurve) {
    TestPiece piece = Straight(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 9.0f));
    piece.Append(glm::vec3(0, 0, 12), glm::vec3(0, 0, 15), glm::vec3(0, 0, 18));
    const int count = piece.Shape().ControlPointCount();
    struct Case {
        float t;
        int firstPoint;
        float z;
    };
    // At 1 and beyond, the product reaches 2, yet the index stays at 3. A start at 6 would leave
    // just the end node, with no further points to form a curve.
    const Case cases[] = {
        {-1.0f, 0, 0.0f}, {0.0f, 0, 0.0f},   {0.25f, 0, 4.5f}, {0.49f, 0, 8.82f},
        {0.5f, 3, 9.0f},  {0.75f, 3, 13.5f}, {1.0f, 3, 18.0f}, {7.0f, 3, 18.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rail::GetCurveStartingPointIndex(c.t, count), c.firstPoint) << "t " << c.t;
        EXPECT_NEAR(rail::GetPoint(piece.Shape(), c.t).z, c.z, 1e-4f) << "t " << c.t;
    }
    EXPECT_EQ(rail::GetCurveStartingPointIndex(std::numeric_limits<float>::quiet_NaN(), count), 0);
    EXPECT_EQ(rail::GetCurveStartingPointIndex(5, 11, count), 3);  // sample 5 of 11 is t = 0.5
    // Sample 4 of 11 is t = 4 / 10, which gives 0.8 on the first curve.
    EXPECT_EQ(rail::GetCurveStartingPointIndex(4, 11, count), 0);
    EXPECT_EQ(rail::CurveCount(0), 0);
    // The first curve needs four points and a further one adds three, so seven points make (7 - 1)
    // / 3 = 2 curves.
    EXPECT_EQ(rail::CurveCount(7), 2);
    // A piece without length has no direction, and the answer is a zero vector rather than NaN.
    // Callers have to expect it.
    EXPECT_EQ(rail::GetDirection(Straight(glm::vec3(1.0f), glm::vec3(1.0f)).Shape(), 0.5f), glm::vec3(0.0f));
}

TEST(Spline, NormalsBlendByTheChainParameter) {
    TestPiece piece = Straight(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 9.0f));
    piece.Append(glm::vec3(0, 0, 12), glm::vec3(0, 0, 15), glm::vec3(0, 0, 18));
    piece.normals = {glm::vec3(0, 1, 0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)};
    // Each curve's two node normals, weighted by t over the whole chain: at 0.25 the first curve
    // is a quarter towards node 1, at 0.75 the second is three quarters towards node 2.
    struct Case {
        float t;
        glm::vec3 unnormalised;
    };
    // At 0.5 the second curve is already picked and weighted half-way between nodes 1 and 2.
    // GetNormal therefore returns a mix on node 1, not that node's own (1, 0, 0).
    for (const Case& c : {Case{0.0f, {0, 1, 0}}, Case{0.25f, {0.25f, 0.75f, 0}}, Case{0.75f, {0.25f, 0.75f, 0}},
                          Case{1.0f, {0, 1, 0}}, Case{-2.0f, {0, 1, 0}}, Case{0.5f, {0.5f, 0.5f, 0}}}) {
        const glm::vec3 normal = rail::GetNormal(piece.Shape(), c.t);
        const glm::vec3 expected = glm::normalize(c.unnormalised);
        EXPECT_LT(glm::length(normal - expected), 1e-5f) << "t " << c.t;
    }
    // The sampler still blends curve by curve: its point on node 1 carries node 1's normal.
    const std::vector<OrientedPoint> samples = rail::SampleLocal(piece.Shape(), 1.0f, 10.0f);
    // Sample distances are accumulated in floats, so the sample on the node is searched for with a
    // tolerance instead of by exact z.
    const auto onNode = std::find_if(samples.begin(), samples.end(),
                                     [](const OrientedPoint& p) { return std::abs(p.Position().z - 9.0f) < 1e-3f; });
    ASSERT_NE(onNode, samples.end());
    EXPECT_NEAR(onNode->Up().x, 1.0f, 1e-4f);
    // A handle takes the normal of the node it belongs to: point 2 lies before node 1 and uses
    // that one, point 1 lies after node 0 and uses that.
    EXPECT_EQ(piece.Shape().ControlPointNormal(2), glm::vec3(1, 0, 0));  // handle before node 1
    EXPECT_EQ(piece.Shape().ControlPointNormal(1), glm::vec3(0, 1, 0));
}

// One curve has four control points and two nodes. Rotations are stored per control point, while
// modes and normals are stored per node, which explains the sizes 4, 2 and 2.
TEST(Spline, DefaultChainAndNormalRepair) {
    const rail::DefaultChain chain = rail::MakeDefaultChain();
    EXPECT_EQ(chain.positions, (std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 5}, {0, 0, 10}, {0, 0, 15}}));
    EXPECT_EQ(chain.rotations, std::vector<glm::quat>(4, kNoRotation));
    EXPECT_EQ(chain.modes, std::vector<BezierHandlesAlignment>(2, BezierHandlesAlignment::Aligned));
    EXPECT_EQ(chain.normals, std::vector<glm::vec3>(2, glm::vec3(0, 1, 0)));
    EXPECT_FALSE(chain.loop);

    struct Case {
        std::size_t normals, modes;
        bool rebuild;
    };
    // Normals must match the modes in number, as there is one of either per node. Two empty lists
    // also match, yet still call for a rebuild.
    for (const Case& c : {Case{0, 0, true}, Case{0, 2, true}, Case{1, 2, true}, Case{3, 2, true}, Case{2, 2, false}}) {
        EXPECT_EQ(rail::NormalsNeedRebuild(c.normals, c.modes), c.rebuild) << c.normals << " for " << c.modes;
    }
    EXPECT_EQ(rail::RebuildNormals(3), std::vector<glm::vec3>(3, glm::vec3(0, 1, 0)));
}

// A move counts from about 1e-5 m: 5e-6 squared is 2.5e-11 and stays below the limit, while 2e-5
// squared is 4e-10 and exceeds it. This keeps rounding noise from passing as a change.
TEST(Spline, PoseChangeNeedsARealMove) {
    const glm::vec3 p(1.0f, 0.0f, 1.0f);
    struct Case {
        glm::vec3 position;
        glm::quat rotation;
        bool changed;
        const char* what;
    };
    const Case cases[] = {
        {p, kNoRotation, false, "unchanged"},
        {p + glm::vec3(5e-6f, 0, 0), kNoRotation, false, "squared distance below 1e-10"},
        {p + glm::vec3(2e-5f, 0, 0), kNoRotation, true, "moved"},
        {p, -kNoRotation, false, "same rotation, other sign"},
        {p, glm::angleAxis(0.01f, glm::vec3(0, 1, 0)), true, "turned"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rail::PoseChanged(p, kNoRotation, c.position, c.rotation), c.changed) << c.what;
}

// The length is divided by its whole number of metres, so the steps end exactly on the end node
// and are not shorter than 1 m once the piece is that long. 12.5 m gives 12 steps of 1.042 m, and
// 1.5 m gives one step, not two of 0.75. Zero, negative and non-finite lengths fall back to 1.
TEST(Spline, FollowerSpacingFitsWholeSteps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float length, spacing;
    };
    for (const Case& c :
         {Case{40.0f, 1.0f}, Case{12.5f, 12.5f / 12.0f}, Case{1.5f, 1.5f}, Case{0.5f, 0.5f}, Case{0.0f, 1.0f},
          Case{-3.0f, 1.0f}, Case{nan, 1.0f}, Case{std::numeric_limits<float>::infinity(), 1.0f}}) {
        EXPECT_EQ(rail::FollowerSpacing(c.length), c.spacing) << "length " << c.length;
    }
    // A piece shorter than a unit is followed as one step from node to node.
    const TestPiece shortPiece = Arc(glm::vec3(0.0f), 0.4f, 0.0f, 2.0f);  // 0.8 m of arc, 0.67 m of chord
    // At 1 m spacing no step fits, so the samples are the two nodes and the measured length is the
    // chord. Using that as the spacing on the longer arc can leave room for a sample in between,
    // which is why the count below is a minimum.
    const float real = rail::RealLength(rail::CalculateOrientedPoints(shortPiece.Shape(), 1.0f, 10.0f));
    const std::vector<OrientedPoint> samples =
        rail::CalculateOrientedPoints(shortPiece.Shape(), rail::FollowerSpacing(real), 10.0f);
    ASSERT_GE(samples.size(), 2u);
    EXPECT_EQ(samples.front().Position(), shortPiece.positions.front());
    EXPECT_EQ(samples.back().Position(), shortPiece.positions.back());
}

TEST(Spline, TerrainDropFollowsTheGround) {
    const TestPiece piece = Straight(glm::vec3(0.0f, 10.0f, 0.0f), glm::vec3(0.0f, 10.0f, 4.0f));
    std::vector<OrientedPoint> samples = rail::CalculateOrientedPoints(piece.Shape(), 1.0f, 10.0f);
    ASSERT_EQ(samples.size(), 5u);
    std::vector<glm::vec3> origins;
    // Ground at height z / 2, except a hole at z = 3.
    auto probe = [&](const glm::vec3& origin, float maxDistance) -> std::optional<glm::vec3> {
        origins.push_back(origin);
        // The probe starts 20 above the sample and reaches 40, so it finds ground up to 20 below
        // the sample as well.
        EXPECT_EQ(maxDistance, 40.0f);
        if (std::abs(origin.z - 3.0f) < 1e-3f) return std::nullopt;
        return glm::vec3(origin.x, origin.z * 0.5f, origin.z);
    };
    rail::DropOntoTerrain(samples, glm::vec3(0, 0, 1), 20.0f, probe);
    ASSERT_EQ(origins.size(), 5u);
    // The sample lies at height 10 and the probe height is 20, so the search starts at 30.
    EXPECT_EQ(origins[0], glm::vec3(0.0f, 30.0f, 0.0f));
    EXPECT_EQ(samples[0].Position(), glm::vec3(0.0f));
    EXPECT_NEAR(samples[0].Forward().z, 1.0f, 1e-6f);  // the first looks along the piece's forward axis
    EXPECT_NEAR(samples[1].Position().y, 0.5f, 1e-6f);
    const glm::vec3 slope = glm::normalize(glm::vec3(0.0f, 0.5f, 1.0f));
    // From the second sample on, forward runs from the previous sample's final position to the
    // sample's own, here from (0, 0, 0) to (0, 0.5, 1). The samples must therefore be dropped in
    // order.
    EXPECT_NEAR(glm::dot(samples[1].Forward(), slope), 1.0f, 1e-6f);
    EXPECT_NEAR(glm::dot(samples[1].Rotation() * glm::vec3(0, 0, 1), slope), 1.0f, 1e-5f);
    EXPECT_EQ(samples[3].Position(), glm::vec3(0.0f, 10.0f, 3.0f));  // nothing below: left as it was
    // The next one looks from where the undropped sample stayed.
    EXPECT_NEAR(glm::dot(samples[4].Forward(), glm::normalize(glm::vec3(0.0f, -8.0f, 1.0f))), 1.0f, 1e-5f);
}

// Forward must be met exactly, whereas up just settles the roll around it. The inputs include a
// forward that is not of unit length, an up that is parallel to forward and an up of zero.
TEST(Rotations, LookRotationPointsForwardWithUpAsHint) {
    struct Case {
        glm::vec3 forward, up;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0, 1}, {0, 1, 0}, "straight ahead"},
        {{1, 0, 0}, {0, 1, 0}, "to the right"},
        {{0.3f, -0.2f, -0.9f}, {0, 1, 0}, "down and back"},
        {{0, 0, 2}, {0.3f, 1, 0}, "leaning up"},
        {{0, 1, 0}, {0, 1, 0}, "along up"},
        {{0, 0, -1}, {0, 0, -1}, "straight back along up"},
        {{0, 0, 1}, {0, 0, 0}, "no up"},
    };
    for (const Case& c : cases) {
        const glm::quat q = rail::LookRotation(c.forward, c.up);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f) << c.what;
        EXPECT_LT(glm::length(q * glm::vec3(0, 0, 1) - glm::normalize(c.forward)), 1e-5f) << c.what;
        const glm::vec3 right = glm::cross(c.up, c.forward);
        // When up is zero or parallel to forward, the cross product vanishes and no particular
        // roll can be demanded. Those cases are held to unit length and the right forward alone.
        if (glm::length(right) > 1e-3f) {
            // Up need not be perpendicular to forward, so the rotated up axis can differ from it.
            // It has to lean to the same side.
            EXPECT_GT(glm::dot(q * glm::vec3(0, 1, 0), c.up), 0.0f) << c.what;
            EXPECT_NEAR(glm::dot(q * glm::vec3(1, 0, 0), glm::normalize(right)), 1.0f, 1e-5f) << c.what;
            // Agrees with the construction the runtime's LookAt uses where that one is defined.
            EXPECT_LT(AngleBetween(q, glm::quatLookAtLH(glm::normalize(c.forward), c.up)), 1e-3f) << c.what;
        }
    }
    EXPECT_EQ(rail::LookRotation(glm::vec3(0.0f), glm::vec3(0, 1, 0)), kNoRotation);
}

TEST(Rotations, SlerpStaysTrueForLargeAnglesAndCheapForSmallOnes) {
    // Reference: double-precision slerp about one axis, so the expected angle is exact.
    const glm::vec3 axis = glm::normalize(glm::vec3(0.2f, 1.0f, -0.4f));
    const glm::quat base = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 0.5f, 0)));
    // Stops short of 180 degrees, where both ways round are equally long and the expected result
    // would be ambiguous.
    for (float degrees : {0.0f, 0.01f, 0.5f, 1.5f, 1.7f, 10.0f, 90.0f, 170.0f, 179.9f}) {
        const float angle = degrees * kPi / 180.0f;
        const glm::quat a = base;
        const glm::quat b = glm::angleAxis(angle, axis) * base;
        for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.9f, 1.0f}) {
            const glm::quat blend = rail::Slerp(a, b, t);
            EXPECT_NEAR(glm::length(blend), 1.0f, 1e-6f) << degrees << " deg, t " << t;
            // b is base turned by the full angle about axis, so the blend at t must be base turned
            // by t times that angle: 90 degrees at t = 0.25 gives 22.5.
            const glm::quat expected = glm::angleAxis(angle * t, axis) * base;
            EXPECT_LT(AngleBetween(blend, expected), 2e-6f + angle * 1e-6f) << degrees << " deg, t " << t;
        }
        // The other sign of the end rotation is the same rotation: the same, short, way round.
        EXPECT_LT(AngleBetween(rail::Slerp(a, -b, 0.5f), glm::angleAxis(angle * 0.5f, axis) * base), 1e-5f);
        // The blend is clamped.
        EXPECT_LT(AngleBetween(rail::Slerp(a, b, 1.7f), b), 1e-6f);
        EXPECT_LT(AngleBetween(rail::Slerp(a, b, -0.3f), a), 1e-6f);
    }
}

}  // namespace
