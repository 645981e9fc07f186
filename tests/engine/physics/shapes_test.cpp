/*
 * Checks overlap, bounding-box and ray-cast functions for oriented boxes and spheres. Hand-built
 * tables fix the edge cases, above all that touching counts as overlap and that a ray starting
 * inside a shape reports no hit; small builders supply the boxes for them. Box against box is also
 * compared on random pairs with a second method, which clips the edges of one box against the
 * slabs of the other and shares no code with the function under test. Overlap rows for boxes run
 * in both argument orders, since the answer must not depend on which shape comes first.
 */
#include "engine/physics/shapes.h"

#include <array>
#include <cmath>
#include <random>

#include <gtest/gtest.h>
#include <glm/gtc/constants.hpp>

namespace engine::physics {
namespace {

// A positive angle turns +Z toward +X, so Yaw(90) takes local +Z to world +X and local +X to world
// -Z.
glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }
glm::quat Roll(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)); }

// `half` is measured from the centre to a face, so the default cube is 2 m wide and two of them
// touch when their centres are 2 m apart. The quaternion lists w first, which makes the default
// rotation the identity.
OrientedBox Cube(glm::vec3 center, float half = 1.0f, glm::quat rotation = {1, 0, 0, 0}) {
    return {center, glm::vec3(half), rotation};
}

// A 12 m car on a curve, its centre `arc` metres along a track of the given radius and its long
// axis along the track.
OrientedBox CarOnCurve(float arc, float radius = 50.0f) {
    // Arc length over radius gives the angle in radians: 12.3 m along a 50 m curve is 0.246 rad,
    // about 14 degrees.
    const float theta = arc / radius;
    // The track circles the origin in the XZ plane, and at theta 0 the car stands at +Z heading
    // for +X. The long axis is local Z, so the extra quarter turn is what lays it along the
    // tangent (cos theta, 0, -sin theta) instead of along the radius.
    return {{radius * std::sin(theta), 0.0f, radius * std::cos(theta)},
            {1.5f, 2.0f, 6.0f},
            glm::angleAxis(theta + glm::half_pi<float>(), glm::vec3(0, 1, 0))};
}

