#include "engine/physics/shapes.h"

#include <cmath>
#include <limits>

namespace engine::physics {
namespace {

// Added to every |cos| between the two boxes' axes. An edge-edge axis of parallel edges is a
// cross product of (almost) zero length whose projections are rounding noise; the slack scales
// with the boxes' own extents, so it outweighs that noise and the face axes make the decision.
// It also lets boxes that touch within rounding report contact.
constexpr float kAxisSlack = 1e-5f;

// Below this a direction component counts as parallel to the slab.
constexpr float kParallel = 1e-12f;

}  // namespace

// Written out rather than through glm's generic quaternion-to-matrix code: the world does this
// for every moving collider on every step.
BoxFrame BoxFrame::From(const OrientedBox& box) {
    BoxFrame frame;
    frame.center = box.center;
    frame.halfExtents = {std::abs(box.halfExtents.x), std::abs(box.halfExtents.y), std::abs(box.halfExtents.z)};
    const glm::quat& q = box.rotation;
    const float lengthSquared = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    if (!(lengthSquared > 1e-20f) || !std::isfinite(lengthSquared)) return frame;  // identity
    const float s = 2.0f / lengthSquared;                                          // normalises as it goes
    const float xx = q.x * q.x * s, yy = q.y * q.y * s, zz = q.z * q.z * s;
    const float xy = q.x * q.y * s, xz = q.x * q.z * s, yz = q.y * q.z * s;
    const float wx = q.w * q.x * s, wy = q.w * q.y * s, wz = q.w * q.z * s;
    frame.axis[0] = {1.0f - (yy + zz), xy + wz, xz - wy};
    frame.axis[1] = {xy - wz, 1.0f - (xx + zz), yz + wx};
    frame.axis[2] = {xz + wy, yz - wx, 1.0f - (xx + yy)};
    return frame;
}

glm::vec3 BoxFrame::ToLocal(glm::vec3 worldPoint) const {
    const glm::vec3 d = worldPoint - center;
    return {glm::dot(d, axis[0]), glm::dot(d, axis[1]), glm::dot(d, axis[2])};
}

Aabb WorldAabb(const BoxFrame& box) {
    glm::vec3 extent;
    for (int k = 0; k < 3; ++k)
        extent[k] = std::abs(box.axis[0][k]) * box.halfExtents.x + std::abs(box.axis[1][k]) * box.halfExtents.y +
                    std::abs(box.axis[2][k]) * box.halfExtents.z;
    return {box.center - extent, box.center + extent};
}

Aabb WorldAabb(const OrientedBox& box) { return WorldAabb(BoxFrame::From(box)); }

Aabb WorldAabb(const Sphere& sphere) {
    const glm::vec3 r(std::abs(sphere.radius));
    return {sphere.center - r, sphere.center + r};
}

Aabb WorldAabb(const Shape& shape) {
    if (const auto* box = std::get_if<OrientedBox>(&shape)) return WorldAabb(*box);
    return WorldAabb(std::get<Sphere>(shape));
}

bool Overlaps(const BoxFrame& a, const BoxFrame& b) {
    // t is b's centre in a's frame.
    const glm::vec3 offset = b.center - a.center;
    const float t[3] = {glm::dot(offset, a.axis[0]), glm::dot(offset, a.axis[1]), glm::dot(offset, a.axis[2])};
    const float ea[3] = {a.halfExtents.x, a.halfExtents.y, a.halfExtents.z};
    const float eb[3] = {b.halfExtents.x, b.halfExtents.y, b.halfExtents.z};
    // A centre inside the other box settles it without the axes: the common case of a car deep
    // in a volume beside a path, or a volume deep inside a moving object.
    if (std::abs(t[0]) <= ea[0] && std::abs(t[1]) <= ea[1] && std::abs(t[2]) <= ea[2]) return true;
    if (std::abs(glm::dot(offset, b.axis[0])) <= eb[0] && std::abs(glm::dot(offset, b.axis[1])) <= eb[1] &&
        std::abs(glm::dot(offset, b.axis[2])) <= eb[2])
        return true;

    // r[i][j] is b's axis j in a's frame.
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.axis[i], b.axis[j]);
            absR[i][j] = std::abs(r[i][j]) + kAxisSlack;
        }
    }
    for (int i = 0; i < 3; ++i) {  // a's face normals
        const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::abs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {  // b's face normals
        const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        const float d = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(d) > ra + eb[j]) return false;
    }
    // a's axis i crossed with b's axis j, in a's frame: a projects onto it through its two other
    // axes, b through its two other axes. Written out: with index arithmetic in a loop this test
    // costs several times as much.
    const auto separated = [&](int i, int i1, int i2, int j, int j1, int j2) {
        const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
        const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
        return std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb;
    };
    if (separated(0, 1, 2, 0, 1, 2) || separated(0, 1, 2, 1, 2, 0) || separated(0, 1, 2, 2, 0, 1)) return false;
    if (separated(1, 2, 0, 0, 1, 2) || separated(1, 2, 0, 1, 2, 0) || separated(1, 2, 0, 2, 0, 1)) return false;
    if (separated(2, 0, 1, 0, 1, 2) || separated(2, 0, 1, 1, 2, 0) || separated(2, 0, 1, 2, 0, 1)) return false;
    return true;
}

