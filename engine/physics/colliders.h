#pragma once
#include <vector>

#include <glm/vec3.hpp>

#include "engine/content/reflect.h"
#include "engine/core/component.h"
#include "engine/physics/physics_world.h"

namespace engine {

// Where a collider's object stands in the world, from one walk up its parents: the same values,
// to the bit, as Transform's world getters, which each walk the chain again.
struct WorldPlacement {
    static constexpr int kMaxDepth = 16;
    const Transform* chain[kMaxDepth];  // the object's transform first, then its parents
    int depth = 0;                      // 0: deeper than kMaxDepth, the getters answer instead
    const Transform* transform = nullptr;
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};

    explicit WorldPlacement(const Transform& transform);
    glm::vec3 TransformPoint(const glm::vec3& local) const;
};

// A volume in the trigger physics. While enabled and active it owns one proxy of the scene's
// physics world; its world shape follows its Transform at every fixed step.
class Collider : public Component {
public:
    bool isTrigger = false;
    glm::vec3 center{0.0f};  // in the object's local space

    physics::Shape WorldShape() const;
    virtual physics::Shape ShapeAt(const WorldPlacement& placement) const = 0;
    physics::ProxyHandle proxy() const { return proxy_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsScene;
    physics::ProxyHandle proxy_ = physics::kNoProxy;
    // The components of this object with trigger callbacks, as of componentsVersion_: the
    // dispatch reads these instead of every component of the object for every event.
    // By event kind (Enter, Stay, Exit); rebuilt as well when a callback turns out to be the
    // default one.
    std::vector<Component*> triggerTargets_[3];
    std::uint32_t targetsVersion_ = 0;
    bool targetsKnown_ = false;
};

class BoxCollider final : public Collider {
public:
    glm::vec3 size{1.0f};
    physics::Shape ShapeAt(const WorldPlacement& placement) const override;
};

class SphereCollider final : public Collider {
public:
    float radius = 0.5f;
    physics::Shape ShapeAt(const WorldPlacement& placement) const override;
};

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

// Static queries in the style of the game's code.
class Physics {
public:
    // The nearest collider along the ray (objects on the ignore-raycast layer are skipped by the
    // default mask).
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance = 1e9f,
                        std::uint32_t layerMask = physics::kDefaultRaycastLayers);
};

}  // namespace engine

RAILDUTY_BEHAVIOUR(engine::BoxCollider, FIELD(isTrigger), FIELD(center), FIELD(size));
RAILDUTY_BEHAVIOUR(engine::SphereCollider, FIELD(isTrigger), FIELD(center), FIELD(radius));
