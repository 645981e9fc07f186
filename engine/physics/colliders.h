#pragma once
#include <glm/vec3.hpp>

#include "engine/content/reflect.h"
#include "engine/core/component.h"
#include "engine/physics/physics_world.h"

namespace engine {

// A volume in the trigger physics. While enabled and active it owns one proxy of the scene's
// physics world; its world shape follows its Transform at every fixed step.
class Collider : public Component {
public:
    bool isTrigger = false;
    glm::vec3 center{0.0f};  // in the object's local space

    virtual physics::Shape WorldShape() const = 0;
    physics::ProxyHandle proxy() const { return proxy_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsScene;
    physics::ProxyHandle proxy_ = physics::kNoProxy;
};

class BoxCollider final : public Collider {
public:
    glm::vec3 size{1.0f};
    physics::Shape WorldShape() const override;
};

class SphereCollider final : public Collider {
public:
    float radius = 0.5f;
    physics::Shape WorldShape() const override;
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
