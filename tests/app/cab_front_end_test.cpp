// The real driving display and locomotive in the front end: the lamps of the cab's switches, the
// keys F1 lists, and the F2 panel kept clear of the controls.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/desktop/cab_switch_lamps.h"
#include "app/desktop/desktop_command.h"
#include "app/desktop/keyboard.h"
#include "app/desktop/overlays.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "game/cab/DemoUI_v3.h"
#include "game/progress/progress.h"
#include "game/rail/ILocomotive.h"
#include "tests/app/front_end_support.h"
#include "tests/support/scoped_test_stores.h"

namespace desktop {
namespace {

using namespace desktop::testing;
using engine::render::Image;

// The fixed step given to each frame, so that waits in these tests are counted in frames and not
// in real time.
constexpr double kFrame = 1.0 / 60.0;
constexpr glm::vec2 kWindow{1280.0f, 720.0f};

// Holds a front end and a runtime for tests that call LoadCab before touching the display.
// display_ is a plain pointer into the loaded scene and stays null until then.
class CabFrontEnd : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        frontEnd_ = OpenFrontEnd(whyNot);
        // A skip in SetUp keeps the test body from running, so the tests can use frontEnd_ without
        // checking it.
        if (!frontEnd_) GTEST_SKIP() << whyNot;
    }

    // The display and a locomotive bound to it, in the mode given.
    void LoadCab(int gamemode = 0) {
        // Stored before the scene loads, so that its objects find the requested mode from the
        // start.
        progress::Set(progress::keys::GameMode, gamemode);
        const engine::LoadResult loaded = runtime_.sceneManager().LoadSceneFileNow("tests/fixtures/app/cab_scene.json");
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        Frames();
        display_ = DemoUI_v3::instance.Get();
        ASSERT_NE(display_, nullptr);
        ASSERT_NE(display_->Locomotive(), nullptr);
    }

    void Frames(int count = 1) {
        for (int i = 0; i < count; ++i) frontEnd_->Frame(runtime_, kFrame, false);
    }

    // Builds the layout afresh on each call, so the answer follows what is shown at that moment. A
    // name that is not shown is recorded as a failure and gives an empty rectangle; ASSERT macros
    // cannot be used in a function that returns a value.
    WindowRect RectOf(const char* objectName) {
        const UiLayout layout = UiLayout::Build(runtime_, kWindow);
        for (const UiNode& node : layout.nodes)
            if (node.object->name == objectName) return node.rect;
        ADD_FAILURE() << objectName << " is not shown";
        return {};
    }

    std::vector<std::string> HelpKeys() {
        std::vector<std::string> keys;
        for (const ShortcutEntry& entry : KeyboardRouter::List(runtime_)) keys.push_back(entry.key);
        return keys;
    }

    // Declared first, so it is opened before the runtime and front end exist and is destroyed
    // after both are gone.
    test_support::ScopedTestStores stores_;
    engine::Runtime runtime_;
    std::unique_ptr<FrontEnd> frontEnd_;
    DemoUI_v3* display_ = nullptr;
};

