#pragma once
#include <optional>
#include <variant>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// The collider shapes of the trigger physics and their exact tests. Everything is in world space
// and single precision; "touching" counts as overlapping, so a volume laid flush against another
// reports contact.
namespace engine::physics {

struct Aabb {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z &&
               o.min.z <= max.z;
    }
    bool Contains(glm::vec3 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
};

// A box turned by `rotation` about its centre. Negative half extents are read as their absolute
// value (a mirrored scale still gives a box); a rotation that is not unit length is normalised.
struct OrientedBox {
    glm::vec3 center{0.0f};
    glm::vec3 halfExtents{0.5f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// A negative radius is read as its absolute value.
struct Sphere {
    glm::vec3 center{0.0f};
    float radius = 0.5f;
};

using Shape = std::variant<OrientedBox, Sphere>;

// A box with its rotation expanded to three unit axes, the form every test works on. Building
// one costs a quaternion-to-matrix conversion, so the world keeps them per proxy.
struct BoxFrame {
    glm::vec3 center{0.0f};
    glm::vec3 axis[3]{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    glm::vec3 halfExtents{0.5f};

    static BoxFrame From(const OrientedBox& box);
    glm::vec3 ToLocal(glm::vec3 worldPoint) const;
};

Aabb WorldAabb(const OrientedBox& box);
Aabb WorldAabb(const BoxFrame& box);
Aabb WorldAabb(const Sphere& sphere);
Aabb WorldAabb(const Shape& shape);

// Separating-axis test over the 15 candidate axes (3 + 3 face normals, 9 edge cross products).
// The cross-product axes of (nearly) parallel edges degenerate to zero length; a small slack on
// the projected radii keeps those from reporting a false separation, and the face axes decide.
bool Overlaps(const BoxFrame& a, const BoxFrame& b);
bool Overlaps(const BoxFrame& box, const Sphere& sphere);
bool Overlaps(const OrientedBox& a, const OrientedBox& b);
bool Overlaps(const OrientedBox& box, const Sphere& sphere);
bool Overlaps(const Sphere& sphere, const OrientedBox& box);
bool Overlaps(const Sphere& a, const Sphere& b);
bool Overlaps(const Shape& a, const Shape& b);

struct RayHit {
    float distance = 0.0f;  // along the normalised direction
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  // unit outward normal of the surface hit
};

// Ray casts take a unit direction. A ray that starts inside a shape does not hit it (it never
// enters it): probing downwards from inside a large volume then finds what lies below instead of
// stopping at distance 0. A ray starting exactly on the surface and pointing in hits at 0.
std::optional<RayHit> Raycast(glm::vec3 origin, glm::vec3 unitDirection, float maxDistance, const BoxFrame& box);
std::optional<RayHit> Raycast(glm::vec3 origin, glm::vec3 unitDirection, float maxDistance, const OrientedBox& box);
std::optional<RayHit> Raycast(glm::vec3 origin, glm::vec3 unitDirection, float maxDistance, const Sphere& sphere);
std::optional<RayHit> Raycast(glm::vec3 origin, glm::vec3 unitDirection, float maxDistance, const Shape& shape);

// The parametric interval [tEnter, tExit] in which a ray crosses a box, or nothing when it misses
// (slab test; an axis-parallel ray outside a slab misses). Used for the broad phase's cell walk.
struct RayInterval {
    float enter;
    float exit;
};
std::optional<RayInterval> RayThroughAabb(glm::vec3 origin, glm::vec3 unitDirection, const Aabb& box);

}  // namespace engine::physics