TEST(BoxOverlap, Table) {
    // The right-hand factor acts first: the cube is tipped 45 degrees about X, then turned 45
    // degrees about Y. That presents an edge, not a face, to its neighbour.
    const glm::quat tilted = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)) *
                             glm::angleAxis(glm::radians(45.0f), glm::vec3(1, 0, 0));
    struct Case {
        const char* what;
        OrientedBox a, b;
        bool overlaps;
    };
    // For the diamond rows, measure along the XZ diagonal: the plain cube's corner reaches 1.414
    // and the turned cube's face stands 1 before its centre, 2.414 together. A centre at (2, 0, 2)
    // is 2.828 away and clear; one at (1.65, 0, 1.65) is 2.333 away and cuts in.
    const Case cases[] = {
        {"faces touching", Cube({0, 0, 0}), Cube({2, 0, 0}), true},
        {"faces a millimetre apart", Cube({0, 0, 0}), Cube({2.001f, 0, 0}), false},
        {"one inside the other", Cube({0, 0, 0}, 3.0f), Cube({0.5f, 0.5f, 0}, 0.5f), true},
        {"same centre", Cube({4, 5, 6}), Cube({4, 5, 6}), true},
        // Both turned alike: every edge of one is parallel to three edges of the other, so all
        // nine cross-product axes degenerate.
        {"parallel, touching", Cube({0, 0, 0}, 1, Yaw(30)), Cube(Yaw(30) * glm::vec3(2, 0, 0), 1, Yaw(30)), true},
        {"parallel, apart", Cube({0, 0, 0}, 1, Yaw(30)), Cube(Yaw(30) * glm::vec3(2.01f, 0, 0), 1, Yaw(30)), false},
        {"parallel, sliding past", Cube({0, 0, 0}, 1, Yaw(30)), Cube(Yaw(30) * glm::vec3(1.9f, 1.9f, 0), 1, Yaw(30)),
         true},
        // The bounding boxes overlap, the turned box's face keeps them apart.
        {"diamond off a corner", Cube({0, 0, 0}), Cube({2.0f, 0, 2.0f}, 1, Yaw(45)), false},
        {"diamond into a corner", Cube({0, 0, 0}), Cube({1.65f, 0, 1.65f}, 1, Yaw(45)), true},
        // Only an edge-edge axis separates these: every face axis shows overlap.
        {"crossed edges apart", Cube({0, 0, 0}), Cube({2.1f, 0, 2.1f}, 1, tilted), false},
        {"crossed edges touching", Cube({0, 0, 0}), Cube({1.95f, 0, 1.95f}, 1, tilted), true},
        // On a 50 m curve the inner corners of two 12 m cars close in: 0.3 m apart at the centre
        // line they still touch (by about 8 mm), 0.5 m apart they are clear.
        {"cars on a curve, 0.3 m gap", CarOnCurve(0), CarOnCurve(12.3f), true},
        {"cars on a curve, 0.5 m gap", CarOnCurve(0), CarOnCurve(12.5f), false},
        {"cars on a curve, overlapping", CarOnCurve(0), CarOnCurve(11.0f), true},
        // Turned by 23 degrees, cars side by side on tracks 4 m apart have overlapping bounding
        // boxes and a metre between them.
        {"cars on parallel curved tracks", CarOnCurve(20.0f), CarOnCurve(0.4f * 54.0f, 54.0f), false},
        {"cars on curved tracks too close", CarOnCurve(20.0f), CarOnCurve(0.4f * 52.9f, 52.9f), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Overlaps(c.a, c.b), c.overlaps) << c.what;
        EXPECT_EQ(Overlaps(c.b, c.a), c.overlaps) << c.what << " (swapped)";
    }
    // Both cars sit at 0.4 rad, so their centres are 54 - 50 = 4 m apart along one radius. Half
    // widths of 1.5 m each leave the metre between them, which the axis-aligned bounds of the
    // turned boxes cover.
    EXPECT_TRUE(WorldAabb(CarOnCurve(20.0f)).Overlaps(WorldAabb(CarOnCurve(0.4f * 54.0f, 54.0f))))
        << "the parallel case must be one the bounding boxes cannot decide";
}

TEST(BoxSphereOverlap, Table) {
    struct Case {
        const char* what;
        OrientedBox box;
        Sphere sphere;
        bool overlaps;
    };
    // A cube turned by 45 degrees has its corner at 1.414 on the X axis. A sphere centred at 1.6
    // is 0.186 away, so radius 0.1 misses and 0.2 reaches. The negative radius is taken as 0.6,
    // more than the 0.5 gap to the face.
    const Case cases[] = {
        {"touching a face", Cube({0, 0, 0}), {{1.5f, 0, 0}, 0.5f}, true},
        {"just off a face", Cube({0, 0, 0}), {{1.5f, 0, 0}, 0.49f}, false},
        {"inside", Cube({0, 0, 0}), {{0.2f, 0.1f, 0}, 0.1f}, true},
        {"larger than the box", Cube({0, 0, 0}), {{0, 0, 0}, 10.0f}, true},
        // Beyond every face plane yet inside the bounding box of both: only the distance to the
        // corner (0.866) decides.
        {"in the corner's gap", Cube({0, 0, 0}), {{1.5f, 1.5f, 1.5f}, 0.8f}, false},
        {"reaching the corner", Cube({0, 0, 0}), {{1.5f, 1.5f, 1.5f}, 0.9f}, true},
        {"turned box, inside the diamond", Cube({0, 0, 0}, 1, Yaw(45)), {{1.2f, 0, 0}, 0.1f}, true},
        {"turned box, off its corner", Cube({0, 0, 0}, 1, Yaw(45)), {{1.6f, 0, 0}, 0.1f}, false},
        {"turned box, reaching its corner", Cube({0, 0, 0}, 1, Yaw(45)), {{1.6f, 0, 0}, 0.2f}, true},
        {"negative radius reads as its size", Cube({0, 0, 0}), {{1.5f, 0, 0}, -0.6f}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Overlaps(c.box, c.sphere), c.overlaps) << c.what;
        EXPECT_EQ(Overlaps(c.sphere, c.box), c.overlaps) << c.what << " (swapped)";
        // The same pair wrapped in Shape must give the same answer as the direct overload, so the
        // dispatch on the held type is covered by these rows too.
        EXPECT_EQ(Overlaps(Shape{c.box}, Shape{c.sphere}), c.overlaps) << c.what << " (variant)";
    }
}

