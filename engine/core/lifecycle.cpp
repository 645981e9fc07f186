/*
 * Runs the callbacks of components as their objects become active, update and are destroyed, and
 * keeps the frame clock. A component gets Awake once, then OnEnable, and waits in pendingStarts_
 * until Start has run; after that it sits in the update lists it has callbacks for. Destroying
 * ends its routines, releases its id and moves its memory to a graveyard. SweepDestroyed empties
 * the graveyards, so it belongs at the end of a frame, when no walk still holds the objects.
 */
#include "engine/core/lifecycle.h"
#include "engine/core/hierarchy_version.h"

#include <algorithm>
#include <cassert>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// The newest Lifecycle. Each keeps its predecessor in previous_ and puts it back on destruction,
// so nested instances must end in reverse order of creation.
Lifecycle* current = nullptr;

// Lifecycle walks go over a copy of the list: callbacks may change the list under them. What they
// destroy stays in memory (in the graveyards) until the end of the frame, so the copy stays valid.
template <class T>
std::vector<T*> Snapshot(const std::vector<std::unique_ptr<T>>& owned) {
    std::vector<T*> items;
    items.reserve(owned.size());
    for (const auto& item : owned) items.push_back(item.get());
    return items;
}

}  // namespace

// --- CallList --------------------------------------------------------------------------------

void CallList::Add(Component* component) {
    // The component stores its own index in this list, -1 when absent, so a second Add does
    // nothing and Remove needs no search.
    int& slot = component->listSlot_[slotIndex_];
    if (slot >= 0) return;
    slot = static_cast<int>(items_.size());
    items_.push_back(component);
    ++live_;
}

// Leaves a null hole instead of erasing, so the indices stored in other components stay right:
// [A,B,C] without B is [A,null,C], with C still at 2.
void CallList::Remove(Component* component) {
    int& slot = component->listSlot_[slotIndex_];
    if (slot < 0) return;
    items_[static_cast<std::size_t>(slot)] = nullptr;
    slot = -1;
    --live_;
}

// Closes the holes and keeps the order: [A,null,C] becomes [A,C], and C's stored index goes from 2
// to 1.
void CallList::Compact() {
    std::size_t out = 0;
    for (Component* c : items_) {
        if (!c) continue;
        c->listSlot_[slotIndex_] = static_cast<int>(out);
        items_[out++] = c;
    }
    items_.resize(out);
}

// Resets the stored indices, so that a component just taken can be added again while the caller
// works through the result.
std::vector<Component*> CallList::TakeAll() {
    std::vector<Component*> taken;
    taken.reserve(live_);
    for (Component* c : items_) {
        if (!c) continue;
        c->listSlot_[slotIndex_] = -1;
        taken.push_back(c);
    }
    items_.clear();
    live_ = 0;
    return taken;
}

// --- Lifecycle: scenes and frame steps ----------------------------------------------------

Lifecycle::Lifecycle() : previous_(current) {
    current = this;
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", "", -1);
    activeOwned_ = std::make_unique<Scene>("Untitled", "", -1);
    active_ = activeOwned_.get();
    TouchHierarchy();  // new scenes may sit where freed ones were
    scheduler_ = std::make_unique<Scheduler>();
}

Lifecycle::~Lifecycle() {
    DestroyEverything();
    activeOwned_.reset();
    persistent_.reset();
    current = previous_;
}

// DestroyNow unlinks the root, which lets the loop end. The scheduler is cleared before the
// graveyards, while objects its routines may refer to are still in memory.
void Lifecycle::DestroyEverything() {
    for (Scene* scene : {active_, persistent_.get()}) {
        while (!scene->roots_.empty()) DestroyNow(scene->roots_.back().get());
    }
    scheduler_->Clear();
    graveyard_.clear();
    componentGraveyard_.clear();
}

Lifecycle& Lifecycle::Current() {
    assert(current && "no engine::Lifecycle exists");
    return *current;
}

bool Lifecycle::HasCurrent() { return current != nullptr; }

Scene* Lifecycle::ReplaceActiveScene(std::string name, std::string path, int buildIndex) {
    if (active_) {
        while (!active_->roots_.empty()) DestroyNow(active_->roots_.back().get());
    }
    activeOwned_ = std::make_unique<Scene>(std::move(name), std::move(path), buildIndex);
    TouchHierarchy();
    active_ = activeOwned_.get();
    return active_;
}

