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
class PhysicsScene;
class SceneManager;
class AssetDatabase;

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

// The runtime: the scenes, the lifecycle, the frame loop and the services behaviours reach
// statically (Time, Random, Debug, scene manager). One is current at a time; tests make their own.
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static bool HasCurrent();

    // One frame of `unscaledDt` seconds; see docs/architecture.md for the order of its steps.
    void Frame(double unscaledDt);
    void RunFrames(int count, double unscaledDt);

    Scene* activeScene() const { return active_; }
    Scene* persistentScene() const { return persistent_.get(); }
    // Makes an empty scene the active one, destroying the previous active scene's objects.
    Scene* ReplaceActiveScene(std::string name, std::string path, int buildIndex);

    Scheduler& scheduler() { return *scheduler_; }
    PhysicsScene& physics() { return *physics_; }
    SceneManager& sceneManager() { return *sceneManager_; }
    AssetDatabase& assets() { return *assets_; }

    // A service pumped once a frame with the unscaled frame time, after the completions posted by
    // workers (the ad network uses this).
    void AddFrameService(std::function<void(double unscaledDt)> service);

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

private:
    void RunPendingStarts();
    void FixedStep();
    void SweepDestroyed();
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
    std::vector<std::function<void(double)>> frameServices_;
    std::vector<ObjectId> deferredDestroys_;              // by id, so that destroying twice is harmless
    std::vector<std::unique_ptr<GameObject>> graveyard_;  // destroyed during the frame, freed at its end
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<PhysicsScene> physics_;
    std::unique_ptr<SceneManager> sceneManager_;
    std::unique_ptr<AssetDatabase> assets_;
    Runtime* previous_ = nullptr;
    double realStart_ = 0;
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