TEST(SphereOverlap, TouchingCountsApartDoesNot) {
    EXPECT_TRUE(Overlaps(Sphere{{0, 0, 0}, 1}, Sphere{{3, 0, 0}, 2}));
    EXPECT_FALSE(Overlaps(Sphere{{0, 0, 0}, 1}, Sphere{{3.01f, 0, 0}, 2}));
    // The small sphere lies wholly inside the large one. Their surfaces never meet, but the
    // centres are 1.73 apart against a radius sum of 5.1, so it counts as overlap.
    EXPECT_TRUE(Overlaps(Sphere{{0, 0, 0}, 5}, Sphere{{1, 1, 1}, 0.1f}));
}

TEST(WorldAabb, FollowsRotationAndIgnoresQuaternionScale) {
    // A quarter turn about Y swaps the X and Z half extents: (1, 2, 3) becomes (3, 2, 1) in world
    // axes, hence x from 1 - 3 and z up to 3 + 1.
    const OrientedBox box{{1, 2, 3}, {1, 2, 3}, Yaw(90)};
    const Aabb a = WorldAabb(box);
    EXPECT_NEAR(a.min.x, 1 - 3, 1e-5f);
    EXPECT_NEAR(a.max.z, 3 + 1, 1e-5f);
    EXPECT_NEAR(a.max.y, 2 + 2, 1e-5f);

    OrientedBox scaled = box;
    scaled.rotation = box.rotation * 3.0f;  // not unit length
    const Aabb b = WorldAabb(scaled);
    EXPECT_NEAR(b.min.x, a.min.x, 1e-5f);
    EXPECT_NEAR(b.max.z, a.max.z, 1e-5f);

    // Each world half extent sums the projections of the box's own ones: 1 * cos 45 + 2 * sin 45 =
    // 3 / sqrt(2), about 2.12, on both X and Y. Z is the axis of the turn and keeps 0.5.
    const Aabb rolled = WorldAabb(OrientedBox{{0, 0, 0}, {1, 2, 0.5f}, Roll(45)});
    EXPECT_NEAR(rolled.max.x, 3.0f / std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(rolled.max.y, 3.0f / std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(rolled.max.z, 0.5f, 1e-5f);

    // Negative half extents count by their size. Without that, min and max would change places on
    // X and Z.
    const Aabb mirrored = WorldAabb(OrientedBox{{0, 0, 0}, {-1, 2, -3}, {1, 0, 0, 0}});
    EXPECT_EQ(mirrored.max, glm::vec3(1, 2, 3));
}

// An independent reference for two boxes: convex solids meet exactly when an edge of one runs
// through the other (a contained box has its edges inside). Worked in double precision.
struct RefBox {
    glm::dvec3 c;
    // World directions of the box's local X, Y and Z, of unit length so that a dot product with
    // them is a distance.
    glm::dvec3 axis[3];
    glm::dvec3 h;
};

// The columns of the rotation matrix are the box's axes. Normalising the quaternion and taking the
// size of the half extents gives the reference the same reading of odd input that the WorldAabb
// test expects.
RefBox ToRef(const OrientedBox& b) {
    const glm::dmat3 m = glm::mat3_cast(glm::normalize(b.rotation));
    return {glm::dvec3(b.center), {m[0], m[1], m[2]}, glm::abs(glm::dvec3(b.halfExtents))};
}

// Clips the segment p + t * (q - p), t from 0 to 1, against the box's three pairs of faces, and it
// meets the box if some t survives all three. With half extent 1 and a run from -3 to 3 along an
// axis, o is -3 and d is 6, leaving t from 1/3 to 2/3.
bool SegmentMeetsBox(glm::dvec3 p, glm::dvec3 q, const RefBox& b) {
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 3; ++i) {
        const double o = glm::dot(p - b.c, b.axis[i]);
        const double d = glm::dot(q - p, b.axis[i]);
        // A segment running parallel to a pair of faces never crosses them, and dividing by d
        // would be meaningless. It either lies outside them for its whole length or is not limited
        // by them at all.
        if (std::abs(d) < 1e-15) {
            if (std::abs(o) > b.h[i]) return false;
            continue;
        }
        double t1 = (-b.h[i] - o) / d, t2 = (b.h[i] - o) / d;
        // When the segment runs against the axis, d is negative and the far face comes first.
        if (t1 > t2) std::swap(t1, t2);
        lo = std::max(lo, t1);
        hi = std::min(hi, t2);
        // Strictly greater, so a segment that only grazes an edge or corner (lo == hi) still meets
        // the box.
        if (lo > hi) return false;
    }
    return true;
}

// Walks the 12 edges of `a`: three directions, with four sign pairs choosing the edge in each.
// `base` is the middle of an edge, and `along` leads from there to its end.
bool AnEdgeMeets(const RefBox& a, const RefBox& b) {
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (double su : {-1.0, 1.0}) {
            for (double sv : {-1.0, 1.0}) {
                const glm::dvec3 base = a.c + a.axis[u] * (su * a.h[u]) + a.axis[v] * (sv * a.h[v]);
                const glm::dvec3 along = a.axis[axis] * a.h[axis];
                if (SegmentMeetsBox(base - along, base + along, b)) return true;
            }
        }
    }
    return false;
}

