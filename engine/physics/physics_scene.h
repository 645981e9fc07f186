#pragma once
#include <vector>

#include "engine/physics/physics_world.h"

namespace engine {

class Collider;
class Component;

// The runtime's side of the trigger physics: keeps each live collider's proxy in step with its
// Transform and turns the world's events into OnTriggerEnter/Stay/Exit of the behaviours on both
// objects of a pair (at least one of them a trigger).
class PhysicsScene {
public:
    // The newest physics scene is the current one until it is destroyed (colliders join it).
    PhysicsScene();
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;
    static PhysicsScene& Current();

    void Add(Collider* collider);
    void Remove(Collider* collider);
    void Step();            // one fixed step: shapes, overlap search, dispatch
    void SyncTransforms();  // proxies follow their transforms (before a step or a ray cast)
    physics::PhysicsWorld& world() { return world_; }
    const std::vector<Collider*>& colliders() const { return colliders_; }

private:
    // kind: a physics::TriggerEventKind as a number.
    static bool Handles(const Component& component, int kind);
    static const std::vector<Component*>& TriggerTargets(Collider& collider, int kind);

    physics::PhysicsWorld world_;
    std::vector<Collider*> colliders_;
    PhysicsScene* previous_ = nullptr;
};

}  // namespace engine
