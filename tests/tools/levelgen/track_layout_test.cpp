#include "tools/levelgen/track_layout.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace levelgen {
namespace {

Vec3 Bezier(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, double t) {
    const double u = 1 - t;
    auto mix = [&](double p0, double p1, double p2, double p3) {
        return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
    };
    return {mix(a.x, b.x, c.x, d.x), mix(a.y, b.y, c.y, d.y), mix(a.z, b.z, c.z, d.z)};
}

double Flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The curves the game samples must follow the circle the generator places boards and volumes on.
TEST(TrackLine, CurvesFollowTheirCircleAndEndWhereTheArcEnds) {
    struct Case {
        double radius, angle, heading;
    };
    for (const Case c :
         {Case{1000, 15, 0}, Case{200, 90, 0}, Case{300, -90, 0.7}, Case{150, 180, -1.2}, Case{250, -120, 2.5}}) {
        SCOPED_TRACE(::testing::Message() << "radius " << c.radius << ", angle " << c.angle);
        const Pose start{{10, 0, -20}, c.heading};
        TrackLine line(start);
        line.Curve("bend", c.radius, c.angle, 1.0);
        const Vec3 centre = start.Offset((c.angle > 0 ? 1 : -1) * c.radius);
        const auto& p = line.Pieces().at(0).points;
        ASSERT_EQ((p.size() - 1) % 3, 0u);
        for (size_t i = 0; i + 3 < p.size(); i += 3)
            for (double t : {0.0, 0.25, 0.5, 0.75, 1.0})
                EXPECT_NEAR(Flat(Bezier(p[i], p[i + 1], p[i + 2], p[i + 3], t), centre), c.radius, 0.005);

        const double arc = c.radius * std::abs(c.angle) * std::numbers::pi / 180;
        EXPECT_NEAR(line.Length(), arc, 1e-9);
        const Pose end = line.End();
        EXPECT_NEAR(Flat(end.position, p.back()), 0, 1e-9);
        EXPECT_NEAR(end.heading - start.heading, c.angle * std::numbers::pi / 180, 1e-9);
        EXPECT_NEAR(end.position.y, arc / 100, 1e-9);  // 1 % grade
        // Halfway along, the line is on the circle too, and a right curve turns toward +right.
        EXPECT_NEAR(Flat(line.At(arc / 2).position, centre), c.radius, 1e-6);
    }
}

TEST(TrackLine, PiecesChainEndToEndAndDistancesRunOn) {
    TrackLine line;
    line.Straight("a", 320);
    line.Curve("b", 400, -45, 0);
    line.Straight("c", 500, 2);
    const auto& pieces = line.Pieces();
    ASSERT_EQ(pieces.size(), 3u);
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        EXPECT_NEAR(Flat(pieces[i].points.back(), pieces[i + 1].points.front()), 0, 1e-9);
        EXPECT_NEAR(pieces[i].start + pieces[i].length, pieces[i + 1].start, 1e-9);
    }
    // Along the straight after a left quarter-eighth the line runs at -45 degrees and climbs.
    const Pose onC = line.At(320 + 400 * std::numbers::pi / 4 + 100);
    EXPECT_NEAR(onC.HeadingDegrees(), -45, 1e-9);
    EXPECT_NEAR(onC.position.y, 2, 1e-9);
    EXPECT_NEAR(line.At(-5).position.z, 0, 1e-12);  // clamped to the line
    EXPECT_NEAR(Flat(line.At(1e9).position, line.End().position), 0, 1e-12);
}

}  // namespace
}  // namespace levelgen