// Both directions are needed. If `b` lies inside `a`, the edges of `a` pass it by and only the
// edges of `b` are found inside.
bool ReferenceOverlap(const OrientedBox& a, const OrientedBox& b) {
    const RefBox ra = ToRef(a), rb = ToRef(b);
    return AnEdgeMeets(ra, rb) || AnEdgeMeets(rb, ra);
}

TEST(BoxOverlap, AgreesWithEdgeReferenceOnRandomPairs) {
    // The fixed seed gives the same sequence of pairs on every run of a build, so the pair number
    // printed on failure leads back to the same boxes.
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> position(-3.0f, 3.0f), extent(0.05f, 2.0f), unit(-1.0f, 1.0f);
    auto randomBox = [&] {
        glm::quat q(unit(rng), unit(rng), unit(rng), unit(rng));
        return OrientedBox{
            {position(rng), position(rng), position(rng)}, {extent(rng), extent(rng), extent(rng)}, glm::normalize(q)};
    };
    int overlapping = 0, apart = 0, aabbOnlyOverlap = 0;
    for (int i = 0; i < 20000; ++i) {
        const OrientedBox a = randomBox();
        const OrientedBox b = randomBox();
        // Skip near-touching pairs, where the answer is a matter of rounding.
        OrientedBox grown = b, shrunk = b;
        // A pair is skipped when making `b` 0.2% larger or smaller changes the reference answer.
        // For a half extent of 1 m, that drops contacts within about 2 mm.
        grown.halfExtents *= 1.002f;
        shrunk.halfExtents *= 0.998f;
        const bool expected = ReferenceOverlap(a, b);
        if (ReferenceOverlap(a, grown) != ReferenceOverlap(a, shrunk)) continue;
        ASSERT_EQ(Overlaps(a, b), expected) << "pair " << i;
        expected ? ++overlapping : ++apart;
        if (!expected && WorldAabb(a).Overlaps(WorldAabb(b))) ++aabbOnlyOverlap;
    }
    // The sample must exercise both answers and the cases only the exact test can tell.
    EXPECT_GT(overlapping, 2000);
    EXPECT_GT(apart, 2000);
    EXPECT_GT(aabbOnlyOverlap, 500);
}

