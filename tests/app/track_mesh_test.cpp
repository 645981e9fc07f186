/*
 * Checks the geometry that BuildTrackMesh makes from a list of track points. Arc generates the
 * points of a straight or curved track, PieceOf wraps them in a piece, and the tests read back the
 * mesh's vertices, indices and chunks. The material number stored in each vertex tells rails from
 * sleepers, so dimensions are measured on the finished mesh rather than taken from its inputs.
 */
#include "app/desktop/track_mesh.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace desktop {
namespace {

// Points `step` metres apart along the track, both ends included. A radius of 0 gives a straight
// line along +z; otherwise the track leaves the origin along +z and bends towards +x around the
// centre (radius, 0, 0), with yaw = s / radius. The small slack on the length keeps the last point
// despite rounding: a length of 60 gives 61 points.
std::shared_ptr<std::vector<TrackPoint>> Arc(float radius, float length, float step = 1.0f) {
    auto points = std::make_shared<std::vector<TrackPoint>>();
    for (float s = 0.0f; s <= length + 1e-3f; s += step) {
        const float yaw = radius > 0.0f ? s / radius : 0.0f;
        const glm::vec3 position = radius > 0.0f
                                       ? glm::vec3(radius - radius * std::cos(yaw), 0.0f, radius * std::sin(yaw))
                                       : glm::vec3(0.0f, 0.0f, s);
        points->push_back({position, glm::angleAxis(yaw, glm::vec3(0, 1, 0))});
    }
    return points;
}

// Leaves the other fields, the gauge among them, at their defaults.
TrackPiece PieceOf(std::shared_ptr<std::vector<TrackPoint>> points) {
    TrackPiece piece;
    piece.id = 1;
    piece.points = std::move(points);
    return piece;
}

TEST(TrackMesh, StraightTrackHasRailsAtGaugeAndEvenlySpacedSleepers) {
    const TrackPiece piece = PieceOf(Arc(0.0f, 60.0f));
    const TrackMesh mesh = BuildTrackMesh(piece);
    EXPECT_NEAR(mesh.length, 60.0f, 1e-3f);
    // 60 m at 0.6 m apart makes 100 sleepers. Their 99 gaps take 59.4 m, which leaves 0.3 m before
    // the first centre and after the last.
    EXPECT_EQ(mesh.sleeperCount, 100);

    float innerFace = std::numeric_limits<float>::max(), railTop = 0.0f;
    std::vector<float> sleeperCentres;
    for (const TrackVertex& v : mesh.vertices) {
        if (v.material == static_cast<float>(TrackMaterial::Rail)) {
            // The track runs along x = 0, so the rail vertex nearest to it lies on an inner face,
            // half a gauge out.
            innerFace = std::min(innerFace, std::abs(v.position.x));
            railTop = std::max(railTop, v.position.y);
        }
    }
    EXPECT_NEAR(innerFace * 2.0f, piece.gauge, 1e-4f) << "the gauge is measured between the inner faces";
    EXPECT_NEAR(railTop, kRailTopHeight, 1e-5f);

    // A sleeper's top face is four vertices with an up normal at sleeper height.
    for (std::size_t i = 0; i + 3 < mesh.vertices.size(); ++i) {
        const TrackVertex& v = mesh.vertices[i];
        // The window slides one vertex at a time, so the change from left to right between the
        // first two corners picks out where a face starts. The third corner lies on the opposite
        // edge, and the mean of the two z values is the sleeper's centre.
        if (v.material == static_cast<float>(TrackMaterial::Sleeper) && v.normal.y > 0.99f && v.position.x < 0.0f &&
            mesh.vertices[i + 1].position.x > 0.0f) {
            sleeperCentres.push_back((v.position.z + mesh.vertices[i + 2].position.z) * 0.5f);
        }
    }
    ASSERT_EQ(sleeperCentres.size(), 100u);
    for (std::size_t i = 1; i < sleeperCentres.size(); ++i) {
        EXPECT_NEAR(sleeperCentres[i] - sleeperCentres[i - 1], 0.6f, 1e-3f)
            << "between sleepers " << i - 1 << " and " << i;
    }
    EXPECT_NEAR(sleeperCentres.front(), 60.0f - sleeperCentres.back(), 1e-3f) << "sleepers are centred on the piece";
}

TEST(TrackMesh, CurvedTrackFollowsThePointsEvenWithPlainRotations) {
    // The rails must run square to the track whatever rotations the points carry.
    auto points = Arc(40.0f, 50.0f);
    // Identity rotations all face +z, so a builder that trusted them would skew the rails as the
    // curve turns.
    for (TrackPoint& p : *points) p.rotation = glm::quat(1, 0, 0, 0);
    const TrackMesh mesh = BuildTrackMesh(PieceOf(points));
    for (const TrackVertex& v : mesh.vertices) {
        if (v.material != static_cast<float>(TrackMaterial::Rail)) continue;
        // Between a rail's inner face (half the gauge out) and its outer face.
        const float across = std::abs(glm::length(glm::vec2(v.position.x - 40.0f, v.position.z)) - 40.0f);
        // Half of 1.435 is 0.7175 m, measured from the 40 m circle on either side, with 1 cm of
        // tolerance.
        EXPECT_GE(across, 1.435f * 0.5f - 0.01f);
        EXPECT_LE(across, 1.435f * 0.5f + kRailHeadWidth + 0.01f);
    }
}

TEST(TrackMesh, ChunksCoverEveryIndexAndBoundTheirVertices) {
    const TrackMesh mesh = BuildTrackMesh(PieceOf(Arc(120.0f, 450.0f)));
    // 450 m in 1 m steps is 450 segments, and the division rounds up so that a partly filled last
    // chunk counts.
    ASSERT_EQ(mesh.chunks.size(),
              (450 + kSegmentsPerTrackChunk - 1) / static_cast<std::size_t>(kSegmentsPerTrackChunk));
    // Counts how often each index is drawn, so that both gaps and overlaps between chunks show up
    // below.
    std::vector<int> drawn(mesh.indices.size(), 0);
    auto check = [&](const TrackChunk& chunk, std::uint32_t first, std::uint32_t count) {
        ASSERT_LE(first + count, mesh.indices.size());
        for (std::uint32_t i = first; i < first + count; ++i) {
            ++drawn[i];
            const glm::vec3 p = mesh.vertices[mesh.indices[i]].position;
            ASSERT_LE(glm::distance(p, chunk.centre), chunk.radius) << "a vertex outside its chunk would be culled";
        }
    };
    float farLength = 0.0f;
    for (const TrackChunk& chunk : mesh.chunks) {
        EXPECT_GT(chunk.baseIndexCount, 0u);
        EXPECT_GT(chunk.detailIndexCount, 0u);
        EXPECT_GT(chunk.farIndexCount, 0u);
        // The detail indices follow the base ones directly, so one range covers both; the far
        // strip has its own.
        check(chunk, chunk.firstIndex, chunk.baseIndexCount + chunk.detailIndexCount);
        check(chunk, chunk.farFirstIndex, chunk.farIndexCount);
        // Each far quad spans up to kFarStride metres along the curve's 120 m radius.
        for (std::uint32_t i = chunk.farFirstIndex; i < chunk.farFirstIndex + chunk.farIndexCount; i += 6) {
            farLength +=
                glm::distance(mesh.vertices[mesh.indices[i]].position, mesh.vertices[mesh.indices[i + 2]].position);
        }
    }
    for (std::size_t i = 0; i < drawn.size(); ++i)
        ASSERT_EQ(drawn[i], 1) << "index " << i << " drawn once, by one chunk";
    // Straight quads cut the corners of the curve, so the sum may fall a little short of 450 m.
    EXPECT_GT(farLength, 440.0f) << "the far strip runs the whole length";
}

TEST(TrackMesh, DegeneratePointListsGiveNoGeometryOrSkipTheBadPoints) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TrackPiece empty;
    EXPECT_TRUE(BuildTrackMesh(empty).indices.empty()) << "no point list at all";
    // With length 0 the loop in Arc runs once, and one point spans no track.
    EXPECT_TRUE(BuildTrackMesh(PieceOf(Arc(0.0f, 0.0f))).indices.empty()) << "a single point";

    // Holds a repeated point, a NaN position and an all-zero rotation. Only the steps from 0 to 5
    // and from 5 to 10 count, which gives the length of 10.
    auto doubled = std::make_shared<std::vector<TrackPoint>>(std::vector<TrackPoint>{
        {{0, 0, 0}, {}}, {{0, 0, 0}, {}}, {{0, 0, 5}, {}}, {{nan, 0, 6}, {}}, {{0, 0, 10}, {0, 0, 0, 0}}});
    const TrackMesh mesh = BuildTrackMesh(PieceOf(doubled));
    EXPECT_NEAR(mesh.length, 10.0f, 1e-4f);
    // Normalising the zero step between the repeated points would give NaN, which must not reach
    // the vertices.
    for (const TrackVertex& v : mesh.vertices) {
        ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.normal.x) && std::isfinite(v.normal.y));
    }
}

}  // namespace
}  // namespace desktop
