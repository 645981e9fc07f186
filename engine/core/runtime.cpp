/*
 * Runs the game frame by frame and takes components through Awake, OnEnable, Start, the update
 * callbacks, OnDisable and OnDestroy. Frame sets the order of the steps, and the call lists hold
 * the components each step visits. Register and Unregister keep those lists in line with the
 * enabled state, while flags on components and objects stop callbacks from running twice.
 * Destruction runs the callbacks first, then makes the ids stale, and parks the memory in
 * graveyards until SweepDestroyed frees it.
 */
#include "engine/core/runtime.h"

#include <algorithm>
#include <cassert>
#include <chrono>

#include "engine/content/asset_database.h"
#include "engine/content/scene_manager.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"
#include "engine/physics/physics_scene.h"

namespace engine {
namespace {

// Each runtime restores its predecessor when it ends, so nested runtimes must be destroyed in
// reverse order of creation.
Runtime* current = nullptr;

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// --- CallList --------------------------------------------------------------------------------

void CallList::Add(Component* component) {
    // The slot doubles as the membership flag: negative means not in this list, so adding twice
    // does nothing. A component added during a walk goes to the end and is still reached by that
    // walk.
    int& slot = component->listSlot_[slotIndex_];
    if (slot >= 0) return;
    slot = static_cast<int>(items_.size());
    items_.push_back(component);
    ++live_;
}

void CallList::Remove(Component* component) {
    int& slot = component->listSlot_[slotIndex_];
    if (slot < 0) return;
    // Leaves a hole instead of erasing, which keeps the index of a running walk and the slots of
    // the other components valid.
    items_[static_cast<std::size_t>(slot)] = nullptr;
    slot = -1;
    --live_;
}

// Closes the holes in order and rewrites the slots of the components. Walk calls it only when the
// outermost walk ends and fewer than half the entries are live: 4 live of 10 compacts, 5 of 10
// does not.
void CallList::Compact() {
    std::size_t out = 0;
    for (Component* c : items_) {
        if (!c) continue;
        c->listSlot_[slotIndex_] = static_cast<int>(out);
        items_[out++] = c;
    }
    items_.resize(out);
}

std::vector<Component*> CallList::TakeAll() {
    std::vector<Component*> taken;
    taken.reserve(live_);
    for (Component* c : items_) {
        if (!c) continue;
        // Clearing the slot lets a component be queued again while the caller works through the
        // batch, but Remove can no longer withdraw it from that batch.
        c->listSlot_[slotIndex_] = -1;
        taken.push_back(c);
    }
    items_.clear();
    live_ = 0;
    return taken;
}

// --- Runtime ---------------------------------------------------------------------------------

Runtime::Runtime() : previous_(current) {
    // Set before the parts are built, so that code run by their constructors can already reach
    // this runtime through Current.
    current = this;
    realStart_ = SteadySeconds();
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", "", -1);
    activeOwned_ = std::make_unique<Scene>("Untitled", "", -1);
    active_ = activeOwned_.get();
    scheduler_ = std::make_unique<Scheduler>();
    physics_ = std::make_unique<PhysicsScene>();
    assets_ = std::make_unique<AssetDatabase>();
    sceneManager_ = std::make_unique<SceneManager>(*this);
}

// Current still returns this runtime until the last line, so the callbacks can use it. Scheduled
// work is dropped before the objects' memory goes, and that memory is freed while the assets,
// physics and scenes still exist.
Runtime::~Runtime() {
    // Quitting runs OnDisable and OnDestroy like a scene change, then frees everything.
    for (Scene* scene : {active_, persistent_.get()}) {
        while (!scene->roots_.empty()) DestroyNow(scene->roots_.back().get());
    }
    scheduler_->Clear();
    graveyard_.clear();
    componentGraveyard_.clear();
    sceneManager_.reset();
    assets_.reset();
    physics_.reset();
    activeOwned_.reset();
    persistent_.reset();
    current = previous_;
}

// Code that may run without a runtime must ask HasCurrent first.
Runtime& Runtime::Current() {
    assert(current && "no engine::Runtime exists");
    return *current;
}

bool Runtime::HasCurrent() { return current != nullptr; }

void Runtime::AddFrameService(std::function<void(double)> service) { frameServices_.push_back(std::move(service)); }

// Looks for a last root again after each destroy, so roots that OnDestroy adds to the old scene go
// too. Objects in the persistent scene are not touched.
Scene* Runtime::ReplaceActiveScene(std::string name, std::string path, int buildIndex) {
    if (active_) {
        while (!active_->roots_.empty()) DestroyNow(active_->roots_.back().get());
    }
    activeOwned_ = std::make_unique<Scene>(std::move(name), std::move(path), buildIndex);
    active_ = activeOwned_.get();
    return active_;
}

void Runtime::RunFrames(int count, double unscaledDt) {
    for (int i = 0; i < count; ++i) Frame(unscaledDt);
}

void Runtime::Frame(double unscaledDt) {
    Clock& c = clock_;
    c.frameCount += 1;
    c.unscaledDeltaTime = unscaledDt;
    c.unscaledTime += unscaledDt;
    // The cap applies before the scale, and to scaled time only. With a maximum of 0.25 and a
    // scale of 0.5, a one-second frame adds 0.125 to time but 1 to unscaledTime.
    c.deltaTime = std::min(unscaledDt, c.maximumDeltaTime) * c.timeScale;
    c.time += c.deltaTime;

    // A component enabled later in the frame waits for the next frame's pass, since it joins the
    // update lists only after its Start.
    RunPendingStarts();

    // Fixed steps catch up with scaled time; a frozen clock runs none.
    c.fixedAccumulator += c.deltaTime;
    // With a step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over. The small
    // tolerance keeps a rounding error from pushing a due step into the next frame, and the test
    // for a positive step prevents an endless loop.
    while (c.fixedAccumulator + 1e-9 >= c.fixedDeltaTime && c.fixedDeltaTime > 0) {
        c.fixedAccumulator -= c.fixedDeltaTime;
        FixedStep();
    }

    // Classes without a callback leave its list after the first call (the default clears the flag).
    update_.Walk([this](Component* component) {
        if (component->destroyed_) return;
        component->Update();
        // Update may already have disabled or destroyed the component; Remove then finds a
        // negative slot and does nothing. Register tests the same flag, so enabling it again does
        // not bring it back.
        if (!component->hasUpdate_) update_.Remove(component);
    });
    // Runs between the two walks, so LateUpdate sees what the routines changed.
    scheduler_->Step();
    late_.Walk([this](Component* component) {
        if (component->destroyed_) return;
        component->LateUpdate();
        if (!component->hasLateUpdate_) late_.Remove(component);
    });

    MainThread::Drain();
    // Services get the raw frame time, neither capped nor scaled, so they keep advancing while the
    // game is frozen.
    for (auto& service : frameServices_) service(unscaledDt);

    SweepDestroyed();
    // Comes last, when no call list is being walked, so a switch cannot pull objects from under
    // this frame's callbacks.
    sceneManager_->ApplyPendingSwitch();
}

void Runtime::FixedStep() {
    Clock& c = clock_;
    // While this is set, Time reads the fixed clock. It stays set through the physics step, which
    // follows FixedUpdate so that changes made there count in the same step.
    c.inFixedStep = true;
    c.fixedTime += c.fixedDeltaTime;
    fixed_.Walk([this](Component* component) {
        if (component->destroyed_) return;
        component->FixedUpdate();
        if (!component->hasFixedUpdate_) fixed_.Remove(component);
    });
    physics_->Step();
    c.inFixedStep = false;
}

void Runtime::RunPendingStarts() {
    // Starts made pending by other Starts run in the same pass.
    while (!pendingStarts_.empty()) {
        for (Component* component : pendingStarts_.TakeAll()) {
            // An earlier Start in this batch may have disabled or destroyed this component, and
            // leaving the list cannot take it out of the batch, so its state is tested again. The
            // pointer is still good because destroyed components are freed only in the sweep.
            if (!component->enabledCalled_ || component->destroyed_ || component->started_) continue;
            // Set before the call, so that a component which disables and enables itself in Start
            // goes to the update lists instead of being queued again.
            component->started_ = true;
            component->Start();
            if (component->enabledCalled_ && !component->destroyed_) Register(component);
        }
    }
}

// --- Lifecycle -------------------------------------------------------------------------------

void Runtime::Register(Component* component) {
    if (!component->started_) {
        pendingStarts_.Add(component);
        return;
    }
    if (component->hasFixedUpdate_) fixed_.Add(component);
    if (component->hasUpdate_) update_.Add(component);
    if (component->hasLateUpdate_) late_.Add(component);
}

void Runtime::Unregister(Component* component) {
    pendingStarts_.Remove(component);
    fixed_.Remove(component);
    update_.Remove(component);
    late_.Remove(component);
}

void Runtime::EnableComponent(Component* component) {
    if (component->enabledCalled_ || component->destroyed_) return;
    // Set before the callbacks, so a nested request to enable from OnEnable returns at once.
    component->enabledCalled_ = true;
    component->ConnectSubscriptions();
    component->OnEnable();
    // OnEnable may have disabled or destroyed the component; registering it then would leave a
    // pointer in the lists that outlives it.
    if (component->enabledCalled_ && !component->destroyed_) Register(component);
}

void Runtime::DisableComponent(Component* component) {
    if (!component->enabledCalled_) return;
    component->enabledCalled_ = false;
    // Leaves the lists before OnDisable, so no later step of the frame calls it. Subscriptions are
    // cut last and are still connected while OnDisable runs.
    Unregister(component);
    component->OnDisable();
    component->DisconnectSubscriptions();
}

void Runtime::ComponentAttached(Component* component) {
    GameObject* object = component->gameObject_;
    // On an inactive object nothing runs yet, not even Awake; Activate makes up for it later.
    if (!object->activeInHierarchy_) return;
    if (!component->awoken_) {
        component->awoken_ = true;
        component->Awake();
    }
    if (component->enabled_ && object->activeInHierarchy_) EnableComponent(component);
}

// Expects enabled_ to hold the new value already. On an inactive object the change is only stored,
// and Activate reads it later.
void Runtime::OnComponentEnabledChanged(Component* component) {
    GameObject* object = component->gameObject_;
    if (!object || !object->activeInHierarchy_) return;
    if (component->enabled_)
        EnableComponent(component);
    else
        DisableComponent(component);
}

// Works from parent to child. The active flag is set first, so a component added during Awake is
// woken at once by ComponentAttached; when the loop reaches it, awoken_ and enabledCalled_ prevent
// a second round.
void Runtime::Activate(GameObject* object) {
    object->activeInHierarchy_ = true;
    // Components may be added during Awake; walk by index. Each callback may deactivate the object.
    for (std::size_t i = 0; i < object->components_.size(); ++i) {
        if (!object->activeInHierarchy_) return;
        Component* component = object->components_[i].get();
        if (component->destroyed_) continue;
        if (!component->awoken_) {
            component->awoken_ = true;
            component->Awake();
        }
        if (component->enabled_ && object->activeInHierarchy_) EnableComponent(component);
    }
    for (std::size_t i = 0; i < object->children_.size(); ++i) {
        if (!object->activeInHierarchy_) return;
        GameObject* child = object->children_[i].get();
        // A callback may already have activated this child through RefreshActive, hence the test
        // of its hierarchy flag.
        if (child->activeSelf_ && !child->activeInHierarchy_ && !child->destroyed_) Activate(child);
    }
}

void Runtime::Deactivate(GameObject* object) {
    object->activeInHierarchy_ = false;
    for (auto& component : object->components_) DisableComponent(component.get());
    // Follows the OnDisable calls, so routines they start on this object are stopped as well.
    scheduler_->StopAllOnObject(object);
    for (std::size_t i = 0; i < object->children_.size(); ++i) {
        GameObject* child = object->children_[i].get();
        if (child->activeInHierarchy_) Deactivate(child);
    }
}

void Runtime::RefreshActive(GameObject* object) {
    // A root counts as having an active parent as long as it belongs to a scene. Templates and
    // objects without a scene stay inactive whatever activeSelf_ says.
    const bool parentActive = object->parent_ ? object->parent_->activeInHierarchy_ : object->scene_ != nullptr;
    const bool shouldBeActive =
        object->activeSelf_ && parentActive && !object->template_ && !object->destroyed_ && object->scene_ != nullptr;
    if (shouldBeActive == object->activeInHierarchy_) return;
    if (shouldBeActive)
        Activate(object);
    else
        Deactivate(object);
}

void Runtime::DestroyDeferred(GameObject* object) {
    if (!object || object->destroyed_ || object->destroyPending_) return;
    object->destroyPending_ = true;
    deferredDestroys_.push_back(object->id());
}

void Runtime::DestroyDeferred(Component* component) {
    if (!component || component->destroyed_ || component->destroyPending_) return;
    component->destroyPending_ = true;
    deferredDestroys_.push_back(component->id());
}

void Runtime::CallOnDestroy(GameObject* object) {
    for (auto& component : object->components_) {
        if (component->destroyed_) continue;
        // Set before OnDestroy, so a callback that destroys its own component again returns early.
        // Components that never woke get no OnDestroy.
        component->destroyed_ = true;
        if (component->awoken_) component->OnDestroy();
    }
    for (auto& child : object->children_) CallOnDestroy(child.get());
}

// Runs after CallOnDestroy has finished the whole tree, so Refs between its objects still resolve
// inside those callbacks. Afterwards they read absent, although the memory remains.
void Runtime::ReleaseTree(GameObject* object) {
    object->destroyed_ = true;
    for (auto& component : object->components_) {
        scheduler_->StopAll(component.get());
        scheduler_->CancelInvokes(component.get());
        component->ReleaseId();
    }
    for (auto& child : object->children_) ReleaseTree(child.get());
    object->ReleaseId();
}

// Takes the object from the list that owns it: its parent's children or its scene's roots. Its own
// children stay attached and are freed with it. If it is not found the result is null, and
// DestroyNow leaves the memory with whoever holds it.
std::unique_ptr<GameObject> Runtime::Unlink(GameObject* object) {
    auto& siblings =
        object->parent_ ? object->parent_->children_ : (object->scene_ ? object->scene_->roots_ : graveyard_);
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == object; });
    if (it == siblings.end()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    siblings.erase(it);
    object->parent_ = nullptr;
    return owned;
}

void Runtime::DestroyNow(GameObject* object) {
    if (!object || object->destroyed_) return;
    // OnDisable thus runs through the whole active tree before the first OnDestroy.
    if (object->activeInHierarchy_) Deactivate(object);
    CallOnDestroy(object);
    ReleaseTree(object);
    // The memory stays until the end of the frame, so loops that hold the object can finish.
    if (auto owned = Unlink(object)) graveyard_.push_back(std::move(owned));
}

void Runtime::DestroyNow(Component* component) {
    if (!component || component->destroyed_) return;
    // Other code counts on every object having a Transform: delayed destroys use it as their
    // owner, and DontDestroyOnLoad finds the root through it.
    if (dynamic_cast<Transform*>(component)) {
        Debug::LogError("a Transform cannot be destroyed; destroy its GameObject instead");
        return;
    }
    DisableComponent(component);
    component->destroyed_ = true;
    if (component->awoken_) component->OnDestroy();
    scheduler_->StopAll(component);
    scheduler_->CancelInvokes(component);
    component->ReleaseId();
    auto& list = component->gameObject_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == component; });
    if (it != list.end()) {
        // Kept until the sweep, because a walk or callback further up the stack may still be using
        // the component.
        componentGraveyard_.push_back(std::move(*it));
        list.erase(it);
    }
}