bool Overlaps(const BoxFrame& box, const Sphere& sphere) {
    const glm::vec3 local = box.ToLocal(sphere.center);
    const glm::vec3 nearest = glm::clamp(local, -box.halfExtents, box.halfExtents);
    const glm::vec3 d = local - nearest;
    return glm::dot(d, d) <= sphere.radius * sphere.radius;
}

bool Overlaps(const OrientedBox& a, const OrientedBox& b) { return Overlaps(BoxFrame::From(a), BoxFrame::From(b)); }

bool Overlaps(const OrientedBox& box, const Sphere& sphere) { return Overlaps(BoxFrame::From(box), sphere); }

bool Overlaps(const Sphere& sphere, const OrientedBox& box) { return Overlaps(box, sphere); }

bool Overlaps(const Sphere& a, const Sphere& b) {
    const glm::vec3 d = b.center - a.center;
    const float reach = std::abs(a.radius) + std::abs(b.radius);
    return glm::dot(d, d) <= reach * reach;
}

bool Overlaps(const Shape& a, const Shape& b) {
    return std::visit([](const auto& x, const auto& y) { return Overlaps(x, y); }, a, b);
}

std::optional<RayHit> Raycast(glm::vec3 origin, glm::vec3 unitDirection, float maxDistance, const BoxFrame& box) {
    const glm::vec3 o = box.ToLocal(origin);
    const glm::vec3 d{glm::dot(unitDirection, box.axis[0]), glm::dot(unitDirection, box.axis[1]),
                      glm::dot(unitDirection, box.axis[2])};
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    float enterSign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float h = box.halfExtents[i];
        if (std::abs(d[i]) < kParallel) {
            if (o[i] < -h || o[i] > h) return std::nullopt;
            continue;
        }
        // Moving towards +axis the ray comes in through the -h face, and the other way round.
        const float nearFace = d[i] > 0.0f ? -h : h;
        const float near = (nearFace - o[i]) / d[i];
        const float far = (-nearFace - o[i]) / d[i];
        if (near > enter) {
            enter = near;
            enterAxis = i;
            enterSign = d[i] > 0.0f ? -1.0f : 1.0f;
        }
        exit = std::min(exit, far);
    }
    // enter < 0 means the origin is inside (or the box is behind): no hit, by the contract above.
    if (enterAxis < 0 || enter > exit || enter < 0.0f || enter > maxDistance) return std::nullopt;
    return RayHit{enter, origin + unitDirection * enter, box.axis[enterAxis] * enterSign};
}

std::optional<RayHit> Raycast(glm::vec3 origin, glm::vec3 unitDirection, float maxDistance, const OrientedBox& box) {
    return Raycast(origin, unitDirection, maxDistance, BoxFrame::From(box));
}

std::optional<RayHit> Raycast(glm::vec3 origin, glm::vec3 unitDirection, float maxDistance, const Sphere& sphere) {
    const float radius = std::abs(sphere.radius);
    const glm::vec3 m = origin - sphere.center;
    const float b = glm::dot(m, unitDirection);
    const float c = glm::dot(m, m) - radius * radius;
    if (c < 0.0f) return std::nullopt;  // starts inside
    if (b > 0.0f) return std::nullopt;  // outside and pointing away
    const float discriminant = b * b - c;
    if (discriminant < 0.0f) return std::nullopt;  // passes beside it
    const float t = std::max(0.0f, -b - std::sqrt(discriminant));
    if (t > maxDistance) return std::nullopt;
    const glm::vec3 point = origin + unitDirection * t;
    const glm::vec3 normal = radius > 0.0f ? (point - sphere.center) / radius : -unitDirection;
    return RayHit{t, point, normal};
}

std::optional<RayHit> Raycast(glm::vec3 origin, glm::vec3 unitDirection, float maxDistance, const Shape& shape) {
    return std::visit([&](const auto& s) { return Raycast(origin, unitDirection, maxDistance, s); }, shape);
}

std::optional<RayInterval> RayThroughAabb(glm::vec3 origin, glm::vec3 unitDirection, const Aabb& box) {
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        if (std::abs(unitDirection[i]) < kParallel) {
            if (origin[i] < box.min[i] || origin[i] > box.max[i]) return std::nullopt;
            continue;
        }
        float t1 = (box.min[i] - origin[i]) / unitDirection[i];
        float t2 = (box.max[i] - origin[i]) / unitDirection[i];
        if (t1 > t2) std::swap(t1, t2);
        enter = std::max(enter, t1);
        exit = std::min(exit, t2);
    }
    if (enter > exit) return std::nullopt;
    return RayInterval{enter, exit};
}

}  // namespace engine::physics
