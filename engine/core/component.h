#pragma once
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

template <class T>
struct Reflect;

// Inside a class body: lets its registration (RAILDUTY_BEHAVIOUR, ...) name private fields.
#define RAILDUTY_REFLECT(Type) friend struct ::engine::Reflect<Type>

class GameObject;
class Transform;
class Collider;

// Something attached to a scene object. Every component can be enabled or disabled; the lifecycle
// callbacks (Awake, OnEnable, ...) live here so that stand-ins such as colliders can react to
// activation too, while game code derives from Behaviour.
class Component : public Object {
public:
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Enabled, and its object active in the hierarchy of a running scene.
    bool isActiveAndEnabled() const;
    // Destroyed now (OnDestroy has run), though the memory lasts to the end of the frame.
    bool destroyed() const { return destroyed_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The defaults only tell the frame loop that the class has no such callback, so that it
    // leaves the call list after its first frame.
    virtual void FixedUpdate() { hasFixedUpdate_ = false; }
    virtual void Update() { hasUpdate_ = false; }
    virtual void LateUpdate() { hasLateUpdate_ = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Likewise for the trigger callbacks: the dispatch passes over a component that has none.
    virtual void OnTriggerEnter(Collider*) { hasTriggerEnter_ = false; }
    virtual void OnTriggerStay(Collider*) { hasTriggerStay_ = false; }
    virtual void OnTriggerExit(Collider*) { hasTriggerExit_ = false; }

private:
    friend class Behaviour;
    friend class GameObject;
    friend class Lifecycle;
    friend class CallList;
    friend class PhysicsScene;
    friend class TemplateCopier;
    friend class ContentLoader;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not: the component is "live"
    bool destroyed_ = false;
    bool destroyPending_ = false;
    // Cleared by the default frame callbacks: a class without one stays out of that call list.
    bool hasFixedUpdate_ = true;
    bool hasUpdate_ = true;
    bool hasLateUpdate_ = true;
    bool hasTriggerEnter_ = true;
    bool hasTriggerStay_ = true;
    bool hasTriggerExit_ = true;
    int listSlot_[4] = {-1, -1, -1, -1};  // position in the pending-start and frame call lists

    // Static-event subscriptions that the runtime connects on enable and disconnects on disable
    // (Behaviour::SubscribeWhileEnabled); type-erased, as the events differ in their arguments.
    struct Subscription {
        void* event;
        void (*connect)(void* event, Component* self);
        void (*disconnect)(void* event, Component* self);
    };
    std::vector<Subscription> subscriptions_;
    void ConnectSubscriptions() {
        for (const Subscription& s : subscriptions_) s.connect(s.event, this);
    }
    void DisconnectSubscriptions() {
        for (const Subscription& s : subscriptions_) s.disconnect(s.event, this);
    }
};

}  // namespace engine