void Lifecycle::AdvanceClock(double unscaledDt) {
    Clock& c = clock_;
    c.frameCount += 1;
    c.unscaledDeltaTime = unscaledDt;
    c.unscaledTime += unscaledDt;
    c.deltaTime = std::min(unscaledDt, c.maximumDeltaTime) * c.timeScale;
    c.time += c.deltaTime;
    c.fixedAccumulator += c.deltaTime;
}

// Call it until it returns false, with EndFixedStep after each step: 0.05 in the accumulator and a
// step of 0.02 give two steps and carry 0.01 over. The 1e-9 keeps rounding from delaying a step
// that is due; a step of zero would never use up the accumulator.
bool Lifecycle::BeginFixedStep() {
    // Fixed steps catch up with scaled time; a frozen clock runs none.
    Clock& c = clock_;
    if (c.fixedDeltaTime <= 0 || c.fixedAccumulator + 1e-9 < c.fixedDeltaTime) return false;
    c.fixedAccumulator -= c.fixedDeltaTime;
    c.inFixedStep = true;
    c.fixedTime += c.fixedDeltaTime;
    return true;
}

void Lifecycle::EndFixedStep() { clock_.inFixedStep = false; }

// Classes without a callback leave its list after the first call (the default clears the flag).
void Lifecycle::RunFixedUpdates() {
    fixed_.Walk([this](Component* component) {
        if (component->destroyed_) return;
        component->FixedUpdate();
        if (!component->hasFixedUpdate_) fixed_.Remove(component);
    });
}

void Lifecycle::RunUpdates() {
    update_.Walk([this](Component* component) {
        if (component->destroyed_) return;
        component->Update();
        if (!component->hasUpdate_) update_.Remove(component);
    });
}

void Lifecycle::RunLateUpdates() {
    late_.Walk([this](Component* component) {
        if (component->destroyed_) return;
        component->LateUpdate();
        if (!component->hasLateUpdate_) late_.Remove(component);
    });
}

void Lifecycle::RunPendingStarts() {
    // Starts made pending by other Starts run in the same pass.
    while (!pendingStarts_.empty()) {
        for (Component* component : pendingStarts_.TakeAll()) {
            // An earlier Start in this batch may have disabled or destroyed the component. If it
            // was then enabled again, it is pending twice, and started_ stops the second Start.
            if (!component->enabledCalled_ || component->destroyed_ || component->started_) continue;
            // Set before Start, so that disabling and enabling inside it registers for updates and
            // not for another Start.
            component->started_ = true;
            component->Start();
            if (component->enabledCalled_ && !component->destroyed_) Register(component);
        }
    }
}

// --- Lifecycle -------------------------------------------------------------------------------

void Lifecycle::Register(Component* component) {
    // Until Start has run the component waits here alone, so no update reaches it first;
    // RunPendingStarts then registers it again.
    if (!component->started_) {
        pendingStarts_.Add(component);
        return;
    }
    if (component->hasFixedUpdate_) fixed_.Add(component);
    if (component->hasUpdate_) update_.Add(component);
    if (component->hasLateUpdate_) late_.Add(component);
}

void Lifecycle::Unregister(Component* component) {
    pendingStarts_.Remove(component);
    fixed_.Remove(component);
    update_.Remove(component);
    late_.Remove(component);
}

// enabledCalled_ pairs OnEnable with OnDisable. It is set before the callback, so a
// SetEnabled(false) inside OnEnable runs DisableComponent in full, and the last test then keeps
// the component out of the lists.
void Lifecycle::EnableComponent(Component* component) {
    if (component->enabledCalled_ || component->destroyed_) return;
    component->enabledCalled_ = true;
    component->ConnectSubscriptions();
    component->OnEnable();
    if (component->enabledCalled_ && !component->destroyed_) Register(component);
}

// Undoes EnableComponent in reverse order. It does nothing where OnEnable has not run, so callers
// need not check.
void Lifecycle::DisableComponent(Component* component) {
    if (!component->enabledCalled_) return;
    component->enabledCalled_ = false;
    Unregister(component);
    component->OnDisable();
    component->DisconnectSubscriptions();
}

// On an inactive object nothing runs yet; Activate calls Awake later. A disabled component still
// gets Awake, and Awake may deactivate the object, hence the second test of activeInHierarchy_.
void Lifecycle::ComponentAttached(Component* component) {
    GameObject* object = component->gameObject_;
    if (!object->activeInHierarchy_) return;
    if (!component->awoken_) {
        component->awoken_ = true;
        component->Awake();
    }
    if (component->enabled_ && object->activeInHierarchy_) EnableComponent(component);
}

void Lifecycle::OnComponentEnabledChanged(Component* component) {
    GameObject* object = component->gameObject_;
    if (!object || !object->activeInHierarchy_) return;
    if (component->enabled_)
        EnableComponent(component);
    else
        DisableComponent(component);
}

