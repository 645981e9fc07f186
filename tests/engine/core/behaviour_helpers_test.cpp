/*
 * Checks how long a behaviour keeps its event subscriptions, and how a static single-instance
 * reference passes from one owner to the next. The two events are globals, so the fixture clears
 * them before each of its tests, which then read the events' size or emptiness to see who is
 * subscribed. Listeners hand member functions to SubscribeWhileEnabled once, and the tests drive
 * them through enabling, activation, destruction and frames. A runtime exists before a test
 * creates its objects.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/single_instance.h"
#include "engine/runtime/runtime.h"

using engine::GameObject;

namespace {

constexpr double kFrame = 1.0 / 60.0;

engine::Event<int> signalChanged;
engine::Event<> trainCoupled;

// Listens to both events from Awake on, while enabled.
class SignalListener final : public engine::Behaviour {
public:
    std::vector<int> heard;
    int couplings = 0;

protected:
    void Awake() override {
        SubscribeWhileEnabled<&SignalListener::OnSignal>(signalChanged);
        SubscribeWhileEnabled<&SignalListener::OnCoupled>(trainCoupled);
    }

private:
    void OnSignal(int aspect) { heard.push_back(aspect); }
    void OnCoupled() { ++couplings; }
};

// Subscribes only once it has started, when it is already enabled.
class LateListener final : public engine::Behaviour {
public:
    int heard = 0;

protected:
    // Start comes in a frame after the behaviour was enabled, so the subscription cannot wait for
    // an enable that has already happened; it has to take effect inside this call.
    void Start() override { SubscribeWhileEnabled<&LateListener::OnSignal>(signalChanged); }

private:
    void OnSignal(int) { ++heard; }
};

class Controller final : public engine::Behaviour {
public:
    static engine::Ref<Controller> instance;
    bool tookOver = false;

protected:
    void Awake() override {
        // False means that another live object holds the reference. Return before any setup,
        // because this copy's object still exists until the end of the frame.
        if (!engine::TakeSingleInstance(instance, this)) return;
        tookOver = true;
    }
};
engine::Ref<Controller> Controller::instance;

class SubscriptionTest : public testing::Test {
protected:
    void SetUp() override {
        // The events outlive each test's runtime, so a leftover subscription would change the
        // counts in the next test.
        signalChanged.Clear();
        trainCoupled.Clear();
    }
    engine::Runtime runtime;
};

TEST_F(SubscriptionTest, HeldFromEnableToDisableAndNeverTwice) {
    auto* pole = GameObject::Create("pole");
    auto* listener = pole->AddComponent<SignalListener>();
    signalChanged(2);
    trainCoupled();
    EXPECT_EQ(listener->heard, std::vector<int>{2});
    EXPECT_EQ(listener->couplings, 1);

    listener->SetEnabled(false);
    // Reading the event itself shows that disabling removes the delegate; one that was kept but
    // skipped would still count here.
    EXPECT_TRUE(signalChanged.empty());
    EXPECT_TRUE(trainCoupled.empty());
    signalChanged(0);
    EXPECT_EQ(listener->heard, std::vector<int>{2});

    listener->SetEnabled(true);
    // Enabling twice must not subscribe twice: the size would be 2 and the next raise would append
    // 1 two times.
    listener->SetEnabled(true);
    EXPECT_EQ(signalChanged.size(), 1u);
    signalChanged(1);
    EXPECT_EQ(listener->heard, (std::vector<int>{2, 1}));

    pole->SetActive(false);  // deactivating the object disables its behaviours
    EXPECT_TRUE(signalChanged.empty());
    pole->SetActive(true);
    EXPECT_EQ(signalChanged.size(), 1u);
}

TEST_F(SubscriptionTest, AnObjectCreatedInactiveSubscribesWhenItFirstActivates) {
    auto* pole = GameObject::Create("pole");
    pole->SetActive(false);
    // Awake waits for the first activation, so adding the component here leaves both events
    // untouched.
    auto* listener = pole->AddComponent<SignalListener>();
    EXPECT_TRUE(signalChanged.empty());
    pole->SetActive(true);
    signalChanged(1);
    EXPECT_EQ(listener->heard, std::vector<int>{1});
}

TEST_F(SubscriptionTest, DestroyingTheBehaviourOrItsObjectUnsubscribes) {
    auto* first = GameObject::Create("first");
    auto* second = GameObject::Create("second");
    auto* removed = first->AddComponent<SignalListener>();
    second->AddComponent<SignalListener>();
    EXPECT_EQ(signalChanged.size(), 2u);

    // Only the component goes; its object stays.
    engine::DestroyImmediate(removed);
    EXPECT_EQ(signalChanged.size(), 1u);

    engine::Destroy(second);  // deferred: still subscribed until the end of the frame
    EXPECT_EQ(signalChanged.size(), 1u);
    runtime.Frame(kFrame);
    EXPECT_TRUE(signalChanged.empty());
    EXPECT_TRUE(trainCoupled.empty());
    signalChanged(2);  // nothing left to call, nothing freed is called
}

TEST_F(SubscriptionTest, SubscribingWhileAlreadyEnabledTakesEffectAtOnce) {
    auto* board = GameObject::Create("board");
    auto* listener = board->AddComponent<LateListener>();
    EXPECT_TRUE(signalChanged.empty());
    runtime.Frame(kFrame);  // Start
    signalChanged(0);
    EXPECT_EQ(listener->heard, 1);
    listener->SetEnabled(false);
    EXPECT_TRUE(signalChanged.empty());
}

TEST(SingleInstance, TheFirstCopyTakesItALaterOneEndsItsObjectAndTheNextSceneMayTakeIt) {
    engine::Runtime runtime;
    // The static outlives a runtime, so it is emptied before the first copy tries to take it.
    Controller::instance = nullptr;
    auto* first = GameObject::Create("first")->AddComponent<Controller>();
    EXPECT_EQ(Controller::instance.Get(), first);
    EXPECT_TRUE(first->tookOver);

    auto* secondObject = GameObject::Create("second");
    auto* second = secondObject->AddComponent<Controller>();
    EXPECT_FALSE(second->tookOver);
    EXPECT_EQ(Controller::instance.Get(), first);
    // The raw pointer dangles after the frame, while a Ref can still be asked.
    const engine::Ref<GameObject> secondRef = secondObject;
    runtime.Frame(kFrame);
    EXPECT_FALSE(secondRef) << "the later copy's object is destroyed";

    engine::DestroyImmediate(first->gameObject());
    EXPECT_FALSE(Controller::instance) << "the reference reads absent once its object is gone";
    auto* third = GameObject::Create("third")->AddComponent<Controller>();
    EXPECT_EQ(Controller::instance.Get(), third);
    EXPECT_TRUE(third->tookOver);
}

}  // namespace
