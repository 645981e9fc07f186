/*
 * Pins down the order in which the runtime calls lifecycle methods, and what remains usable when
 * objects are destroyed in the middle of a walk. Recorders write each callback to a shared journal
 * as label and method; TakeJournal returns the lines and empties it, so tests call it once to drop
 * the lines of their setup and again after the step they check. Activation and immediate
 * destruction run callbacks inside the call, while Start, Update and deferred destruction wait for
 * Frame. Refs stand in for raw pointers where an object may be gone.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/runtime/runtime.h"
#include "tests/engine/core/recorder.h"

using engine::GameObject;
using engine::Ref;
using test::AddRecorder;
using test::TakeJournal;
using Lines = std::vector<std::string>;

namespace {
constexpr double kFrame = 1.0 / 60.0;
}

TEST(Lifecycle, ActivationRunsAwakeAndOnEnableOfTheSubtreeInsideSetActive) {
    engine::Runtime runtime;
    auto* parent = GameObject::Create("parent");
    // Switched off before the children and recorders are added, so that nothing wakes during
    // setup.
    parent->SetActive(false);
    auto* child = GameObject::Create("child", parent->transform());
    auto* grandchild = GameObject::Create("grandchild", child->transform());
    AddRecorder(parent, "p");
    AddRecorder(child, "c");
    AddRecorder(grandchild, "g");
    TakeJournal();

    // Each object finishes both Awake and OnEnable before the walk goes down to its child, so a
    // child's Awake can count on an enabled parent.
    parent->SetActive(true);
    EXPECT_EQ(TakeJournal(), (Lines{"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable", "g.Awake", "g.OnEnable"}));

    parent->SetActive(false);
    EXPECT_EQ(TakeJournal(), (Lines{"p.OnDisable", "c.OnDisable", "g.OnDisable"}));
    parent->SetActive(true);  // Awake only once
    EXPECT_EQ(TakeJournal(), (Lines{"p.OnEnable", "c.OnEnable", "g.OnEnable"}));
}

TEST(Lifecycle, AnInactiveChildStaysAsleepWhenItsParentActivates) {
    engine::Runtime runtime;
    auto* parent = GameObject::Create("parent");
    parent->SetActive(false);
    auto* child = GameObject::Create("child", parent->transform());
    // An object is active in the hierarchy only if its own flag and those above it are on, so the
    // parent alone cannot wake this child.
    child->SetActive(false);
    AddRecorder(child, "c");
    TakeJournal();
    parent->SetActive(true);
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_FALSE(child->activeInHierarchy());
}

TEST(Lifecycle, StartRunsOnceBeforeTheFirstUpdateAlsoForObjectsActivatedDuringAStart) {
    engine::Runtime runtime;
    auto* late = GameObject::Create("late");
    late->SetActive(false);
    AddRecorder(late, "late");
    auto* first = GameObject::Create("first");
    // The hook wakes another object while the frame is still handing out Starts, so the newcomer
    // has to be picked up in the same pass.
    AddRecorder(first, "first")->onStart = [&](test::Recorder&) { late->SetActive(true); };
    TakeJournal();
    runtime.Frame(kFrame);
    // Activation inside Start runs Awake and OnEnable at once; the new Start still comes before any Update.
    EXPECT_EQ(TakeJournal(),
              (Lines{"first.Start", "late.Awake", "late.OnEnable", "late.Start", "first.Update", "late.Update"}));
    runtime.Frame(kFrame);
    EXPECT_EQ(TakeJournal(), (Lines{"first.Update", "late.Update"}));
}

TEST(Lifecycle, ADisabledComponentIsAwakeButNotEnabledAndGetsNoUpdate) {
    engine::Runtime runtime;
    TakeJournal();
    auto* object = GameObject::Create("o");
    object->SetActive(false);
    auto* r = object->AddComponent<test::Recorder>();
    // Awake depends only on the object being active; OnEnable, Start and Update also need the
    // component to be enabled.
    r->SetEnabled(false);
    object->SetActive(true);
    runtime.Frame(kFrame);
    EXPECT_EQ(TakeJournal(), (Lines{"r.Awake"}));
    EXPECT_EQ(r->updates, 0);
    // Start was held back, not lost: OnEnable runs inside this call, and Start comes in the next
    // frame, ahead of Update.
    r->SetEnabled(true);
    runtime.Frame(kFrame);
    EXPECT_EQ(TakeJournal(), (Lines{"r.OnEnable", "r.Start", "r.Update"}));
}

TEST(Lifecycle, ComponentsWithoutAnUpdateLeaveTheCallListAfterTheirFirstFrame) {
    engine::Runtime runtime;
    auto* object = GameObject::Create("o");
    object->AddComponent<engine::BoxCollider>();
    AddRecorder(object, "r");
    runtime.Frame(kFrame);
    runtime.Frame(kFrame);
    EXPECT_EQ(runtime.updateListSize(), 1u);  // the recorder only; the Transform and collider left
}

TEST(Lifecycle, DeferredDestroyKeepsTheObjectUntilTheEndOfTheFrame) {
    engine::Runtime runtime;
    auto* victim = GameObject::Create("victim");
    AddRecorder(victim, "v");
    // After the frame the raw pointer dangles, so only this Ref can tell whether the victim is
    // alive.
    Ref<GameObject> ref(victim);
    bool aliveDuringFrame = false;
    auto* killer = GameObject::Create("killer");
    AddRecorder(killer, "k")->onUpdate = [&](test::Recorder& self) {
        // The counter is already 1 when the hook first runs, so the destroy happens once. In the
        // second frame victim points to a destroyed object and must not be used.
        if (self.updates != 1) return;
        engine::Destroy(victim);
        aliveDuringFrame = static_cast<bool>(ref);
    };
    TakeJournal();
    runtime.Frame(kFrame);
    EXPECT_TRUE(aliveDuringFrame);
    EXPECT_FALSE(ref);
    // Only the last two lines are compared, since the destruction closes the frame.
    const Lines journal = TakeJournal();
    // The victim still ran its Update of that frame, then OnDisable before OnDestroy.
    EXPECT_EQ(Lines(journal.end() - 2, journal.end()), (Lines{"v.OnDisable", "v.OnDestroy"}));
    runtime.Frame(kFrame);
    EXPECT_EQ(TakeJournal(), (Lines{"k.Update"}));
}

// Refs trust the table of live objects, so code outside the runtime must not be able to write it.
template <class T>
concept LiveTableIsReachable = requires {
    T::registrySlots;
}
|| requires { T::registryFree; };
// Access is part of what a requires-expression checks inside a template, so an inaccessible member
// makes the concept false instead of breaking the build. Making either table public would stop
// compilation here. The names must match the class's members, because a name that does not exist
// also reads as unreachable.
static_assert(!LiveTableIsReachable<engine::Object>);
static_assert(!LiveTableIsReachable<engine::GameObject>);

TEST(Lifecycle, DestroyImmediateMakesEveryRefAbsentAtOnceIncludingChildrenAndComponents) {
    engine::Runtime runtime;
    auto* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("child", parent->transform());
    // Both Refs point below the destroyed parent, one to its child and one to the child's
    // component, so they show that the whole subtree is gone before the call returns.
    Ref<test::Recorder> component(AddRecorder(child, "c"));
    Ref<GameObject> childRef(child);
    engine::DestroyImmediate(parent);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(component);
    EXPECT_EQ(runtime.activeScene()->rootCount(), 0);
    runtime.Frame(kFrame);  // the freed memory is not touched again
}

TEST(Lifecycle, DestroyingAnObjectInsideItsOwnAwakeIsSafe) {
    engine::Runtime runtime;
    auto* object = GameObject::Create("o");
    object->SetActive(false);
    auto* r = object->AddComponent<test::Recorder>();
    // The hook destroys the object while SetActive is still walking its components, so the walk
    // has to stop before it reaches the second one.
    r->onAwake = [](test::Recorder& self) { engine::DestroyImmediate(self.gameObject()); };
    object->AddComponent<test::Recorder>()->label = "second";
    TakeJournal();
    object->SetActive(true);
    runtime.Frame(kFrame);
    const Lines journal = TakeJournal();
    // Callbacks come in pairs: r gets no OnDisable because its OnEnable never ran, and the second
    // recorder, never awake, gets no OnDestroy either.
    EXPECT_EQ(journal, (Lines{"r.Awake", "r.OnDestroy"}));
}

// Each lifecycle walk goes on over the rest of the object when a callback destroys a component
// of it (itself or another) at once: the list it walks changes under it.
TEST(Lifecycle, WalksOverComponentsSurviveADestroyImmediateFromACallback) {
    using Hook = std::function<void(test::Recorder&)> test::Recorder::*;
    enum class Then { Activate, Deactivate, Destroy };
    struct Case {
        const char* what;
        Hook hook;
        bool destroysItself;  // else it destroys b
        Then then;
        Lines expected;
    };
    // OnDisable goes only to a component that had its OnEnable, so a gets none when it dies in
    // Awake but does when it dies in OnEnable. Destroying the object disables all three components
    // first and then destroys them in turn; b's OnDestroy comes from a's hook and is not repeated
    // when the walk reaches b.
    const Case cases[] = {
        {"a destroys itself in Awake",
         &test::Recorder::onAwake,
         true,
         Then::Activate,
         {"a.Awake", "a.OnDestroy", "b.Awake", "b.OnEnable", "c.Awake", "c.OnEnable"}},
        {"a destroys itself in OnEnable",
         &test::Recorder::onEnable,
         true,
         Then::Activate,
         {"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnDestroy", "b.Awake", "b.OnEnable", "c.Awake", "c.OnEnable"}},
        {"a destroys itself in OnDisable",
         &test::Recorder::onDisable,
         true,
         Then::Deactivate,
         {"a.OnDisable", "a.OnDestroy", "b.OnDisable", "c.OnDisable"}},
        {"a destroys b in OnDestroy",
         &test::Recorder::onDestroy,
         false,
         Then::Destroy,
         {"a.OnDisable", "b.OnDisable", "c.OnDisable", "a.OnDestroy", "b.OnDestroy", "c.OnDestroy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Runtime runtime;
        auto* object = GameObject::Create("o");
        // The Activate cases begin inactive, so the walk being checked is the first activation.
        // The others begin active, with Awake and OnEnable already behind them.
        const bool startActive = c.then != Then::Activate;
        object->SetActive(false);
        auto* a = AddRecorder(object, "a");
        auto* b = AddRecorder(object, "b");
        AddRecorder(object, "c");
        object->SetActive(startActive);
        const bool destroysItself = c.destroysItself;
        // The hook is a pointer to member, so each case picks which callback of a is armed. It is
        // set only after the setup's own activation, and the journal is emptied next, so just the
        // step below is seen.
        a->*c.hook = [b, destroysItself](test::Recorder& self) {
            engine::DestroyImmediate(destroysItself ? &self : static_cast<engine::Component*>(b));
        };
        TakeJournal();
        switch (c.then) {
            case Then::Activate: object->SetActive(true); break;
            case Then::Deactivate: object->SetActive(false); break;
            case Then::Destroy: engine::DestroyImmediate(object); break;
        }
        EXPECT_EQ(TakeJournal(), c.expected);
        // One more frame makes the runtime walk its own lists, where a leftover pointer to a
        // destroyed component would be followed.
        runtime.Frame(kFrame);
    }
}

TEST(Lifecycle, ActivationGoesOnToTheNextChildWhenOneDestroysItsOwnObject) {
    engine::Runtime runtime;
    auto* parent = GameObject::Create("parent");
    parent->SetActive(false);
    auto* first = GameObject::Create("first", parent->transform());
    auto* second = GameObject::Create("second", parent->transform());
    // The first child leaves the parent's list of children while SetActive is walking it; the
    // second must be neither skipped nor woken twice.
    AddRecorder(first, "first")->onAwake = [](test::Recorder& self) { engine::DestroyImmediate(self.gameObject()); };
    AddRecorder(second, "second");
    TakeJournal();
    parent->SetActive(true);
    EXPECT_EQ(TakeJournal(), (Lines{"first.Awake", "first.OnDestroy", "second.Awake", "second.OnEnable"}));
    EXPECT_TRUE(second->activeInHierarchy());
    runtime.Frame(kFrame);
}

// The single-instance pattern the game's controllers use: the second copy destroys its own object.
class Solo : public engine::Behaviour {
public:
    static Ref<Solo> instance;

protected:
    void Awake() override {
        // The reference reads false when it was never set and also when its object is gone, so a
        // copy in a later scene can take over without anyone resetting it.
        if (instance) {
            // The destroy is deferred, so the object outlives this Awake; returning at once keeps
            // the first copy in place.
            engine::Destroy(gameObject());
            return;
        }
        instance = this;
    }
};
Ref<Solo> Solo::instance;

TEST(Lifecycle, ASecondSingleInstanceDestroysItsOwnObjectAndTheStaticReadsAbsentAfterItsScene) {
    {
        engine::Runtime runtime;
        auto* a = GameObject::Create("a");
        a->AddComponent<Solo>();
        auto* b = GameObject::Create("b");
        b->AddComponent<Solo>();
        Ref<GameObject> second(b);
        runtime.Frame(kFrame);
        EXPECT_FALSE(second);
        EXPECT_EQ(Solo::instance->gameObject(), a);
        // Replacing the scene destroys the first copy along with its object.
        runtime.ReplaceActiveScene("next", "", -1);
        EXPECT_FALSE(Solo::instance);  // a reference lasts only as long as its object
    }
}

TEST(Lifecycle, HierarchySearchesAreDepthFirstRootFirstAndSkipInactiveUnlessAsked) {
    engine::Runtime runtime;
    auto* root = GameObject::Create("root");
    auto* a = GameObject::Create("a", root->transform());
    auto* a1 = GameObject::Create("a1", a->transform());
    auto* b = GameObject::Create("b", root->transform());
    auto* inA1 = a1->AddComponent<test::Recorder>();
    b->AddComponent<test::Recorder>();
    // Depth first means that a1, two levels down under a, is found before b, although b is a
    // direct child of the root.
    EXPECT_EQ(root->GetComponentInChildren<test::Recorder>(), inA1);
    a->SetActive(false);
    // Switching a off hides a1 as well, even though a1's own flag is still on.
    EXPECT_EQ(root->GetComponentInChildren<test::Recorder>()->gameObject(), b);
    EXPECT_EQ(root->GetComponentInChildren<test::Recorder>(true), inA1);
    // A lookup by path finds a1 although its parent is inactive at this point.
    EXPECT_EQ(root->transform()->Find("a/a1"), a1->transform());
    b->tag = "Coach";
    EXPECT_EQ(GameObject::FindWithTag("Coach"), b);
}

TEST(Lifecycle, ReparentingKeepsTheWorldPlacementAndFollowsTheNewParentsActivity) {
    engine::Runtime runtime;
    auto* holder = GameObject::Create("holder");
    holder->transform()->localPosition = {10, 0, 0};
    holder->transform()->SetLocalEulerAngles({0, 90, 0});
    auto* passenger = GameObject::Create("passenger");
    passenger->transform()->localPosition = {12, 1, 0};
    // The local placement has to be worked out anew. Had (12, 1, 0) been kept as the local
    // position, the holder's quarter turn and its shift of 10 would put the passenger at x = 10,
    // 12 units away along z.
    passenger->transform()->SetParent(holder->transform());
    EXPECT_NEAR(glm::distance(passenger->transform()->position(), glm::vec3(12, 1, 0)), 0.0f, 1e-5f);
    holder->SetActive(false);
    EXPECT_FALSE(passenger->activeInHierarchy());
    // There were two roots before; the passenger stopped being one when it got a parent.
    EXPECT_EQ(runtime.activeScene()->rootCount(), 1);
}
