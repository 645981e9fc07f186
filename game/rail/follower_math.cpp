/*
 * Holds the arithmetic of following a chain of sampled track pieces: speed conversion, crossing
 * from piece to piece, the start position and the spacing of linked followers. The functions work
 * on what they are handed and keep nothing themselves; only MoveToStartPosition writes to the
 * follower's state. Odd input such as zero lengths or non-finite numbers is turned into a defined
 * result before it can reach an index.
 */
#include "game/rail/follower_math.h"

#include <algorithm>

namespace rail {

float GetConvertedSpeedUnit(float speed, SplineFollowerSpeedUnit unit) {
    switch (unit) {
        case SplineFollowerSpeedUnit::ms: return speed;
        // 36 kph becomes 10 m/s.
        case SplineFollowerSpeedUnit::kph: return speed / 3.6f;
        case SplineFollowerSpeedUnit::mph: return speed / 2.237f;
        case SplineFollowerSpeedUnit::kn: return speed / 1.944f;
    }
    // Reached only by a value outside the enumeration, for instance a bad number cast to it.
    return 0.0f;
}

float CycleDuration(float length, float speed, SplineFollowerSpeedUnit unit) {
    if (speed == 0.0f) return 0.0f;
    const float metresPerSecond = std::abs(GetConvertedSpeedUnit(speed, unit));
    // Written as a negation so that NaN is caught as well as zero.
    if (!(metresPerSecond > 0.0f)) return 0.0f;
    const float duration = length / metresPerSecond;
    return duration > 0.0f ? duration : 0.0f;
}

float CarriedOverProgress(float progress, bool goingForward, float lastLength, float currentLength) {
    if (!(currentLength > 0.0f)) return goingForward ? 0.0f : 1.0f;
    const float ratio = lastLength / currentLength;
    // The overshoot is rescaled so that it covers the same distance on the new piece. From length
    // 10 to length 20, progress 1.2 going forward becomes 0.5 * 0.2 = 0.1, and -0.2 going backward
    // becomes 1 - 0.5 * 0.2 = 0.9: 2 units in either case.
    return goingForward ? ratio * (progress - 1.0f) : 1.0f - ratio * std::abs(progress);
}

int StartPointIndex(float progress, int pointCount, bool goingForward) {
    const float scaled = progress * static_cast<float>(pointCount - 1);
    // Clamped before the cast, because converting a float that does not fit an int is undefined.
    const int i = std::isfinite(scaled)
                      ? static_cast<int>(std::clamp(scaled, -detail::kFarthestTarget, detail::kFarthestTarget))
                      : 0;
    // With 11 points, progress 0.35 scales to 3.5: forward gives 3, backward 4. At the ends,
    // forward stops at 9 and backward never goes below 1, which leaves a neighbour on the side
    // each one is heading for.
    if (goingForward) return std::max(i < pointCount - 1 ? i : pointCount - 2, 0);
    return std::max(i >= pointCount - 1 ? pointCount - 1 : i + 1, 1);
}

std::optional<Pose> MoveToStartPosition(const FollowerSettings& settings, FollowerState& state,
                                        std::span<const PieceSamples> pieces, const glm::quat& objectRotation,
                                        MasterPlacement& placement) {
    // Without samples in the first piece, neither state nor placement is touched.
    if (pieces.empty() || pieces[0].empty()) return std::nullopt;
    const int count = static_cast<int>(pieces[0].size());
    // Multiplied before dividing: 0.01f is not exact, and 20 % of ten steps must land on step 2.
    const float scaled = settings.customStartPosition * static_cast<float>(count - 1) / 100.0f;
    // A start position outside 0 to 100 percent stands on the nearer end of the piece.
    const int index =
        std::isfinite(scaled) ? static_cast<int>(std::clamp(scaled, 0.0f, static_cast<float>(count - 1))) : 0;
    state._currentPointIndex = index;
    const OrientedPoint& point = pieces[0][index];
    const Pose pose{point.Position(), settings.applySplineRotation ? point.Rotation() : objectRotation};
    placement = MasterPlacement{settings.speed >= 0.0f, 0.0f, index, 0, pose.position, pose.rotation};
    return pose;
}

void LinkedOffsets(float followersOffset, std::span<const float> followingOffsets, std::span<float> distances) {
    const std::size_t count = std::min(followingOffsets.size(), distances.size());
    float distance = followersOffset;
    for (std::size_t k = 0; k < count; ++k) {
        // Half of the previous length plus half of its own separates two neighbours. With an
        // offset of 2 and lengths 10 and 12 the distances are 2 + 5 = 7 and 7 + 5 + 6 = 18.
        distance += (k == 0 ? 0.0f : followingOffsets[k - 1] * 0.5f) + followingOffsets[k] * 0.5f;
        distances[k] = distance;
    }
}

std::vector<float> LinkedOffsets(float followersOffset, std::span<const float> followingOffsets) {
    std::vector<float> distances(followingOffsets.size());
    LinkedOffsets(followersOffset, followingOffsets, distances);
    return distances;
}

Pose CalculateOverflownPosition(const MasterPlacement& master, float followOffset) {
    const glm::vec3 forward = master.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    // Goes straight back along the master's own forward axis, so curves in the track play no part.
    return Pose{master.position - forward * followOffset, master.rotation};
}

namespace detail {

float SaneTarget(float target, float masterPosition) {
    // NaN and infinity must go first, as clamp would let NaN through.
    if (!std::isfinite(target)) return masterPosition;
    return std::clamp(target, -kFarthestTarget, kFarthestTarget);
}

}  // namespace detail

}  // namespace rail
