#pragma once
#include <optional>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "game/rail/follower_math.h"

namespace engine {
class BoxCollider;
}
class SplineFollower;

// Distances along a route, in metres from the start of its first piece, measured on the sample
// arrays the train runs on. What a driver reads off the line-side marker posts: where the train
// is, where a board or the platform is.
class RouteGauge {
public:
    explicit RouteGauge(std::span<const rail::PieceSamples> pieces);

    float Length() const { return cumulative_.empty() ? 0.0f : cumulative_.back(); }
    bool Empty() const { return points_.size() < 2; }

    // Where a follower on this route stands: its piece and its progress on the piece.
    float PositionOf(const SplineFollower& follower) const;

    struct Nearest {
        float along = 0.0f;     // route position nearest to the point
        float offTrack = 0.0f;  // metres from there to the point
    };
    Nearest Project(const glm::vec3& world) const;

    struct Stretch {
        float from = 0.0f, to = 0.0f;
        float Middle() const { return 0.5f * (from + to); }
    };
    // The stretch of route running through a box volume (seen from above: a volume standing on or
    // over the track counts, whatever its height), or nothing when the track misses it.
    std::optional<Stretch> Through(const engine::BoxCollider& box) const;

    glm::vec3 PointAt(float along) const;
    const std::vector<glm::vec3>& Points() const { return points_; }

private:
    std::vector<glm::vec3> points_;     // every sample, pieces joined
    std::vector<float> cumulative_;     // metres from the start at each point
    std::vector<int> pieceFirstPoint_;  // index into points_ of each piece's first sample
    std::vector<int> piecePointCount_;
};