// The flag is set before the callbacks, so a component added in Awake finds an active object. If a
// callback switches the object off and on again, awoken_ and enabledCalled_ keep this loop from
// repeating calls.
void Lifecycle::Activate(GameObject* object) {
    object->activeInHierarchy_ = true;
    TouchHierarchy();
    // Each callback may deactivate the object, or add, remove and destroy its components and
    // children. Components added meanwhile run their own Awake in AddComponent.
    for (Component* component : Snapshot(object->components_)) {
        if (!object->activeInHierarchy_) return;
        if (component->destroyed_ || component->gameObject_ != object) continue;
        if (!component->awoken_) {
            component->awoken_ = true;
            component->Awake();
        }
        if (component->enabled_ && object->activeInHierarchy_) EnableComponent(component);
    }
    for (GameObject* child : Snapshot(object->children_)) {
        if (!object->activeInHierarchy_) return;
        if (child->parent_ != object || child->destroyed_) continue;
        if (child->activeSelf_ && !child->activeInHierarchy_) Activate(child);
    }
}

// Leaves enabled_ and activeSelf_ as they are, so that Activate can later bring back what was on
// before.
void Lifecycle::Deactivate(GameObject* object) {
    object->activeInHierarchy_ = false;
    TouchHierarchy();
    for (Component* component : Snapshot(object->components_))
        if (component->gameObject_ == object) DisableComponent(component);
    scheduler_->StopAllOnObject(object);
    for (GameObject* child : Snapshot(object->children_))
        if (child->parent_ == object && child->activeInHierarchy_) Deactivate(child);
}

// Acts only when the wanted state differs from the present one, so a repeated call does nothing.
// For a root, having a scene stands in for having an active parent.
void Lifecycle::RefreshActive(GameObject* object) {
    const bool parentActive = object->parent_ ? object->parent_->activeInHierarchy_ : object->scene_ != nullptr;
    const bool shouldBeActive =
        object->activeSelf_ && parentActive && !object->template_ && !object->destroyed_ && object->scene_ != nullptr;
    if (shouldBeActive == object->activeInHierarchy_) return;
    if (shouldBeActive)
        Activate(object);
    else
        Deactivate(object);
}

// Queues the id and not the pointer: if DestroyNow reaches the object before the sweep does, the
// id no longer finds it. destroyPending_ prevents queuing twice.
void Lifecycle::DestroyDeferred(GameObject* object) {
    if (!object || object->destroyed_ || object->destroyPending_) return;
    object->destroyPending_ = true;
    deferredDestroys_.push_back(object->id());
}

void Lifecycle::DestroyDeferred(Component* component) {
    if (!component || component->destroyed_ || component->destroyPending_) return;
    component->destroyPending_ = true;
    deferredDestroys_.push_back(component->id());
}

// Covers the whole tree before ReleaseTree gives up its ids, so OnDestroy can still find relatives
// by id. destroyed_ is set first, which makes destroying the same component again from the
// callback do nothing.
void Lifecycle::CallOnDestroy(GameObject* object) {
    for (Component* component : Snapshot(object->components_)) {
        if (component->destroyed_) continue;
        component->destroyed_ = true;
        if (component->awoken_) component->OnDestroy();
    }
    for (GameObject* child : Snapshot(object->children_)) CallOnDestroy(child);
}

void Lifecycle::ReleaseTree(GameObject* object) {
    object->destroyed_ = true;
    // Ending a routine runs the destructors of its locals, which may destroy things in turn.
    for (Component* component : Snapshot(object->components_)) {
        scheduler_->StopAll(component);
        scheduler_->CancelInvokes(component);
        component->ReleaseId();
    }
    for (GameObject* child : Snapshot(object->children_)) ReleaseTree(child);
    object->ReleaseId();
}

