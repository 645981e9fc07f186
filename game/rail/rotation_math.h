#pragma once
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

// Rotation helpers shared by track sampling and following. Conventions are the runtime's: +Z is
// forward, +Y is up, rotations are unit quaternions.
namespace rail {

// Directions of length 1e-5 or less carry no direction: they read as zero instead of being
// divided by (almost) nothing.
inline glm::vec3 NormalizedOrZero(const glm::vec3& v) {
    const float lengthSquared = glm::dot(v, v);
    if (!(lengthSquared > 1e-10f)) return glm::vec3(0.0f);
    return v * (1.0f / std::sqrt(lengthSquared));
}

// Blends of rotations can come out short (or, for opposite control rotations, at zero length);
// what is left of them is the rotation, and nothing left at all reads as no rotation. A squared
// length within 2e-4 of one is corrected by one Newton step of 1 / sqrt from 1, whose error there
// (3/8 of the square of the distance from one) stays below 2e-8, under single precision.
inline glm::quat NormalizedOrIdentity(const glm::quat& q) {
    const float lengthSquared = glm::dot(q, q);
    if (std::abs(lengthSquared - 1.0f) < 2e-4f) return q * (1.5f - 0.5f * lengthSquared);
    if (!(lengthSquared > 1e-20f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return q * (1.0f / std::sqrt(lengthSquared));
}

// The shortest turn from +Z onto the unit direction f; straight back is half a turn about +Y.
glm::quat TurnFromForward(const glm::vec3& f);

// The rotation whose axes are the orthonormal right, up and forward given.
[[gnu::always_inline]] inline glm::quat RotationFromBasis(const glm::vec3& right, const glm::vec3& up,
                                                          const glm::vec3& forward) {
    const float trace = right.x + up.y + forward.z;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f);  // 2w
        const float k = 0.5f / s;
        return glm::quat(0.5f * s, (up.z - forward.y) * k, (forward.x - right.z) * k, (right.y - up.x) * k);
    }
    return glm::quat_cast(glm::mat3(right, up, forward));
}

// The rotation whose +Z points along forward and whose +Y leans toward up, with its up axis. A
// zero forward gives no rotation (and up along +Y); an up parallel to forward (or zero) leaves the
// roll undefined, and the shortest turn from +Z onto forward is taken instead of the garbage an
// orthogonalisation would produce there. `unitForward` is forward normalised (or zero), which
// callers usually need as well.
struct Look {
    glm::quat rotation;
    glm::vec3 up;
};
[[gnu::always_inline]] inline Look LookAlong(const glm::vec3& forward, const glm::vec3& unitForward,
                                             const glm::vec3& up) {
    // Right comes from the unnormalised forward, so that its normalisation does not wait for that
    // of forward.
    const glm::vec3 right = glm::cross(up, forward);
    const float rightSquared = glm::dot(right, right);
    const float forwardSquared = glm::dot(forward, forward);
    if (!(forwardSquared > 1e-10f)) return Look{glm::quat(1.0f, 0.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f)};
    if (!(rightSquared > 1e-10f * glm::dot(up, up) * forwardSquared) || !(rightSquared > 1e-30f)) {
        const glm::quat turn = TurnFromForward(unitForward);
        return Look{turn, turn * glm::vec3(0.0f, 1.0f, 0.0f)};
    }
    const glm::vec3 r = right * (1.0f / std::sqrt(rightSquared));
    const glm::vec3 u = glm::cross(unitForward, r);
    return Look{RotationFromBasis(r, u, unitForward), u};
}

inline glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    return LookAlong(forward, NormalizedOrZero(forward), up).rotation;
}

// Rotations closer than this (cosine of half the angle between them, about 1.6 degrees) are blended
// by a normalised linear blend: its largest angular error there is below 1e-7 radians, under the
// precision of a single-precision quaternion. Further apart the blend is a true slerp.
inline constexpr float kLinearBlendAbove = 0.9999f;

// The true slerp, for rotations further apart; b already on a's side.
glm::quat SlerpWide(const glm::quat& a, const glm::quat& b, float cosine, float t);

// Spherical blend by t clamped to [0, 1], along the shorter way round, for unit rotations.
[[gnu::always_inline]] inline glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) {
    t = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
    // Component by component: this runs for every wagon of every train each frame.
    float bw = b.w, bx = b.x, by = b.y, bz = b.z;
    float cosine = a.w * bw + a.x * bx + a.y * by + a.z * bz;
    if (cosine < 0.0f) {
        bw = -bw;
        bx = -bx;
        by = -by;
        bz = -bz;
        cosine = -cosine;
    }
    if (!(cosine > kLinearBlendAbove)) return SlerpWide(a, glm::quat(bw, bx, by, bz), cosine, t);
    // The blend of two unit rotations has the squared length 1 - 2t(1 - t)(1 - cosine), here within
    // 5e-5 of one; 1 + t(1 - t)(1 - cosine) scales it back to unit length to within 1e-9, and is
    // known before the blend is.
    const float scale = 1.0f + t * (1.0f - t) * (1.0f - cosine);
    return glm::quat((a.w + t * (bw - a.w)) * scale, (a.x + t * (bx - a.x)) * scale, (a.y + t * (by - a.y)) * scale,
                     (a.z + t * (bz - a.z)) * scale);
}

}  // namespace rail
