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

// A proxy's user id is always its collider's object id, and ids are never reused, so whatever
// still answers to it is that collider.
Collider* ColliderOf(std::uint64_t userId) {
    const ObjectId id{static_cast<std::uint32_t>(userId >> 32), static_cast<std::uint32_t>(userId)};
    return static_cast<Collider*>(Object::Find(id));
}

}  // namespace

WorldPlacement::WorldPlacement(const Transform& t) : transform(&t) {
    for (const GameObject* o = t.gameObject(); o; o = o->parent()) {
        if (depth == kMaxDepth) {
            depth = 0;
            rotation = t.rotation();
            scale = t.lossyScale();
            return;
        }
        chain[depth++] = o->transform();
    }
    // Outermost first, as rotation() and lossyScale() multiply.
    rotation = chain[depth - 1]->localRotation;
    scale = chain[depth - 1]->localScale;
    for (int i = depth - 2; i >= 0; --i) {
        rotation = rotation * chain[i]->localRotation;
        scale = scale * chain[i]->localScale;
    }
}

glm::vec3 WorldPlacement::TransformPoint(const glm::vec3& local) const {
    if (depth == 0) return transform->TransformPoint(local);
    glm::vec3 p = local;
    for (int i = 0; i < depth; ++i) {
        const Transform& level = *chain[i];
        p = level.localPosition + level.localRotation * (level.localScale * p);
    }
    return p;
}

void Collider::OnEnable() { PhysicsScene::Current().Add(this); }
void Collider::OnDisable() { PhysicsScene::Current().Remove(this); }

physics::Shape Collider::WorldShape() const { return ShapeAt(WorldPlacement(*gameObject()->transform())); }

physics::Shape BoxCollider::ShapeAt(const WorldPlacement& placement) const {
    return physics::OrientedBox{placement.TransformPoint(center), glm::abs(size * placement.scale) * 0.5f,
                                placement.rotation};
}

physics::Shape SphereCollider::ShapeAt(const WorldPlacement& placement) const {
    const glm::vec3 scale = glm::abs(placement.scale);
    return physics::Sphere{placement.TransformPoint(center), radius * std::max({scale.x, scale.y, scale.z})};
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
    // Colliders, their objects and transforms are scattered on the heap: each is asked for a few
    // colliders ahead, so that the fetches overlap instead of waiting one after the other.
    constexpr std::size_t kAhead = 8;
    const std::size_t n = colliders_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(colliders_[i + kAhead]);
        if (i + kAhead / 2 < n) __builtin_prefetch(colliders_[i + kAhead / 2]->gameObject());
        if (i + kAhead / 4 < n) __builtin_prefetch(colliders_[i + kAhead / 4]->gameObject()->transform());
        Collider* c = colliders_[i];
        const GameObject* object = c->gameObject();
        world_.Sync(c->proxy_, c->ShapeAt(WorldPlacement(*object->transform())), c->isTrigger, object->layer);
    }
}

bool PhysicsScene::Handles(const Component& component, int kind) {
    switch (kind) {
        case 0: return component.hasTriggerEnter_;
        case 1: return component.hasTriggerStay_;
        default: return component.hasTriggerExit_;
    }
}

const std::vector<Component*>& PhysicsScene::TriggerTargets(Collider& collider, int kind) {
    const GameObject& object = *collider.gameObject();
    if (!collider.targetsKnown_ || collider.targetsVersion_ != object.componentsVersion()) {
        for (int k = 0; k < 3; ++k) {
            collider.triggerTargets_[k].clear();
            for (const auto& component : object.components())
                if (Handles(*component, k)) collider.triggerTargets_[k].push_back(component.get());
        }
        collider.targetsVersion_ = object.componentsVersion();
        collider.targetsKnown_ = true;
    }
    return collider.triggerTargets_[kind];
}

void PhysicsScene::Step() {
    SyncTransforms();
    // Callbacks may enable or disable colliders; the world keeps its event list until the next
    // step, so it is walked in place.
    const std::vector<physics::TriggerEvent>& events = world_.Step();
    for (const physics::TriggerEvent& e : events) {
        Collider* a = ColliderOf(e.userA);
        Collider* b = ColliderOf(e.userB);
        if (!a || !b) continue;  // one side was destroyed: nobody to tell, or nothing to name
        const int kind = static_cast<int>(e.kind);
        auto deliver = [&](Collider* receiver, Collider* other) {
            // A callback may add or remove components of the object: the list is only rebuilt
            // when the next event for this collider comes, so it holds still while it is walked.
            const std::vector<Component*>& targets = TriggerTargets(*receiver, kind);
            const ObjectId otherId = other->id();
            for (std::size_t i = 0; i < targets.size(); ++i) {
                Component* component = targets[i];
                // Gone or switched off by an earlier callback of this event, or the other side is.
                if (!Object::Find(component->id()) || !component->isActiveAndEnabled() || !Object::Find(otherId))
                    continue;
                switch (e.kind) {
                    case physics::TriggerEventKind::Enter: component->OnTriggerEnter(other); break;
                    case physics::TriggerEventKind::Stay: component->OnTriggerStay(other); break;
                    case physics::TriggerEventKind::Exit: component->OnTriggerExit(other); break;
                }
                if (!Handles(*component, kind)) receiver->targetsKnown_ = false;  // a default callback
            }
        };
        deliver(a, b);
        if (Object::Find(b->id()) && Object::Find(a->id())) deliver(b, a);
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
