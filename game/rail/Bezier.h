#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

// Bernstein-form Bezier curves. The parameter is clamped to [0, 1], so a curve never extrapolates
// past its end nodes; a NaN parameter reads as 0.
struct Bezier {
    static float Clamp01(float t) { return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f; }

    // Evaluated about p0 (the p0 weight drops out because the four weights sum to one): a curve
    // 10 km from the origin keeps the precision of its own size instead of that of its position.
    // The end nodes are returned as they are, so t = 0 and t >= 1 hit them bit for bit.
    static glm::vec3 GetPoint(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
                              float t) {
        t = Clamp01(t);
        if (t >= 1.0f) return p3;
        const float u = 1.0f - t;
        return p0 + (3.0f * u * u * t) * (p1 - p0) + (3.0f * u * t * t) * (p2 - p0) + (t * t * t) * (p3 - p0);
    }

    static glm::vec3 GetFirstDerivative(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                                        const glm::vec3& p3, float t) {
        t = Clamp01(t);
        const float u = 1.0f - t;
        return (3.0f * u * u) * (p1 - p0) + (6.0f * u * t) * (p2 - p1) + (3.0f * t * t) * (p3 - p2);
    }

    // The cubic weights applied to the four components as they stand, without normalisation: the
    // result is a unit rotation only when the four inputs lie close together in one hemisphere.
    static glm::quat GetPointRotation(const glm::quat& r0, const glm::quat& r1, const glm::quat& r2,
                                      const glm::quat& r3, float t) {
        t = Clamp01(t);
        const float u = 1.0f - t;
        const float w0 = u * u * u, w1 = 3.0f * u * u * t, w2 = 3.0f * u * t * t, w3 = t * t * t;
        return glm::quat(w0 * r0.w + w1 * r1.w + w2 * r2.w + w3 * r3.w, w0 * r0.x + w1 * r1.x + w2 * r2.x + w3 * r3.x,
                         w0 * r0.y + w1 * r1.y + w2 * r2.y + w3 * r3.y, w0 * r0.z + w1 * r1.z + w2 * r2.z + w3 * r3.z);
    }

    // Quadratic forms, for the editing tools.
    static glm::vec3 GetPoint(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, float t) {
        t = Clamp01(t);
        if (t >= 1.0f) return p2;
        const float u = 1.0f - t;
        return p0 + (2.0f * u * t) * (p1 - p0) + (t * t) * (p2 - p0);
    }

    static glm::vec3 GetFirstDerivative(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, float t) {
        t = Clamp01(t);
        return (2.0f * (1.0f - t)) * (p1 - p0) + (2.0f * t) * (p2 - p1);
    }
};
