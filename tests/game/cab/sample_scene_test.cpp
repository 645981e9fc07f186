// The sample scene with the driving display, the signal system, speed boards and poles added to
// it, run headless as `railduty run content/scenes/sample.json` runs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/ui.h"
#include "game/cab/DemoUI_v3.h"
#include "game/cab/SignalPole.h"
#include "game/cab/SignalSystem.h"
#include "game/cab/time.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "tests/support/scoped_test_stores.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The lamp that is lit, by light code; -1 for none.
int LitLamp(const DemoUI_v3& display) {
    // The order red, yellow, green matches the codes 0, 1 and 2 and the order of SignalLights, so
    // a lamp counts as lit when it shows its own lit sprite.
    const std::string lit[] = {display.Red, display.Yellow, display.Green};
    for (int i = 0; i < 3; ++i)
        if (display.SignalLights[static_cast<std::size_t>(i)]->sprite == lit[i]) return i;
    return -1;
}

// The pair of limit and lamp is sampled after each frame, so the test checks the order of the
// changes and not the frame in which they happen.
TEST(SampleSceneCab, TheBoardsChangeTheLimitAndTheLampsAsTheTrainPassesThem) {
    test_support::ScopedTestStores stores;
    engine::Runtime runtime;
    // Recording starts before the scene loads, so the check for errors at the end covers loading
    // as well as running.
    engine::LogRecorder log;
    const engine::LoadResult loaded = runtime.sceneManager().LoadSceneFileNow("content/scenes/sample.json");
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    runtime.Frame(kFrame);
    DemoUI_v3* display = DemoUI_v3::instance.Get();
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(SignalSystem::instance);
    ASSERT_TRUE(time::instance);
    ASSERT_NE(display->Locomotive(), nullptr) << "bound by the scene's binder";

    // What the display shows, each time it changes, over the ten seconds of a default run.
    std::vector<std::pair<std::string, int>> shown{{display->SpeedLimit_txt->text, LitLamp(*display)}};
    // Counting starts at 1 because one frame has already run: 1 + 599 = 600 frames of 1/60 s, the
    // ten seconds that the clock check below expects.
    for (int frame = 1; frame < 600; ++frame) {
        runtime.Frame(kFrame);
        const std::pair<std::string, int> now{display->SpeedLimit_txt->text, LitLamp(*display)};
        // An entry is added when either half of the pair differs, so a limit held for hundreds of
        // frames gives one entry.
        if (now != shown.back()) shown.push_back(now);
    }
    const std::vector<std::pair<std::string, int>> expected{{"50", 1}, {"80", 2}, {"50", 1}, {"20", 0}};
    EXPECT_EQ(shown, expected);

    // Every pole shows red with the display.
    int poles = 0;
    // The search covers root objects and does not descend into children, so the scene's two poles
    // have to stay at the top level.
    for (engine::GameObject* root : runtime.activeScene()->GetRootGameObjects()) {
        auto* pole = root->GetComponent<SignalPole>();
        if (!pole) continue;
        ++poles;
        // This stops the test on a wrong count, because the next lines index the list up to 2.
        ASSERT_EQ(pole->Colours.size(), 3u);
        EXPECT_TRUE(pole->Colours[0]->activeSelf()) << root->name;
        EXPECT_FALSE(pole->Colours[1]->activeSelf() || pole->Colours[2]->activeSelf()) << root->name;
    }
    EXPECT_EQ(poles, 2);
    EXPECT_EQ(time::instance->getTime(), "00:10");
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST(SampleSceneCab, TheLeverComesOffAtTheEndOfTheLine) {
    test_support::ScopedTestStores stores;
    engine::Runtime runtime;
    engine::LogRecorder log;
    ASSERT_TRUE(runtime.sceneManager().LoadSceneFileNow("content/scenes/sample.json").ok());
    runtime.Frame(kFrame);
    // The cast gives null if the display drives some other kind of object, and the event used
    // below belongs to the locomotive class.
    auto* locomotive = dynamic_cast<SplineBasedLocomotive*>(DemoUI_v3::instance->Locomotive());
    ASSERT_NE(locomotive, nullptr);
    int ends = 0;
    locomotive->OnReachedEndOfRoute().AddListener([&] { ++ends; });
    int boardsOf80 = 0;
    std::string shownLimit;
    // 1800 frames make 30 seconds, three times the run in the test above.
    for (int frame = 0; frame < 1800; ++frame) {
        runtime.Frame(kFrame);
        const std::string now = DemoUI_v3::instance->SpeedLimit_txt->text;
        // Counts the moments the text turns to 80, not the frames it stays there.
        if (now != shownLimit && now == "80") ++boardsOf80;
        shownLimit = now;
    }
    EXPECT_EQ(ends, 1) << "the train does not keep pushing against the end";
    EXPECT_EQ(DemoUI_v3::instance->accelerationSlider->value(), 0.0f);
    EXPECT_EQ(boardsOf80, 2) << "the last board, past the curves";
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

}  // namespace