bool Has(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Changes each switch twice, first by its key and then from the game's side, and reads the lamp
// from the rendered picture after each change. The second change undoes the first, so every switch
// ends as it began.
TEST_F(CabFrontEnd, SwitchLampsShowTheStateOfTheBoundLocomotive) {
    LoadCab();
    // The second control set shows after the pantograph; opened here to reach its switches.
    display_->Control_Set->SetActive(true);
    ILocomotive& loco = *display_->Locomotive();
    struct Case {
        const char* button;
        SDL_Keycode key;
        // Changes the switch from the game's side, not through the button.
        std::function<void()> fromTheGame;
    };
    // Each game-side action reverses whatever state it finds instead of setting a fixed one, so
    // the cases do not depend on how the scene starts.
    const Case cases[] = {
        {"EngineButton", SDLK_e, [&] { loco.SetEnginesOn(!loco.EnginesOn()); }},
        {"LightsButton", SDLK_l, [&] { loco.ToggleLights(); }},
        {"CabLightsButton", SDLK_k, [&] { loco.ToggleInternalLights(); }},
        {"BellButton", SDLK_b, [&] { loco.ToogleBell(); }},
        {"EmergencyButton", SDLK_SPACE, [&] { loco.SetEmergencyBrakes(!loco.EmergencyBrakes()); }},
        {"WiperButton", SDLK_z, [&] { display_->ToggleWipers(); }},
        {"MarkerLightButton", SDLK_m, [&] { display_->Toggle_ML_white(); }},
    };
    // Renders one more frame and compares the pixel at the lamp's centre with both lamp colours,
    // with a tolerance of 10. Nothing is returned when neither matches, which tells a missing lamp
    // from one that is off.
    const auto lampIsOn = [&](const char* button) -> std::optional<bool> {
        const Image image = CaptureFrames(*frontEnd_, runtime_, 1, kFrame);
        const Rgb lamp = PixelAt(image, SwitchLampOf(RectOf(button)).Centre());
        if (Matches(lamp, style::kSwitchLampOn, 10)) return true;
        if (Matches(lamp, style::kSwitchLampOff, 10)) return false;
        return std::nullopt;
    };
    for (const Case& c : cases) {
        const std::optional<bool> before = lampIsOn(c.button);
        ASSERT_TRUE(before.has_value()) << c.button << ": no lamp";
        PushKey(*frontEnd_, c.key, true);
        PushKey(*frontEnd_, c.key, false);
        Frames();
        // An empty optional equals neither true nor false, so a lamp that vanished fails here too.
        // A lamp that was off must read on after the key and off again after the game's change.
        EXPECT_EQ(lampIsOn(c.button), !*before) << c.button << " after its key";
        c.fromTheGame();
        EXPECT_EQ(lampIsOn(c.button), *before) << c.button << " after the game changed it";
    }
    // A button that is no switch has no lamp.
    const Image image = CaptureFrames(*frontEnd_, runtime_, 1, kFrame);
    // Samples the spot where this button's lamp would be; neither lamp colour may be there.
    const Rgb corner = PixelAt(image, SwitchLampOf(RectOf("HornButton")).Centre());
    EXPECT_FALSE(Matches(corner, style::kSwitchLampOn, 10) || Matches(corner, style::kSwitchLampOff, 10));
}

// Checks the listed keys before and after the pantograph is toggled, in the default mode 0.
TEST_F(CabFrontEnd, HelpListsOnlyTheKeysThatDoSomethingNow) {
    LoadCab();
    std::vector<std::string> keys = HelpKeys();
    for (const char* working : {"E", "W", "Space", "1", "6", "T", "C", "V", "P", "Escape", "O"})
        EXPECT_TRUE(Has(keys, working)) << working;
    // Decoupling is for missions; the second control set waits for the pantograph.
    for (const char* idle : {"X", "Z", "J", "M"}) EXPECT_FALSE(Has(keys, idle)) << idle;

    display_->TogglePantograph();
    // About 192 frames, or 3.2 seconds of game time, for the second control set to appear; the
    // cast drops any fraction.
    Frames(static_cast<int>(3.2 / kFrame));
    keys = HelpKeys();
    for (const char* revealed : {"Z", "J", "M"}) EXPECT_TRUE(Has(keys, revealed)) << revealed;
    // Still absent, since the pantograph brings out the second control set but does not change the
    // game mode.
    EXPECT_FALSE(Has(keys, "X"));
}

// The counterpart of the check above: the same scene loaded in mode 2 lists the key that mode 0
// leaves out.
TEST_F(CabFrontEnd, InMissionsTheHelpListsDecoupling) {
    LoadCab(2);
    EXPECT_TRUE(Has(HelpKeys(), "X"));
}

// Places the panel for the current layout and tests it against every button and slider.
TEST_F(CabFrontEnd, FrameTimesPanelLeavesEveryControlClear) {
    LoadCab();
    const UiLayout layout = UiLayout::Build(runtime_, kWindow);
    const WindowRect panel = FrameCounterRect(kWindow, 4, layout);
    // Guards the loop below: an empty rectangle would overlap nothing and pass without proving
    // anything.
    EXPECT_GT(panel.width, 200.0f);
    for (const UiNode& node : layout.nodes) {
        if (!node.button && !node.slider) continue;
        const WindowRect& r = node.rect;
        // Two rectangles overlap only when their extents cross on both axes. The comparisons are
        // strict, so touching edges count as clear: a panel spanning x 0 to 200 does not overlap a
        // control that starts at 200.
        const bool overlap = panel.x < r.x + r.width && r.x < panel.x + panel.width && panel.y < r.y + r.height &&
                             r.y < panel.y + panel.height;
        EXPECT_FALSE(overlap) << node.object->name;
    }
}

}  // namespace
}  // namespace desktop
