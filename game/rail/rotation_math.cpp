/*
 * Supplies the out-of-line half of the rotation helpers: turning +Z onto a direction, and blending
 * widely separated rotations.
 */
#include "game/rail/rotation_math.h"

namespace rail {

glm::quat TurnFromForward(const glm::vec3& f) {
    if (f.z < -0.999999f) return glm::quat(0.0f, 0.0f, 1.0f, 0.0f);
    // Unnormalised (1 + cosine, axis) form; f = +X gives (1, 0, 1, 0), a quarter turn about +Y.
    const glm::quat arc(1.0f + f.z, -f.y, f.x, 0.0f);
    const float lengthSquared = glm::dot(arc, arc);
    if (!(lengthSquared > 1e-20f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return arc * (1.0f / std::sqrt(lengthSquared));
}

glm::quat SlerpWide(const glm::quat& a, const glm::quat& b, float cosine, float t) {
    const float angle = std::acos(cosine < 1.0f ? cosine : 1.0f);
    const float inverseSine = 1.0f / std::sin(angle);
    // A cosine of 1 gives angle 0 and an infinite inverse.
    if (!std::isfinite(inverseSine)) return a;
    const float wa = std::sin((1.0f - t) * angle) * inverseSine;
    const float wb = std::sin(t * angle) * inverseSine;
    return glm::quat(wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z);
}

}  // namespace rail
