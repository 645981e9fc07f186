#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace engine {

class Component;
class GameObject;
class Object;
class Scheduler;

// One of the lists the frame loop walks. Components remember their slot, so removal during a walk
// is O(1): the slot is cleared and the list compacted when no walk is running.
class CallList {
public:
    explicit CallList(int slotIndex) : slotIndex_(slotIndex) {}
    void Add(Component* component);
    void Remove(Component* component);
    template <class Fn>
    void Walk(Fn&& fn);
    std::vector<Component*> TakeAll();  // empties the list, in order
    bool empty() const { return live_ == 0; }
    std::size_t size() const { return live_; }

private:
    void Compact();
    std::vector<Component*> items_;
    std::size_t live_ = 0;
    int slotIndex_;
    int walking_ = 0;
};

// The live objects' lifecycle: the scenes, Awake/OnEnable/Start/OnDisable/OnDestroy, the call
// lists of the frame callbacks, the clock, routines and destruction. The frame loop above it
// (engine::Runtime) decides when each step runs. One is current at a time; tests make their own.
class Lifecycle {
public:
    Lifecycle();
    virtual ~Lifecycle();
    Lifecycle(const Lifecycle&) = delete;
    Lifecycle& operator=(const Lifecycle&) = delete;

    static Lifecycle& Current();
    static bool HasCurrent();

    Scene* activeScene() const { return active_; }
    Scene* persistentScene() const { return persistent_.get(); }
    // Makes an empty scene the active one, destroying the previous active scene's objects.
    Scene* ReplaceActiveScene(std::string name, std::string path, int buildIndex);

    Scheduler& scheduler() { return *scheduler_; }

    // Time state, read through engine::Time.
    struct Clock {
        double time = 0, unscaledTime = 0, deltaTime = 0, unscaledDeltaTime = 0;
        double fixedDeltaTime = 0.02, maximumDeltaTime = 1.0 / 3.0, timeScale = 1.0;
        double fixedAccumulator = 0, fixedTime = 0;
        int frameCount = 0;
        bool inFixedStep = false;
    };
    Clock& clock() { return clock_; }

    // Lifecycle entry points used by GameObject, Component and the loaders.
    void RefreshActive(GameObject* root);  // after activeSelf or parent changed
    void OnComponentEnabledChanged(Component* component);
    void ComponentAttached(Component* component);
    void DestroyDeferred(GameObject* object);
    void DestroyDeferred(Component* component);
    void DestroyNow(GameObject* object);
    void DestroyNow(Component* component);
    void DontDestroyOnLoad(GameObject* root);

    std::size_t updateListSize() const { return update_.size(); }

protected:
    // The steps of a frame, in the order the frame loop runs them.
    void AdvanceClock(double unscaledDt);
    void RunPendingStarts();
    bool BeginFixedStep();  // true while scaled time owes a fixed step; the clock then reads fixed time
    void RunFixedUpdates();
    void EndFixedStep();
    void RunUpdates();
    void RunLateUpdates();
    void SweepDestroyed();
    // Quitting: OnDisable and OnDestroy for every object, as on a scene change, then frees them.
    void DestroyEverything();

private:
    void Activate(GameObject* object);
    void Deactivate(GameObject* object);
    void Register(Component* component);
    void Unregister(Component* component);
    void EnableComponent(Component* component);
    void DisableComponent(Component* component);
    void CallOnDestroy(GameObject* object);
    void ReleaseTree(GameObject* object);
    std::unique_ptr<GameObject> Unlink(GameObject* object);

    Clock clock_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> activeOwned_;
    Scene* active_ = nullptr;
    CallList pendingStarts_{0}, fixed_{1}, update_{2}, late_{3};
    std::vector<ObjectId> deferredDestroys_;              // by id, so that destroying twice is harmless
    std::vector<std::unique_ptr<GameObject>> graveyard_;  // destroyed during the frame, freed at its end
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::unique_ptr<Scheduler> scheduler_;
    Lifecycle* previous_ = nullptr;
};

template <class Fn>
void CallList::Walk(Fn&& fn) {
    ++walking_;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (Component* c = items_[i]) fn(c);
    --walking_;
    if (walking_ == 0 && live_ * 2 < items_.size()) Compact();
}

// Destroys at the end of the frame; the object and every Ref to it stay valid until then.
void Destroy(GameObject* object);
void Destroy(Component* component);
void Destroy(GameObject* object, float delay);
void DestroyImmediate(GameObject* object);
void DestroyImmediate(Component* component);
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine
