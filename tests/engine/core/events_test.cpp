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
    std::vector<std::string>* calls = nullptr;
    std::string label;
    void Heard() { calls->push_back(label); }
    void Other() { calls->push_back(label + "/other"); }
};

// A behaviour whose operations content can call.
class Lamp : public engine::Behaviour {
public:
    int switches = 0;
    float lastLevel = -1;
    std::string lastColour;
    void Toggle() { ++switches; }
    void SetLevel(float level) { lastLevel = level; }
    void SetColour(const std::string& colour) { lastColour = colour; }
};

}  // namespace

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
    engine::DestroyImmediate(a->gameObject());
    happened.Invoke();
    EXPECT_TRUE(calls.empty());
}

TEST(ConfiguredEvent, RunsWiredCallsInOrderThenListenersAndSkipsAMissingTarget) {
    engine::Runtime runtime;
    engine::LogRecorder log;
    auto* lampObject = GameObject::Create("lamp");
    auto* lamp = lampObject->AddComponent<Lamp>();
    auto* gone = GameObject::Create("gone");
    engine::ConfiguredEvent event;
    event.calls.push_back({lampObject, "Lamp", "Toggle", {}, false});
    event.calls.push_back({gone, "GameObject", "SetActive", false, false});
    event.calls.push_back({lampObject, "Lamp", "SetLevel", 0.75f, false});
    event.calls.push_back({lampObject, "Lamp", "SetLevel", {}, true});
    int listened = 0;
    event.AddListener([&] { ++listened; });
    engine::DestroyImmediate(gone);

    event.Invoke(engine::Value(0.25f));
    EXPECT_EQ(lamp->switches, 1);
    EXPECT_FLOAT_EQ(lamp->lastLevel, 0.25f);  // the dynamic call got the event's own value last
    EXPECT_EQ(listened, 1);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("GameObject.SetActive"), std::string::npos);

    engine::ConfiguredEvent copy = event;  // template copies keep the wiring, never the listeners
    EXPECT_EQ(copy.GetPersistentEventCount(), 4);
    EXPECT_EQ(copy.listenerCount(), 0);
}

TEST(ConfiguredEvent, TheRuntimesOwnOperationsAreCallable) {
    engine::Runtime runtime;
    auto* panel = GameObject::Create("panel");
    std::string error;
    EXPECT_TRUE(engine::InvokeOperation(panel, "GameObject", "SetActive", false, &error)) << error;
    EXPECT_FALSE(panel->activeSelf());
    auto* source = panel->AddComponent<engine::AudioSource>();
    panel->SetActive(true);
    EXPECT_TRUE(engine::InvokeOperation(panel, "AudioSource", "Play", {}, &error)) << error;
    EXPECT_TRUE(source->isPlaying());
    auto* animator = panel->AddComponent<engine::Animator>();
    EXPECT_TRUE(engine::InvokeOperation(panel, "Animator", "SetBoolOn", std::string("Wiper"), &error)) << error;
    EXPECT_TRUE(animator->GetBool("Wiper"));
    EXPECT_FALSE(engine::InvokeOperation(panel, "Animator", "NoSuchThing", {}, &error));
}
