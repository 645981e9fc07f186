/*
 * Checks the scene stopwatch, the cash count-up and the win panel's result card by running the
 * real components inside an engine runtime at a fixed frame step. Each test builds its Runtime
 * before creating game objects, then steps frames or toggles a panel and compares the resulting
 * text. The card tests load the shipped display template, store a mode and an index through
 * progress, and show the panel again so that the card reads them. Expected rows come from the same
 * result tables the card uses, so edits to table text don't break the tests.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/content/asset_database.h"
#include "engine/content/instantiate.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/ui.h"
#include "game/cab/Ui_driver.h"
#include "game/cab/counter.h"
#include "game/cab/time.h"
#include "game/progress/CarrierWinDB.h"
#include "game/progress/progress.h"
#include "tests/support/scoped_test_stores.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
namespace keys = progress::keys;

// --- stopwatch ---

TEST(Stopwatch, CountsScaledGameTimeOnly) {
    engine::Runtime runtime;
    // The elaborated form "class time" is needed because the C library's time function hides a
    // class of the same name.
    auto* stopwatch = engine::GameObject::Create("Stopwatch")->AddComponent<class time>();
    // 90 frames make 1.5 s, shown as 00:01 because part seconds are dropped. The half second keeps
    // the checks clear of a rounding edge: 60 more frames give 2.5 s and 00:02.
    runtime.RunFrames(90, kFrame);
    EXPECT_EQ(stopwatch->getTime(), "00:01");

    engine::Time::SetTimeScale(0.0f);
    runtime.RunFrames(600, kFrame);
    EXPECT_EQ(stopwatch->getTime(), "00:01") << "paused time does not count";
    // The scale is static engine state, so it has to go back to 1 before time can count again.
    engine::Time::SetTimeScale(1.0f);
    runtime.RunFrames(60, kFrame);
    EXPECT_EQ(stopwatch->getTime(), "00:02");
}

TEST(Stopwatch, TheFirstOfASceneStaysAndANewSceneStartsAtZero) {
    class time* kept = nullptr;
    {
        engine::Runtime runtime;
        kept = engine::GameObject::Create("First")->AddComponent<class time>();
        runtime.RunFrames(120, kFrame);
        // The duplicate gives way to the first stopwatch, and its whole game object is gone after
        // the next frame.
        engine::GameObject::Create("Second")->AddComponent<class time>();
        runtime.Frame(kFrame);
        EXPECT_EQ(time::instance.Get(), kept);
        EXPECT_EQ(engine::GameObject::Find("Second"), nullptr);
    }
    engine::Runtime next;
    // Checked before a new stopwatch exists, since creating one fills the instance again. From
    // here on, kept must not be dereferenced.
    EXPECT_FALSE(time::instance) << "the stopwatch of a finished scene reads as absent";
    auto* fresh = engine::GameObject::Create("Stopwatch")->AddComponent<class time>();
    EXPECT_EQ(time::instance.Get(), fresh);
    EXPECT_EQ(fresh->getTime(), "00:00");
}

// --- cash count-up ---

struct CashPanel {
    engine::Text* cash = engine::GameObject::Create("Cash")->AddComponent<engine::Text>();
    engine::GameObject* panel = engine::GameObject::Create("Win");
    counter* count = nullptr;
    // The panel is switched off before the counter is added, so cashtxt is already set when the
    // counter first becomes active.
    explicit CashPanel(bool shown = true) {
        panel->SetActive(false);
        count = panel->AddComponent<counter>();
        count->cashtxt = cash;
        panel->SetActive(shown);
    }
};

TEST(CashCounter, ApproachesTheWinsCashByAShareOfTheGapEachFrame) {
    engine::Runtime runtime;
    CashPanel panel;
    runtime.Frame(kFrame);
    EXPECT_EQ(panel.cash->text, "33") << "1000 x 2/60 after one frame at 60 fps";
    runtime.Frame(kFrame);
    // The text is rounded, not cut: 65.6 reads as 66.
    EXPECT_EQ(panel.cash->text, "66");  // 33.3 + 966.7 / 30

    // The gap falls below 0.5 after about 3.7 seconds.
    runtime.RunFrames(215, kFrame);
    // Each frame leaves 29/30 of the gap. After 217 frames about 0.64 remains, which still rounds
    // to 999; after 229 it is about 0.42, which rounds to 1000.
    EXPECT_NE(panel.cash->text, "1000") << "3.6 s";
    runtime.RunFrames(12, kFrame);
    EXPECT_EQ(panel.cash->text, "1000") << "3.8 s";
}

TEST(CashCounter, ALongFrameJumpsStraightToTheTarget) {
    engine::Runtime runtime;
    runtime.clock().maximumDeltaTime = 1.0;  // let a 0.6 s frame through unclamped
    CashPanel panel;
    // At twice the frame time the share would be 1.2, so it must be capped at the whole gap or the
    // count would overshoot to 1200.
    runtime.Frame(0.6);
    EXPECT_EQ(panel.cash->text, "1000");
    EXPECT_FLOAT_EQ(panel.count->DisplayScore(), 1000.0f);
}

TEST(CashCounter, CountsOnlyOnceShownAndCarriesOnWhenShownAgain) {
    engine::Runtime runtime;
    CashPanel panel(false);
    panel.cash->text = "0";
    runtime.RunFrames(30, kFrame);
    EXPECT_EQ(panel.cash->text, "0");

    panel.panel->SetActive(true);
    runtime.RunFrames(30, kFrame);
    const float reached = panel.count->DisplayScore();
    // 30 frames close 1 - (29/30)^30 of the gap, about 638 of 1000.
    EXPECT_GT(reached, 600.0f);
    panel.panel->SetActive(false);
    runtime.RunFrames(30, kFrame);
    panel.panel->SetActive(true);
    // Read before another frame runs, as the next frame moves the count on.
    EXPECT_FLOAT_EQ(panel.count->DisplayScore(), reached) << "not reset by showing the panel again";
    runtime.Frame(kFrame);
    EXPECT_GT(panel.count->DisplayScore(), reached);
}

// --- result card, on the shipped display's win panel ---

class ResultCardTest : public ::testing::Test {
protected:
    // Declared ahead of runtime so that the test stores are in place first and outlive the
    // runtime's objects during teardown.
    test_support::ScopedTestStores stores;
    engine::Runtime runtime;
    engine::GameObject* win = nullptr;
    engine::Text* trip = nullptr;
    engine::Text* distance = nullptr;
    engine::Text* timeLine = nullptr;
    engine::Text* passengers = nullptr;

    void SetUp() override {
        ASSERT_TRUE(stores.result().ok) << stores.result().message;
        engine::LoadResult loaded;
        engine::GameObject* shipped = runtime.assets().LoadTemplate("templates/cab/driving_display.json", loaded);
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        engine::GameObject* display = engine::Instantiate(shipped);
        ASSERT_NE(display, nullptr);
        Ui_driver* card = display->GetComponentInChildren<Ui_driver>(true);
        ASSERT_NE(card, nullptr);
        // Climbs from the card to the enclosing win_menu, the object whose activation the tests
        // toggle.
        win = card->gameObject()->parent();
        while (win && win->name != "win_menu") win = win->parent();
        ASSERT_NE(win, nullptr);
        trip = Line(card, "Trip");
        distance = Line(card, "Distance");
        timeLine = Line(card, "Time");
        passengers = Line(card, "Passengers");
    }
    // Searches direct children only. ASSERT macros need a void function, so a missing name is
    // recorded with ADD_FAILURE and null is returned.
    static engine::Text* Line(Ui_driver* card, const std::string& name) {
        for (const auto& child : card->gameObject()->children())
            if (child->name == name) return child->GetComponent<engine::Text>();
        ADD_FAILURE() << "no line " << name;
        return nullptr;
    }
    // The index is zero-based and at() throws when it is out of range. The result refers into the
    // loaded table rather than to a copy.
    const CarrierwinStats& Row(const std::string& table, int index) {
        engine::LoadResult loaded;
        auto* db = runtime.assets().LoadData<CarrierWinDB>(table, loaded);
        EXPECT_TRUE(loaded.ok()) << loaded.error;
        return db->_carrierwinstats.at(static_cast<std::size_t>(index));
    }
    // Switching off first makes the second call a real activation even if the panel was already
    // showing. The card fills during that call, so no frame has to run before its text is read.
    void ShowWin() {
        win->SetActive(false);
        win->SetActive(true);
    }
};

TEST_F(ResultCardTest, PassengerDutyReadsTheStoredLevelsRowAndTheStopwatch) {
    auto* stopwatch = engine::GameObject::Create("Stopwatch")->AddComponent<class time>();
    progress::Set(keys::GameMode, 0);
    progress::Set(keys::Level, 3);
    runtime.RunFrames(90, kFrame);
    ShowWin();

    const CarrierwinStats& row = Row("data/results/southern_level_results.json", 3);
    EXPECT_EQ(trip->text, "Trip : " + row.Trip);
    EXPECT_EQ(distance->text, "Distance : " + row.Distance + "Km") << "no space before the unit";
    EXPECT_EQ(timeLine->text, "Time : " + stopwatch->getTime());
    EXPECT_EQ(timeLine->text, "Time : 00:01");
}

TEST_F(ResultCardTest, CustomModeReadsTheStoredRouteEntryOfTheCustomTable) {
    progress::Set(keys::GameMode, 1);
    progress::Set(keys::CustomIndex, 2);
    // Level differs from CustomIndex on purpose: a card that read the wrong key would pick row 0
    // instead of row 2.
    progress::Set(keys::Level, 0);
    ShowWin();
    const CarrierwinStats& row = Row("data/results/southern_route_results.json", 2);
    EXPECT_EQ(trip->text, "Trip : " + row.Trip);
    EXPECT_EQ(distance->text, "Distance : " + row.Distance + "Km");

    // Each showing reads the stores again.
    progress::Set(keys::GameMode, 0);
    progress::Set(keys::Level, 5);
    ShowWin();
    EXPECT_EQ(trip->text, "Trip : " + Row("data/results/southern_level_results.json", 5).Trip);
}

TEST_F(ResultCardTest, MissionsLeaveTheCardAsItWas) {
    progress::Set(keys::GameMode, 2);
    const std::string before = trip->text;
    engine::LogRecorder log;
    ShowWin();
    EXPECT_EQ(trip->text, before);
    // The bare prefix shows that this mode skips the passenger draw as well as the table lookup.
    EXPECT_EQ(passengers->text, "Passengers : ");
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ResultCardTest, AStoredIndexBeyondTheTableIsReportedAndLeavesTheCard) {
    progress::Set(keys::GameMode, 0);
    progress::Set(keys::Level, 18);  // the southern table has levels 0 to 17
    // The recorder must exist before the panel is shown in order to catch the error.
    engine::LogRecorder log;
    ShowWin();
    EXPECT_EQ(trip->text, "Trip : ");
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(ResultCardTest, PassengersAreDrawnFrom120To209AtEachShowing) {
    std::set<int> seen;
    // With 90 equally likely counts, the chance that 2000 draws miss any of them is about 2 in 100
    // million.
    for (int i = 0; i < 2000; ++i) {
        ShowWin();
        const std::string prefix = "Passengers : ";
        // rfind with position 0 can match only at the start, so this is a prefix test; it must
        // pass before the rest is parsed as a number.
        ASSERT_EQ(passengers->text.rfind(prefix, 0), 0u) << passengers->text;
        const int count = std::stoi(passengers->text.substr(prefix.size()));
        ASSERT_GE(count, 120);
        ASSERT_LE(count, 209);
        seen.insert(count);
    }
    EXPECT_EQ(seen.size(), 90u) << "every count from 120 to 209 turns up";
}

}  // namespace