void Runtime::SweepDestroyed() {
    // Destroys requested during the sweep (from OnDestroy) are handled in the same sweep.
    while (!deferredDestroys_.empty()) {
        // OnDestroy can add requests, which would invalidate a loop over the member itself. A
        // moved-from vector has no specified content, hence the clear.
        auto batch = std::move(deferredDestroys_);
        deferredDestroys_.clear();
        for (ObjectId id : batch) {
            // If a parent and its child are both in the batch, destroying the parent makes the
            // child's id stale. Find then returns null, both casts fail and the entry is skipped.
            Object* target = Object::Find(id);
            if (auto* object = dynamic_cast<GameObject*>(target))
                DestroyNow(object);
            else if (auto* component = dynamic_cast<Component*>(target))
                DestroyNow(component);
        }
    }
    graveyard_.clear();
    componentGraveyard_.clear();
}

void Runtime::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // A child cannot stay behind alone, so the whole tree of its root moves. The active state does
    // not change and no callbacks run.
    GameObject* root = object->transform()->root()->gameObject();
    if (root->scene_ == persistent_.get() || !root->scene_) return;
    auto& roots = root->scene_->roots_;
    auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& p) { return p.get() == root; });
    if (it == roots.end()) return;
    std::unique_ptr<GameObject> owned = std::move(*it);
    roots.erase(it);
    std::function<void(GameObject*)> move = [&](GameObject* o) {
        // Each object stores its own scene, so the whole tree needs the update; a pointer to the
        // old scene would dangle once that scene is replaced.
        o->scene_ = persistent_.get();
        for (auto& child : o->children_) move(child.get());
    };
    move(root);
    persistent_->roots_.push_back(std::move(owned));
}

