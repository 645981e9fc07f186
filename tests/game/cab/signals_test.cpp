/*
 * Checks how a speed limit travels from a board on the track to the driving display and the poles.
 * A vehicle collider entering a board's trigger makes the sensor call the signal system, which
 * compares the limit with the one it remembers and, on a change, updates the display and
 * broadcasts an aspect to the subscribed poles. The remembered limit starts at 50 and is kept
 * apart from what the display shows, so the two can differ. The first fixture calls the system
 * directly; the second adds a board and moves vehicles over it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/colliders.h"
#include "engine/runtime/runtime.h"
#include "game/cab/SignalPole.h"
#include "game/cab/SignalSystem.h"
#include "game/cab/SpeedLimitSensor.h"
#include "tests/game/cab/cab_display_support.h"
#include "tests/support/scoped_test_stores.h"

namespace {

using cabtest::kFrame;

// A pole with its three colour objects, all lit as the editor left them.
struct Pole {
    SignalPole* pole = nullptr;
    std::vector<engine::GameObject*> colours;

    // The active state is set before the component is added, so a pole built with false has not
    // been active when it first exists. The colours are linked last, and their order gives the
    // code: 0 red, 1 yellow, 2 green.
    explicit Pole(const std::string& name = "Pole", bool active = true) {
        engine::GameObject* root = engine::GameObject::Create(name);
        root->SetActive(active);
        for (const char* colour : {"Red", "Yellow", "Green"})
            colours.push_back(engine::GameObject::Create(colour, root->transform()));
        pole = root->AddComponent<SignalPole>();
        for (engine::GameObject* c : colours) pole->Colours.emplace_back(c);
    }
    // "RYG" letters of the colours shown, "-" for a dark one.
    std::string Shown() const {
        // Reads this struct's own list and not the component's, so an object dropped from the
        // component is still reported.
        std::string out;
        const char letters[] = {'R', 'Y', 'G'};
        for (std::size_t i = 0; i < colours.size(); ++i) out += colours[i]->activeSelf() ? letters[i] : '-';
        return out;
    }
};

// A scene with a display, the signal system and two poles.
class SignalsTest : public ::testing::Test {
protected:
    test_support::ScopedTestStores stores;  // the display reads the stored choices when it starts
    // Members are built in the order they are declared. The runtime has to come before the
    // display, the system and the poles, because their objects are created without being handed a
    // runtime.
    engine::Runtime runtime;
    cabtest::DisplayParts display = cabtest::MakeDisplay();
    SignalSystem* signals = engine::GameObject::Create("Signals")->AddComponent<SignalSystem>();
    Pole first{"Pole A"};
    Pole second{"Pole B"};

    // One frame runs before each test body, so the components have started by then.
    void SetUp() override { runtime.Frame(kFrame); }
};

// The limits cover the three aspects: 20 gives red, 50 yellow, and 30, 80 and 110 green. Going
// from 30 to 80 changes the number while the aspect stays green.
TEST_F(SignalsTest, EachBoardShowsItsNumberAndTheAspectOfItsLimit) {
    struct Case {
        int limit;
        const char* lamps;
        const char* pole;
    };
    // In this order, so that 50 comes after a change (the system starts remembering 50).
    const Case cases[] = {
        {20, "red-lit dark dark", "R--"},   {50, "dark yellow-lit dark", "-Y-"}, {30, "dark dark green-lit", "--G"},
        {80, "dark dark green-lit", "--G"}, {20, "red-lit dark dark", "R--"},    {110, "dark dark green-lit", "--G"},
    };
    for (const auto& c : cases) {
        signals->ChangeSpeedLimit(c.limit);
        EXPECT_EQ(display.limit->text, std::to_string(c.limit));
        EXPECT_EQ(display.Lamps(), c.lamps) << c.limit;
        EXPECT_EQ(first.Shown(), c.pole) << c.limit;
        EXPECT_EQ(second.Shown(), c.pole) << "every pole shows the same aspect, limit " << c.limit;
        EXPECT_EQ(signals->CurrentSpeedLimit(), c.limit);
    }
}

// A repeated limit is dropped before anything is written. The second half shows it with a marker:
// the text "edited" would turn back to "80" if the call got through.
TEST_F(SignalsTest, ABoardRepeatingTheRememberedLimitChangesNothing) {
    engine::LogRecorder log;
    signals->ChangeSpeedLimit(50);  // remembered from the start, although the display shows "--"
    EXPECT_EQ(display.limit->text, "--");
    EXPECT_EQ(display.Lamps(), "dark dark dark");
    EXPECT_EQ(first.Shown(), "RYG");
    EXPECT_TRUE(log.Lines().empty());

    signals->ChangeSpeedLimit(80);
    EXPECT_EQ(display.limit->text, "80");
    display.limit->text = "edited";
    signals->ChangeSpeedLimit(80);
    EXPECT_EQ(display.limit->text, "edited");
    EXPECT_TRUE(log.Lines().empty()) << "a change of limit is shown, not logged";
}

// resetcontrols writes 50 and green to the display alone. The system still remembers 20, so the
// next board of 20 counts as a repeat and the display stays at 50.
TEST_F(SignalsTest, TheDisplaysOwnResetsNeitherBroadcastNorMoveTheRememberedLimit) {
    signals->ChangeSpeedLimit(20);
    display.display->resetcontrols();
    EXPECT_EQ(display.limit->text, "50");
    EXPECT_EQ(display.Lamps(), "dark dark green-lit");
    EXPECT_EQ(first.Shown(), "R--") << "the poles keep the last broadcast";
    EXPECT_EQ(signals->CurrentSpeedLimit(), 20);

    // After such a reset, a board of the remembered limit leaves the display at the reset.
    signals->ChangeSpeedLimit(20);
    EXPECT_EQ(display.limit->text, "50");
}

// Code 3 comes straight after green was lit, so the dark lamps are the result of that call and not
// left over from the start.
TEST_F(SignalsTest, DisplayLampsLightAtMostOneAndUnknownCodesDarkenAll) {
    struct Case {
        int code;
        const char* lamps;
    };
    const Case cases[] = {
        {1, "dark yellow-lit dark"}, {0, "red-lit dark dark"}, {2, "dark dark green-lit"},
        {3, "dark dark dark"},       {-1, "dark dark dark"},
    };
    for (const auto& c : cases) {
        display.display->ChangeSignalLight(c.code);
        EXPECT_EQ(display.Lamps(), c.lamps) << c.code;
    }
}

// The late pole misses the change to 20 because it is inactive. No frame runs between its
// activation and the change to 50, so it has to be subscribed as soon as it is activated.
TEST_F(SignalsTest, APoleActivatedLaterKeepsItsLookUntilTheNextChange) {
    Pole late{"Late pole", false};
    signals->ChangeSpeedLimit(20);
    late.pole->gameObject()->SetActive(true);
    EXPECT_EQ(late.Shown(), "RYG") << "it does not fetch the current aspect";
    signals->ChangeSpeedLimit(50);
    EXPECT_EQ(late.Shown(), "-Y-");
    EXPECT_EQ(first.Shown(), "-Y-");
}

// The subscriber count is compared with its starting value: two poles deactivated give before - 2,
// and one of them activated again gives before - 1. Destroying the inactive second pole must not
// lower the count a second time.
TEST_F(SignalsTest, InactivePolesLeaveTheBroadcastAndTheDisplayStillChanges) {
    const std::size_t before = SignalSystem::FeildPoleLightSubscribers();
    first.pole->gameObject()->SetActive(false);
    second.pole->gameObject()->SetActive(false);
    EXPECT_EQ(SignalSystem::FeildPoleLightSubscribers(), before - 2);
    signals->ChangeSpeedLimit(20);
    EXPECT_EQ(first.Shown(), "RYG");
    EXPECT_EQ(display.Lamps(), "red-lit dark dark");

    engine::DestroyImmediate(second.pole->gameObject());
    first.pole->gameObject()->SetActive(true);
    EXPECT_EQ(SignalSystem::FeildPoleLightSubscribers(), before - 1);
}

// The first system stays the instance and the copy is gone after a frame. Destroying the first
// clears the instance at once, and its successor starts at 50 although the last limit was 20, so
// the value is not carried from one system to the next.
TEST_F(SignalsTest, ASecondSignalSystemRemovesItselfAndANewSceneStartsAtFifty) {
    engine::GameObject* copy = engine::GameObject::Create("Second");
    copy->AddComponent<SignalSystem>();
    runtime.Frame(kFrame);
    EXPECT_EQ(SignalSystem::instance.Get(), signals);
    EXPECT_EQ(engine::GameObject::Find("Second"), nullptr);

    signals->ChangeSpeedLimit(20);
    engine::DestroyImmediate(signals->gameObject());
    EXPECT_FALSE(SignalSystem::instance);
    SignalSystem* next = engine::GameObject::Create("Next")->AddComponent<SignalSystem>();
    EXPECT_EQ(SignalSystem::instance.Get(), next);
    EXPECT_EQ(next->CurrentSpeedLimit(), 50);
}

// Limit 80 asks for colour 2, but the shortened list ends at 1. Shown still gives G because the
// dropped green object was lit when it was created and is no longer touched.
TEST_F(SignalsTest, APoleWithTooFewColoursReportsInsteadOfReadingPastItsList) {
    Pole shortPole{"Short pole"};
    shortPole.pole->Colours.pop_back();
    engine::LogRecorder log;
    signals->ChangeSpeedLimit(80);
    EXPECT_EQ(shortPole.Shown(), "--G") << "its own colours dark; the dropped object is not the pole's any more";
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(first.Shown(), "--G") << "the other poles still change";
}

// --- boards on the track ---

class SpeedBoardTest : public SignalsTest {
protected:
    // A board at the origin and a vehicle collider well before it.
    engine::GameObject* board = nullptr;
    // The board is built before the base set-up, whose single frame then starts the sensor
    // together with the rest. The volume has to be a trigger for a vehicle to pass into it.
    void SetUp() override {
        board = engine::GameObject::Create("Board 20");
        auto* volume = board->AddComponent<engine::BoxCollider>();
        volume->isTrigger = true;
        volume->size = {6.0f, 4.0f, 1.0f};
        board->AddComponent<SpeedLimitSensor>()->SpeedLimit = 20;
        SignalsTest::SetUp();
    }
    // Starts at z -20, clear of the board at the origin, so a later move to 0 is an entry into the
    // trigger.
    engine::GameObject* Vehicle(const std::string& tag) {
        engine::GameObject* vehicle = engine::GameObject::Create(tag + " vehicle");
        vehicle->tag = tag;
        vehicle->transform()->SetPosition({0.0f, 0.0f, -20.0f});
        vehicle->AddComponent<engine::BoxCollider>()->size = {3.0f, 4.0f, 10.0f};
        return vehicle;
    }
    // Moves the vehicle onto or off the board and lets physics see it.
    void MoveTo(engine::GameObject* vehicle, float z) {
        // The vehicle is set down at the new place without passing the points between. Three
        // frames give physics 0.05 s to notice.
        vehicle->transform()->SetPosition({0.0f, 0.0f, z});
        runtime.RunFrames(3, kFrame);
    }
};

// The tag decides, and its case matters: "train" is ignored. "Train" has to be the last row,
// because the limit stays at 20 after it and the other rows expect 50.
TEST_F(SpeedBoardTest, OnlyTheLocomotivesColliderChangesTheLimit) {
    struct Case {
        const char* tag;
        bool changes;
    };
    const Case cases[] = {{"Coach", false}, {"Untagged", false}, {"train", false}, {"Train", true}};
    for (const auto& c : cases) {
        engine::GameObject* vehicle = Vehicle(c.tag);
        runtime.RunFrames(3, kFrame);
        MoveTo(vehicle, 0.0f);
        EXPECT_EQ(signals->CurrentSpeedLimit(), c.changes ? 20 : 50) << c.tag;
        EXPECT_EQ(display.limit->text, c.changes ? "20" : "--") << c.tag;
        // Removed before the next row, so that one vehicle at a time can touch the board.
        engine::DestroyImmediate(vehicle);
        runtime.RunFrames(2, kFrame);
    }
    EXPECT_EQ(first.Shown(), "R--");
}

TEST_F(SpeedBoardTest, LeavingABoardDoesNothingAndStayingDoesNotRepeat) {
    engine::GameObject* locomotive = Vehicle("Train");
    MoveTo(locomotive, 0.0f);
    ASSERT_EQ(display.limit->text, "20");
    display.limit->text = "shown";
    // This moves the poles to green without touching the remembered limit, which still reads 20 at
    // the end.
    signals->ChangeSignalLight(2);  // something else changed the aspect meanwhile
    runtime.RunFrames(30, kFrame);  // standing on the board
    MoveTo(locomotive, 20.0f);
    EXPECT_EQ(display.limit->text, "shown");
    EXPECT_EQ(first.Shown(), "--G");
    EXPECT_EQ(signals->CurrentSpeedLimit(), 20);
}

}  // namespace
