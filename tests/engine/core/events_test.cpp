/*
 * Checks two ways of calling into behaviours: events that hold bound delegates, and configured
 * events whose calls name a target object, a component type and an operation. Configured calls are
 * resolved when they are added, with an error text coming back if that fails, and run when the
 * event is invoked. Recorded strings, counters and last values show what ran and in which order.
 * Each test creates its runtime before its objects.
 */
#include <gtest/gtest.h>

#include "engine/content/configured_event.h"
#include "engine/content/reflect.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/media/media.h"
#include "engine/runtime/runtime.h"

using engine::Delegate;
using engine::Event;
using engine::GameObject;

namespace {

class Listener : public engine::Behaviour {
public:
    // Points at the test's own vector and must be set before the event is raised, since both
    // methods write through it.
    std::vector<std::string>* calls = nullptr;
    std::string label;
    void Heard() { calls->push_back(label); }
    void Other() { calls->push_back(label + "/other"); }
};

// A behaviour whose operations content can call.
class Lamp : public engine::Behaviour {
public:
    int switches = 0;
    // No call here sends -1, so an untouched lamp can be told from one set to 0.
    float lastLevel = -1;
    std::string lastColour;
    void Toggle() { ++switches; }
    void SetLevel(float level) { lastLevel = level; }
    void SetColour(const std::string& colour) { lastColour = colour; }
};

}  // namespace

// The operations listed here are the ones AddCall can find on a Lamp by name; a name outside the
// list is answered with an error.
RAILDUTY_BEHAVIOUR(Lamp, FIELD(switches), OPERATION(Toggle), OPERATION(SetLevel), OPERATION(SetColour));

TEST(Event, RemovingDropsTheLastEqualDelegateAndRaisingUsesASnapshot) {
    engine::Runtime runtime;
    std::vector<std::string> calls;
    auto* a = GameObject::Create("a")->AddComponent<Listener>();
    auto* b = GameObject::Create("b")->AddComponent<Listener>();
    a->calls = b->calls = &calls;
    a->label = "a";
    b->label = "b";
    Event<> happened;
    happened += Delegate<>::Bind<&Listener::Heard>(a);
    happened += Delegate<>::Bind<&Listener::Heard>(b);
    happened += Delegate<>::Bind<&Listener::Heard>(a);
    happened += Delegate<>::Bind<&Listener::Other>(a);
    // Delegates are equal when function and object match, so this fresh one equals the first and
    // third entries. Dropping the third from a, b, a, a/other leaves a, b, a/other; dropping the
    // first would give b, a, a/other.
    happened -= Delegate<>::Bind<&Listener::Heard>(a);  // the third one, not the first
    happened.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a/other"}));

    happened -= Delegate<>::Bind<&Listener::Heard>(b);
    happened -= Delegate<>::Bind<&Listener::Heard>(b);  // nothing left to remove: no change
    calls.clear();
    happened.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a/other"}));
}

TEST(Event, ADestroyedSubscriberIsSkipped) {
    engine::Runtime runtime;
    std::vector<std::string> calls;
    auto* a = GameObject::Create("a")->AddComponent<Listener>();
    a->calls = &calls;
    Event<> happened;
    happened += Delegate<>::Bind<&Listener::Heard>(a);
    // Nothing unsubscribes by hand, so the raise has to cope with a target that is gone.
    engine::DestroyImmediate(a->gameObject());
    happened.Invoke();
    EXPECT_TRUE(calls.empty());
}