// --- Free functions --------------------------------------------------------------------------

void Destroy(GameObject* object) { Runtime::Current().DestroyDeferred(object); }
void Destroy(Component* component) { Runtime::Current().DestroyDeferred(component); }
void DestroyImmediate(GameObject* object) { Runtime::Current().DestroyNow(object); }
void DestroyImmediate(Component* component) { Runtime::Current().DestroyNow(component); }
void DontDestroyOnLoad(GameObject* object) { Runtime::Current().DontDestroyOnLoad(object); }

void Destroy(GameObject* object, float delay) {
    if (!object) return;
    if (delay <= 0) {
        Destroy(object);
        return;
    }
    // Weak on purpose: if the object goes before the delay ends, Get returns null and Destroy
    // ignores it.
    Ref<GameObject> target(object);
    // A timed call needs an owner; the object's Transform lives exactly as long as the object.
    Runtime::Current().scheduler().Invoke(
        object->transform(), [target] { Destroy(target.Get()); }, delay, 0);
}

// --- Time ------------------------------------------------------------------------------------

namespace {
Runtime::Clock& clk() { return Runtime::Current().clock(); }
}  // namespace

float Time::deltaTime() {
    const auto& c = clk();
    // Movement code written with deltaTime thus gets the right step in both Update and
    // FixedUpdate.
    return static_cast<float>(c.inFixedStep ? c.fixedDeltaTime : c.deltaTime);
}
float Time::unscaledDeltaTime() { return static_cast<float>(clk().unscaledDeltaTime); }
float Time::fixedDeltaTime() { return static_cast<float>(clk().fixedDeltaTime); }
// Near 100000 seconds neighbouring floats are about 0.008 apart; timeAsDouble keeps the precision.
float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::timeAsDouble() {
    const auto& c = clk();
    return c.inFixedStep ? c.fixedTime : c.time;
}
float Time::unscaledTime() { return static_cast<float>(clk().unscaledTime); }
float Time::timeScale() { return static_cast<float>(clk().timeScale); }
// Negative scales become 0, so time never runs backwards. At 0, deltaTime is 0 and no new fixed
// steps fall due.
void Time::SetTimeScale(float scale) { clk().timeScale = std::max(0.0f, scale); }
int Time::frameCount() { return clk().frameCount; }
// Headless runs use frame time, not the wall clock, so that they repeat exactly.
float Time::realtimeSinceStartup() { return static_cast<float>(clk().unscaledTime); }

}  // namespace engine