std::unique_ptr<GameObject> Lifecycle::Unlink(GameObject* object) {
    auto& siblings =
        object->parent_ ? object->parent_->children_ : (object->scene_ ? object->scene_->roots_ : graveyard_);
    // Searched from the back: closing a scene destroys its roots last first, so each is found
    // at once and erased without moving the rest (a front search made closing quadratic).
    auto it = std::find_if(siblings.rbegin(), siblings.rend(), [&](const auto& p) { return p.get() == object; });
    if (it == siblings.rend()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    // A reverse iterator's base is one element further on: for C in [A,B,C], it.base() is end()
    // and std::next(it).base() is C.
    siblings.erase(std::next(it).base());
    TouchHierarchy();
    object->parent_ = nullptr;
    return owned;
}

// The order matters: OnDisable for the active subtree, then OnDestroy, then routines and ids, and
// unlinking last, so that callbacks still find the object under its parent.
void Lifecycle::DestroyNow(GameObject* object) {
    if (!object || object->destroyed_) return;
    if (object->activeInHierarchy_) Deactivate(object);
    CallOnDestroy(object);
    ReleaseTree(object);
    // The memory stays until the end of the frame, so loops that hold the object can finish.
    if (auto owned = Unlink(object)) graveyard_.push_back(std::move(owned));
}

void Lifecycle::DestroyNow(Component* component) {
    if (!component || component->destroyed_) return;
    // GameObject keeps a plain pointer to its Transform and uses it untested, so the two must end
    // together.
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
        componentGraveyard_.push_back(std::move(*it));
        list.erase(it);
        ++component->gameObject_->componentsVersion_;
        TouchHierarchy();
    }
}

void Lifecycle::SweepDestroyed() {
    // Destroys requested during the sweep (from OnDestroy) are handled in the same sweep.
    while (!deferredDestroys_.empty()) {
        // Taken out before the loop, since a callback may append to the queue and invalidate the
        // iteration. When a parent and its child are both queued, the child goes with the parent
        // and Find then returns null.
        auto batch = std::move(deferredDestroys_);
        deferredDestroys_.clear();
        for (ObjectId id : batch) {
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

// Moves the whole tree that the object belongs to, as scenes list roots only. Activity stays the
// same, so no callbacks run.
void Lifecycle::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    GameObject* root = object->transform()->root()->gameObject();
    if (root->scene_ == persistent_.get() || !root->scene_) return;
    auto& roots = root->scene_->roots_;
    auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& p) { return p.get() == root; });
    if (it == roots.end()) return;
    std::unique_ptr<GameObject> owned = std::move(*it);
    roots.erase(it);
    std::function<void(GameObject*)> move = [&](GameObject* o) {
        o->scene_ = persistent_.get();
        for (auto& child : o->children_) move(child.get());
    };
    move(root);
    persistent_->roots_.push_back(std::move(owned));
    TouchHierarchy();
}

// --- Free functions --------------------------------------------------------------------------

void Destroy(GameObject* object) { Lifecycle::Current().DestroyDeferred(object); }
void Destroy(Component* component) { Lifecycle::Current().DestroyDeferred(component); }
void DestroyImmediate(GameObject* object) { Lifecycle::Current().DestroyNow(object); }
void DestroyImmediate(Component* component) { Lifecycle::Current().DestroyNow(component); }
void DontDestroyOnLoad(GameObject* object) { Lifecycle::Current().DontDestroyOnLoad(object); }

// If the object is destroyed before the delay is over, ReleaseTree cancels this call with the
// Transform's other invokes.
void Destroy(GameObject* object, float delay) {
    if (!object) return;
    if (delay <= 0) {
        Destroy(object);
        return;
    }
    Ref<GameObject> target(object);
    // A timed call needs an owner; the object's Transform lives exactly as long as the object.
    Lifecycle::Current().scheduler().Invoke(
        object->transform(), [target] { Destroy(target.Get()); }, delay, 0);
}

// --- Time ------------------------------------------------------------------------------------

namespace {
Lifecycle::Clock& clk() { return Lifecycle::Current().clock(); }
}  // namespace

// Inside a fixed step this is the fixed step's length, so the same movement code works in
// FixedUpdate and Update.
float Time::deltaTime() {
    const auto& c = clk();
    return static_cast<float>(c.inFixedStep ? c.fixedDeltaTime : c.deltaTime);
}
float Time::unscaledDeltaTime() { return static_cast<float>(clk().unscaledDeltaTime); }
float Time::fixedDeltaTime() { return static_cast<float>(clk().fixedDeltaTime); }
float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::timeAsDouble() {
    const auto& c = clk();
    return c.inFixedStep ? c.fixedTime : c.time;
}
float Time::unscaledTime() { return static_cast<float>(clk().unscaledTime); }
float Time::timeScale() { return static_cast<float>(clk().timeScale); }
// A negative scale becomes 0, which freezes scaled time; deltaTime itself changes at the next
// AdvanceClock.
void Time::SetTimeScale(float scale) { clk().timeScale = std::max(0.0f, scale); }
int Time::frameCount() { return clk().frameCount; }
// Headless runs use frame time, not the wall clock, so that they repeat exactly.
float Time::realtimeSinceStartup() { return static_cast<float>(clk().unscaledTime); }

}  // namespace engine