TEST(ConfiguredEvent, RunsWiredCallsInOrderThenListenersAndSkipsDestroyedTargetsQuietly) {
    engine::Runtime runtime;
    engine::LogRecorder log;
    auto* lampObject = GameObject::Create("lamp");
    auto* lamp = lampObject->AddComponent<Lamp>();
    auto* gone = GameObject::Create("gone");
    auto* owner = GameObject::Create("owner");
    engine::ConfiguredEvent event;
    // An empty string means that the call was added.
    EXPECT_EQ(event.AddCall(lampObject, "Lamp", "Toggle"), "");
    EXPECT_EQ(event.AddCall(gone, "GameObject", "SetActive", false), "");
    EXPECT_EQ(event.AddCall(lampObject, "Lamp", "SetLevel", 0.75f), "");
    // The final true makes the call dynamic: it stores no argument and takes the value passed to
    // Invoke.
    EXPECT_EQ(event.AddCall(lampObject, "Lamp", "SetLevel", {}, true), "");
    int listened = 0, ownedListened = 0;
    event.AddListener([&] { ++listened; });
    event.AddListener(*owner, [&] { ++ownedListened; });
    // Both go after wiring and before the raise, so one wired call loses its target and one
    // listener its owner.
    engine::DestroyImmediate(gone);
    engine::DestroyImmediate(owner);

    // The calls run as Toggle, a skipped SetActive, SetLevel(0.75) and SetLevel(0.25). Had the
    // last two been swapped, lastLevel would end at 0.75.
    event.Invoke(engine::Value(0.25f));
    EXPECT_EQ(lamp->switches, 1);
    EXPECT_FLOAT_EQ(lamp->lastLevel, 0.25f);  // the dynamic call got the event's own value last
    EXPECT_EQ(listened, 1);
    EXPECT_EQ(ownedListened, 0) << "a listener whose owner is destroyed is skipped";
    EXPECT_TRUE(log.Errors().empty()) << "a destroyed target is skipped as an Event delegate is";

    engine::ConfiguredEvent copy = event;  // template copies keep the wiring, never the listeners
    // The count still includes the call to the destroyed object: such a call is skipped when
    // raised, not taken out of the wiring.
    EXPECT_EQ(copy.GetPersistentEventCount(), 4);
    EXPECT_EQ(copy.listenerCount(), 0);
}

TEST(ConfiguredEvent, ACallKeepsTheComponentItWasMadeFor) {
    engine::Runtime runtime;
    auto* lampObject = GameObject::Create("lamp");
    auto* first = lampObject->AddComponent<Lamp>();
    engine::ConfiguredEvent event;
    ASSERT_EQ(event.AddCall(lampObject, "Lamp", "Toggle"), "");
    // A second Lamp on the same object is what a lookup by type name at raise time would find once
    // the first is destroyed.
    auto* second = lampObject->AddComponent<Lamp>();
    engine::DestroyImmediate(first);
    event.Invoke();
    EXPECT_EQ(second->switches, 0) << "the call is not looked up again by name";
}

TEST(ConfiguredEvent, ACallThatCannotBeMadeSaysWhy) {
    engine::Runtime runtime;
    auto* lampObject = GameObject::Create("lamp");
    lampObject->AddComponent<Lamp>();
    auto* bare = GameObject::Create("bare");
    engine::ConfiguredEvent event;
    // The calls are attempted while this array is built, so each error is already in place when
    // the loop compares it.
    const std::pair<std::string, std::string> cases[] = {
        {event.AddCall(bare, "Lamp", "Toggle"), "the object bare has no Lamp"},
        {event.AddCall(lampObject, "Lamp", "Explode"), "Lamp has no operation \"Explode\""},
        {event.AddCall(lampObject, "Nope", "Toggle"), "unknown component type \"Nope\""},
        {event.AddCall(lampObject, "Lamp", "SetLevel"), "Lamp.SetLevel needs an argument (float)"},
        {event.AddCall(lampObject, "Lamp", "Toggle", 1), "Lamp.Toggle takes no argument"},
        {event.AddCall(nullptr, "GameObject", "SetActive", true), "the call has no target object"},
    };
    for (const auto& [error, expected] : cases) EXPECT_EQ(error, expected);
    // A refused call is not stored, so a later Invoke has nothing half-made to run.
    EXPECT_EQ(event.GetPersistentEventCount(), 0);
}

TEST(ConfiguredEvent, TheRuntimesOwnOperationsAreCallable) {
    engine::Runtime runtime;
    auto* panel = GameObject::Create("panel");
    std::string error;
    EXPECT_TRUE(engine::InvokeOperation(panel, "GameObject", "SetActive", false, &error)) << error;
    EXPECT_FALSE(panel->activeSelf());
    auto* source = panel->AddComponent<engine::AudioSource>();
    // The operation above switched the panel off; it goes back on before the source is asked to
    // play.
    panel->SetActive(true);
    EXPECT_TRUE(engine::InvokeOperation(panel, "AudioSource", "Play", {}, &error)) << error;
    EXPECT_TRUE(source->isPlaying());
    auto* animator = panel->AddComponent<engine::Animator>();
    // The single argument is the parameter's name; the operation itself supplies the value, which
    // GetBool reads back as true.
    EXPECT_TRUE(engine::InvokeOperation(panel, "Animator", "SetBoolOn", std::string("Wiper"), &error)) << error;
    EXPECT_TRUE(animator->GetBool("Wiper"));
    EXPECT_FALSE(engine::InvokeOperation(panel, "Animator", "NoSuchThing", {}, &error));
}
