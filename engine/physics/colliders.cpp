#include "engine/physics/colliders.h"

#include <algorithm>
#include <cassert>

#include "engine/core/game_object.h"
#include "engine/physics/physics_scene.h"

namespace engine {
namespace {

std::uint64_t UserIdOf(const Object* object) {
    const ObjectId id = object->id();
    return (std::uint64_t(id.index) << 32) | id.generation;
}

Collider* ColliderOf(std::uint64_t userId) {
    const ObjectId id{static_cast<std::uint32_t>(userId >> 32), static_cast<std::uint32_t>(userId)};
    return dynamic_cast<Collider*>(Object::Find(id));
}

}  // namespace

void Collider::OnEnable() { PhysicsScene::Current().Add(this); }
void Collider::OnDisable() { PhysicsScene::Current().Remove(this); }

physics::Shape BoxCollider::WorldShape() const {
    const Transform* t = transform();
    const glm::vec3 scale = t->lossyScale();
    return physics::OrientedBox{t->TransformPoint(center), glm::abs(size * scale) * 0.5f, t->rotation()};
}

physics::Shape SphereCollider::WorldShape() const {
    const Transform* t = transform();
    const glm::vec3 scale = glm::abs(t->lossyScale());
    return physics::Sphere{t->TransformPoint(center), radius * std::max({scale.x, scale.y, scale.z})};
}

namespace {
PhysicsScene* currentPhysics = nullptr;
}  // namespace

PhysicsScene::PhysicsScene() : previous_(currentPhysics) { currentPhysics = this; }
PhysicsScene::~PhysicsScene() { currentPhysics = previous_; }

PhysicsScene& PhysicsScene::Current() {
    assert(currentPhysics && "no engine::PhysicsScene exists");
    return *currentPhysics;
}

void PhysicsScene::Add(Collider* collider) {
    if (collider->proxy_ != physics::kNoProxy) return;
    physics::ProxyDesc desc;
    desc.shape = collider->WorldShape();
    desc.isTrigger = collider->isTrigger;
    desc.layer = collider->gameObject()->layer;
    desc.userId = UserIdOf(collider);
    collider->proxy_ = world_.Add(desc);
    colliders_.push_back(collider);
}

void PhysicsScene::Remove(Collider* collider) {
    if (collider->proxy_ == physics::kNoProxy) return;
    world_.Remove(collider->proxy_);  // the contact's Exit comes with the next step
    collider->proxy_ = physics::kNoProxy;
    std::erase(colliders_, collider);
}

void PhysicsScene::SyncTransforms() {
    for (Collider* c : colliders_) {
        world_.SetShape(c->proxy_, c->WorldShape());
        world_.SetTrigger(c->proxy_, c->isTrigger);
        world_.SetLayer(c->proxy_, c->gameObject()->layer);
    }
}

void PhysicsScene::Step() {
    SyncTransforms();
    // Callbacks may enable or disable colliders; the event list stays valid while we walk it.
    const std::vector<physics::TriggerEvent> events = world_.Step();
    for (const physics::TriggerEvent& e : events) {
        Collider* a = ColliderOf(e.userA);
        Collider* b = ColliderOf(e.userB);
        if (!a || !b) continue;  // one side was destroyed: nobody to tell, or nothing to name
        auto deliver = [&](Collider* receiver, Collider* other) {
            GameObject* object = receiver->gameObject();
            // Snapshot: a callback may add or remove components.
            std::vector<Component*> targets;
            for (const auto& component : object->components()) targets.push_back(component.get());
            const Ref<Collider> otherRef(other);
            for (Component* component : targets) {
                if (!Ref<Component>(component) || !component->isActiveAndEnabled() || !otherRef) continue;
                switch (e.kind) {
                    case physics::TriggerEventKind::Enter: component->OnTriggerEnter(other); break;
                    case physics::TriggerEventKind::Stay: component->OnTriggerStay(other); break;
                    case physics::TriggerEventKind::Exit: component->OnTriggerExit(other); break;
                }
            }
        };
        deliver(a, b);
        if (Ref<Collider>(b) && Ref<Collider>(a)) deliver(b, a);
    }
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      std::uint32_t layerMask) {
    physics::RaycastFilter filter;
    filter.layerMask = layerMask;
    PhysicsScene::Current().SyncTransforms();
    auto result = PhysicsScene::Current().world().Raycast(origin, direction, maxDistance, filter);
    if (!result) return false;
    hit.collider = ColliderOf(result->userId);
    hit.point = result->point;
    hit.normal = result->normal;
    hit.distance = result->distance;
    return hit.collider != nullptr;
}

}  // namespace engine