TEST(ShapeRaycast, BoxTable) {
    const glm::vec3 down(0, -1, 0);
    struct Case {
        const char* what;
        OrientedBox box;
        glm::vec3 origin, direction;
        float maxDistance;
        // Empty when the ray must miss; the row's normal is then not looked at.
        std::optional<float> distance;
        glm::vec3 normal;
    };
    // The rolled cube's cross-section is the diamond |x| + |y| <= sqrt(2). At x = 0.5 its surface
    // is at y = 0.914, so a ray from y = 5 travels about 4.086.
    const float diamondTop = std::sqrt(2.0f) - 0.5f;
    const Case cases[] = {
        {"straight down on the top face", Cube({0, 0, 0}), {0, 5, 0}, down, 100, 4.0f, {0, 1, 0}},
        {"from the side", Cube({0, 0, 0}), {-5, 0.5f, 0.5f}, {1, 0, 0}, 100, 4.0f, {-1, 0, 0}},
        {"onto a turned face",
         Cube({0, 0, 0}, 1, Roll(45)),
         {0.5f, 5, 0},
         down,
         100,
         5.0f - diamondTop,
         glm::normalize(glm::vec3(1, 1, 0))},
        {"beside the box", Cube({0, 0, 0}), {1.5f, 5, 0}, down, 100, std::nullopt, {}},
        {"pointing away", Cube({0, 0, 0}), {0, 5, 0}, {0, 1, 0}, 100, std::nullopt, {}},
        {"too short", Cube({0, 0, 0}), {0, 5, 0}, down, 3.9f, std::nullopt, {}},
        {"exactly long enough", Cube({0, 0, 0}), {0, 5, 0}, down, 4.0f, 4.0f, {0, 1, 0}},
        {"starting inside", Cube({0, 0, 0}), {0, 0.5f, 0}, down, 100, std::nullopt, {}},
        {"starting on the face, pointing in", Cube({0, 0, 0}), {0, 1, 0}, down, 100, 0.0f, {0, 1, 0}},
        {"parallel to a face, outside", Cube({0, 0, 0}), {-5, 1.01f, 0}, {1, 0, 0}, 100, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const auto hit = Raycast(c.origin, c.direction, c.maxDistance, c.box);
        // Fatal, because the lines below dereference both optionals; after it, a missing hit means
        // that a miss was expected.
        ASSERT_EQ(hit.has_value(), c.distance.has_value()) << c.what;
        if (!hit) continue;
        EXPECT_NEAR(hit->distance, *c.distance, 1e-5f) << c.what;
        const glm::vec3 expectedPoint = c.origin + c.direction * *c.distance;
        EXPECT_NEAR(glm::length(hit->point - expectedPoint), 0.0f, 1e-5f) << c.what;
        EXPECT_NEAR(glm::length(hit->normal - c.normal), 0.0f, 1e-5f) << c.what;
    }
}

TEST(ShapeRaycast, Sphere) {
    const Sphere s{{0, 0, 0}, 2};
    const auto hit = Raycast({0, 0, -10}, {0, 0, 1}, 100, s);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 8.0f, 1e-5f);
    EXPECT_NEAR(hit->point.z, -2.0f, 1e-5f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-5f);

    // One metre off the axis, the radius 2 sphere is only sqrt(4 - 1) = 1.732 deep on either side,
    // so the ray enters at z = -1.732 after 8.268 m.
    const auto offCentre = Raycast({1, 0, -10}, {0, 0, 1}, 100, s);
    ASSERT_TRUE(offCentre);
    EXPECT_NEAR(offCentre->distance, 10.0f - std::sqrt(3.0f), 1e-5f);
    EXPECT_NEAR(glm::length(offCentre->normal), 1.0f, 1e-5f);

    EXPECT_FALSE(Raycast({2.5f, 0, -10}, {0, 0, 1}, 100, s)) << "passes beside";
    EXPECT_FALSE(Raycast({0, 0, -10}, {0, 0, -1}, 100, s)) << "points away";
    EXPECT_FALSE(Raycast({0, 0, 0}, {0, 0, 1}, 100, s)) << "starts inside";
    EXPECT_FALSE(Raycast({0, 0, -10}, {0, 0, 1}, 7.9f, s)) << "too short";
}

}  // namespace
}  // namespace engine::physics
