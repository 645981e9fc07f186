/*
 * Joins the sampled pieces of a route into one polyline and keeps the running distance at each
 * point. The constructor fills the arrays once and the queries only read them. points_ and
 * cumulative_ share their index, so a query finds a segment in one and interpolates the same share
 * in the other. Some queries turn a follower, a world point or a box into route metres; PointAt
 * goes the other way.
 */
#include "app/verify/route_gauge.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders.h"
#include "game/rail/SplineFollower.h"

// An empty piece still gets an entry, with a count of 0, so that piece numbers here match the
// follower's spline index.
RouteGauge::RouteGauge(std::span<const rail::PieceSamples> pieces) {
    for (const rail::PieceSamples& piece : pieces) {
        pieceFirstPoint_.push_back(static_cast<int>(points_.size()));
        piecePointCount_.push_back(static_cast<int>(piece.size()));
        for (const OrientedPoint& point : piece) {
            // Measured from the last point stored, even across a joint between pieces: a gap there
            // counts as route length, and a shared joint point adds 0.
            const float step = points_.empty() ? 0.0f : glm::distance(points_.back(), point.Position());
            cumulative_.push_back((cumulative_.empty() ? 0.0f : cumulative_.back()) + step);
            points_.push_back(point.Position());
        }
    }
}

float RouteGauge::PositionOf(const SplineFollower& follower) const {
    const rail::FollowerState& state = follower.State();
    const int piece = state._currentSplineIndex;
    // The count is tested as well because an empty piece would put `last` one before `first`.
    // These cases read as the start of the route.
    if (piece < 0 || piece >= static_cast<int>(pieceFirstPoint_.size()) || piecePointCount_[piece] == 0) return 0.0f;
    const int first = pieceFirstPoint_[piece];
    const int last = first + piecePointCount_[piece] - 1;
    // Samples are evenly spaced, so progress on a piece is a share of its length.
    const float progress = std::clamp(state._splineProgress, 0.0f, 1.0f);
    // A piece running from 200 m to 300 m with progress 0.25 gives 225 m.
    return cumulative_[first] + progress * (cumulative_[last] - cumulative_[first]);
}

// Tries every segment and keeps the closest foot point. With no points the distance stays
// infinite, which a caller can tell from a real hit.
RouteGauge::Nearest RouteGauge::Project(const glm::vec3& world) const {
    Nearest best{0.0f, std::numeric_limits<float>::infinity()};
    if (points_.empty()) return best;
    if (points_.size() == 1) return {0.0f, glm::distance(points_[0], world)};
    for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
        const glm::vec3 a = points_[i], b = points_[i + 1];
        const glm::vec3 ab = b - a;
        const float lengthSquared = glm::dot(ab, ab);
        // Clamping keeps the foot point on the segment. Two equal points, as at a shared joint,
        // would divide by zero, so they count as their first point.
        const float t = lengthSquared > 0.0f ? std::clamp(glm::dot(world - a, ab) / lengthSquared, 0.0f, 1.0f) : 0.0f;
        const float off = glm::distance(a + t * ab, world);
        // The strict comparison keeps the earlier position when two segments are equally close.
        if (off < best.offTrack) best = {cumulative_[i] + t * (cumulative_[i + 1] - cumulative_[i]), off};
    }
    return best;
}

// The result is one span from the first hit to the last, so a track that leaves the box and enters
// it again has the part between included.
std::optional<RouteGauge::Stretch> RouteGauge::Through(const engine::BoxCollider& box) const {
    const engine::Transform* transform = box.gameObject()->transform();
    const glm::vec3 half = box.size * 0.5f;
    auto inside = [&](const glm::vec3& world) {
        const glm::vec3 local = transform->InverseTransformPoint(world) - box.center;
        return std::abs(local.x) <= half.x && std::abs(local.z) <= half.z;
    };
    std::optional<Stretch> found;
    // Half-metre steps: the samples are about a metre apart, a volume's edge is found to 0.5 m.
    for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
        const float from = cumulative_[i], to = cumulative_[i + 1];
        // A 1.2 m segment gets 3 steps of 0.4 m. At least one step is needed, or a segment of zero
        // length would divide by zero below.
        const int steps = std::max(1, static_cast<int>(std::ceil((to - from) / 0.5f)));
        for (int s = 0; s <= steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            if (!inside(points_[i] + t * (points_[i + 1] - points_[i]))) continue;
            const float along = from + t * (to - from);
            if (!found) found = Stretch{along, along};
            found->from = std::min(found->from, along);
            found->to = std::max(found->to, along);
        }
    }
    return found;
}

glm::vec3 RouteGauge::PointAt(float along) const {
    if (points_.empty()) return glm::vec3(0.0f);
    if (along <= 0.0f) return points_.front();
    // Finds the first point strictly beyond `along`. It is never index 0, whose distance is 0, so
    // `i - 1` is valid. With distances 0, 1, 2 and `along` 1.25, i is 2 and t is 0.25.
    const auto upper = std::upper_bound(cumulative_.begin(), cumulative_.end(), along);
    if (upper == cumulative_.end()) return points_.back();
    const std::size_t i = static_cast<std::size_t>(upper - cumulative_.begin());
    const float span = cumulative_[i] - cumulative_[i - 1];
    const float t = span > 0.0f ? (along - cumulative_[i - 1]) / span : 0.0f;
    return points_[i - 1] + t * (points_[i] - points_[i - 1]);
}
