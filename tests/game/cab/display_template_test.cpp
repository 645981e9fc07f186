/*
 * Checks that the shipped driving display template is wired and laid out as the display code
 * expects. The fixture loads the template, instantiates it under a fresh runtime and runs one
 * frame, so the tests look at a display that has already started. Most checks walk the whole
 * object tree to gather buttons, shortcuts or placements, then read the calls configured on their
 * events. The key tests invoke those events directly, without any keyboard input, and read the
 * effect on the sliders, the panels and the global pause state.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/content/asset_database.h"
#include "engine/content/instantiate.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/media/media.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/ui.h"
#include "game/cab/DemoUI_v3.h"
#include "tests/support/scoped_test_stores.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Walks depth first, an object's own components before those of its children. It does not ask
// whether an object is active, so parts of hidden panels are gathered too and callers filter where
// that matters.
template <class T>
void Collect(engine::GameObject* object, std::vector<T*>& out) {
    for (T* c : object->GetComponents<T>()) out.push_back(c);
    for (const auto& child : object->children()) Collect(child.get(), out);
}

// The shipped display, instantiated into a fresh scene.
class DisplayTemplateTest : public ::testing::Test {
protected:
    // Declared before the runtime, so the stores exist before any engine object and are destroyed
    // after them.
    test_support::ScopedTestStores stores;
    engine::Runtime runtime;
    engine::GameObject* root = nullptr;
    DemoUI_v3* display = nullptr;

    void SetUp() override {
        engine::LoadResult loaded;
        engine::GameObject* shipped = runtime.assets().LoadTemplate("templates/cab/driving_display.json", loaded);
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
        // with a null display.
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        root = engine::Instantiate(shipped);
        display = root->GetComponent<DemoUI_v3>();
        ASSERT_NE(display, nullptr);
        // The display settles its starting look in this frame, such as hiding the decouple button
        // outside missions.
        runtime.Frame(kFrame);
    }
    // The sound pause is a static flag that outlives the runtime. A test that stops half way
    // through a pause would otherwise leave later tests silent.
    void TearDown() override { engine::AudioSource::pause = false; }
    template <class T>
    std::vector<T*> All() {
        std::vector<T*> out;
        Collect(root, out);
        return out;
    }
    // DemoUI_v3 operations called by a set of events.
    template <class Events>
    static std::set<std::string> DisplayOperations(const Events& events) {
        // A set, because several events may call the same operation and the tests only ask whether
        // it can be reached at all.
        std::set<std::string> operations;
        for (const engine::ConfiguredEvent* event : events)
            for (const engine::PersistentCall& call : event->calls)
                if (call.component == "DemoUI_v3") operations.insert(call.operation);
        return operations;
    }
    // Finds the first shortcut for a key that would answer right now. The result depends on which
    // panels are showing: "W" is found while driving but gives null while paused, so callers must
    // look a key up again after a panel change.
    engine::KeyboardShortcut* Shortcut(const std::string& key) {
        for (engine::KeyboardShortcut* s : All<engine::KeyboardShortcut>())
            if (s->key == key && s->isActiveAndEnabled()) return s;
        return nullptr;
    }
};

TEST_F(DisplayTemplateTest, EveryFieldOfTheDisplayIsWired) {
    DemoUI_v3& d = *display;
    // The list holds pointers to the display's fields, so the references themselves are tested and
    // not copies of them.
    for (const auto* object : {&d.win_menu, &d.missionwin_menu, &d.Fail_menu, &d.Pause_menu, &d.control_menu,
                               &d.Control_Set, &d.Left_Btn, &d.Right_Btn, &d.Loadingscreen, &d.Decouple_Btn})
        EXPECT_TRUE(*object);
    EXPECT_TRUE(d.accelerationSlider && d.brakeSlider);
    EXPECT_TRUE(d.EmergencyBrake && d.forward_reverse && d.FW_text && d.Speed_txt && d.SpeedLimit_txt && d.Guide_txt);
    // Fatal, because the lamps are indexed further down and a shorter list would be read out of
    // bounds.
    ASSERT_EQ(d.SignalLights.size(), 3u);
    for (const auto& lamp : d.SignalLights) EXPECT_TRUE(lamp);
    // Sprites are held by name, so for these fields being wired means having a name that is not
    // empty.
    for (const std::string* sprite : {&d.E1, &d.E2, &d.F1, &d.R2, &d.Red, &d.Green, &d.Yellow, &d.NoLight})
        EXPECT_FALSE(sprite->empty());
    // The images in the template must agree with the state a trip starts in: emergency brake
    // released (E1) and direction forward (F1).
    EXPECT_EQ(d.EmergencyBrake->sprite, d.E1);
    EXPECT_EQ(d.forward_reverse->sprite, d.F1);
    EXPECT_EQ(d.FW_text->text, "FORWARD");
    // The editor look matches the limit the signal system starts from: 50 and the yellow lamp.
    EXPECT_EQ(d.SpeedLimit_txt->text, "50");
    EXPECT_EQ(d.SignalLights[1]->sprite, d.Yellow);
    EXPECT_EQ(d.SignalLights[0]->sprite, d.NoLight);
    // activeSelf reads the panel's own flag, so a panel that is merely under a hidden parent does
    // not pass as hidden.
    for (const auto* panel :
         {&d.win_menu, &d.missionwin_menu, &d.Fail_menu, &d.Pause_menu, &d.Loadingscreen, &d.Control_Set})
        EXPECT_FALSE((*panel)->activeSelf()) << (*panel)->name;
    EXPECT_FALSE(d.Decouple_Btn->activeSelf()) << "hidden outside missions";
}

TEST_F(DisplayTemplateTest, EveryCabOperationHasAButtonAndTheDrivingOnesAKey) {
    // Clicks and key presses are gathered apart, so an operation that only a key reaches still
    // fails the button check. The pointers lead into live components and hold only while the
    // display exists.
    std::vector<const engine::ConfiguredEvent*> clicks, presses;
    for (engine::Button* b : All<engine::Button>()) clicks.push_back(&b->onClick);
    for (engine::KeyboardShortcut* k : All<engine::KeyboardShortcut>()) presses.push_back(&k->onPress);

    const std::set<std::string> buttons = DisplayOperations(clicks);
    for (const char* op : {"ToggleEngine",
                           "ToggleLights",
                           "ToggleInternalLights",
                           "Honk",
                           "ToggleBell",
                           "Emergency",
                           "DecoupleWagon",
                           "ToggleGear",
                           "CamChange",
                           "CameraLeft_Btn",
                           "CameraRight_Btn",
                           "Toggle_Cabincam",
                           "CabinDoor",
                           "ToggleWipers",
                           "TogglePantograph",
                           "Horn2",
                           "Toggle_ML_white",
                           "Pause",
                           "Resume",
                           "home",
                           "Retry",
                           "carrierMenu"})
        EXPECT_TRUE(buttons.count(op)) << op;

    // A shorter list than the one for buttons: DecoupleWagon and CamChange, for example, are not
    // required to have a key.
    const std::set<std::string> keys = DisplayOperations(presses);
    for (const char* op : {"ToggleEngine", "ToggleLights", "ToggleInternalLights", "Honk", "ToggleBell", "Emergency",
                           "ToggleGear", "CameraLeft_Btn", "CameraRight_Btn", "Pause", "Resume"})
        EXPECT_TRUE(keys.count(op)) << op;
}

TEST_F(DisplayTemplateTest, ShortcutsAreDescribedAndNoKeyDoesTwoThingsAtOnce) {
    // Maps each key to the paths of the objects that answer it. Only active shortcuts enter, so a
    // hidden panel may reuse a key that the cab also uses.
    std::map<std::string, std::set<std::string>> activeByKey;
    for (engine::KeyboardShortcut* k : All<engine::KeyboardShortcut>()) {
        EXPECT_FALSE(k->description.empty()) << k->key;
        // Checked for hidden shortcuts as well, since those become live once their panel opens.
        EXPECT_GT(k->onPress.GetPersistentEventCount(), 0) << k->key;
        if (k->isActiveAndEnabled()) activeByKey[k->key].insert(k->gameObject()->Path());
    }
    for (const auto& [key, owners] : activeByKey) EXPECT_EQ(owners.size(), 1u) << key;
    for (const char* key : {"W", "S", "Up", "Down", "D", "E", "H", "B", "L", "K", "Space", "C", "V", "P", "Escape"})
        EXPECT_TRUE(activeByKey.count(key)) << key;
}

TEST_F(DisplayTemplateTest, HeldLeverKeysNudgeTheSliders) {
    engine::KeyboardShortcut* up = Shortcut("W");
    engine::KeyboardShortcut* brake = Shortcut("Up");
    ASSERT_TRUE(up && brake);
    EXPECT_TRUE(up->whileHeld && brake->whileHeld);
    // One call moves the lever by 0.01, so 30 calls take it from 0 to 0.3. The tolerance absorbs
    // the rounding of repeated float additions.
    for (int i = 0; i < 30; ++i) up->onPress.Invoke();
    EXPECT_NEAR(display->accelerationSlider->value(), 0.3f, 1e-4f);
    // Without a stop this would reach 0.3 + 200 * 0.01 = 2.3.
    for (int i = 0; i < 200; ++i) up->onPress.Invoke();
    EXPECT_FLOAT_EQ(display->accelerationSlider->value(), 1.0f) << "the lever stops at its end";
    // One step back from the end gives 0.99, which shows that the surplus presses were not stored
    // up.
    Shortcut("S")->onPress.Invoke();
    EXPECT_NEAR(display->accelerationSlider->value(), 0.99f, 1e-4f);
    // The brake moves twice as far per call: 10 calls of 0.02 give 0.2.
    for (int i = 0; i < 10; ++i) brake->onPress.Invoke();
    EXPECT_NEAR(display->brakeSlider->value(), 0.2f, 1e-4f);
}

TEST_F(DisplayTemplateTest, PauseKeyPausesAndThePausePanelsKeyResumes) {
    Shortcut("P")->onPress.Invoke();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(engine::AudioSource::pause);
    EXPECT_TRUE(display->Pause_menu->activeSelf());
    EXPECT_FALSE(display->control_menu->activeInHierarchy()) << "the cab keys rest while paused";
    // The W shortcut sits under the hidden control menu, so the lookup passes over it.
    EXPECT_EQ(Shortcut("W"), nullptr);

    // Looked up only now, after pausing, so that it is the shortcut active on the pause panel
    // which gets invoked.
    engine::KeyboardShortcut* resume = Shortcut("Escape");
    ASSERT_NE(resume, nullptr);
    resume->onPress.Invoke();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(engine::AudioSource::pause);
    EXPECT_FALSE(display->Pause_menu->activeSelf());
    EXPECT_TRUE(display->control_menu->activeSelf());
}

TEST_F(DisplayTemplateTest, LeversAtTheSidesAndTheReadoutsAlongTheTop) {
    // Rectangles are in the 1280 x 720 reference frame, with y growing upwards and x, y at the
    // lower left corner.
    auto rectOf = [](engine::Component* c) { return c->GetComponent<engine::RectPlacement>()->ScreenRect(); };
    const auto throttle = rectOf(display->accelerationSlider.Get());
    const auto brake = rectOf(display->brakeSlider.Get());
    EXPECT_TRUE(display->accelerationSlider->vertical && display->brakeSlider->vertical);
    // Both levers keep to a strip 180 wide: the throttle starts right of 1100 = 1280 - 180, and
    // the brake ends left of 180.
    EXPECT_GT(throttle.x, 1100.0f) << "throttle on the right";
    EXPECT_LT(brake.x + brake.width, 180.0f) << "brake on the left";
    EXPECT_GT(throttle.height, 300.0f);
    // The casts give texts and image one common type, which the braced list needs.
    for (engine::Component* top : {static_cast<engine::Component*>(display->Speed_txt.Get()),
                                   static_cast<engine::Component*>(display->SpeedLimit_txt.Get()),
                                   static_cast<engine::Component*>(display->SignalLights[0].Get())}) {
        const auto r = rectOf(top);
        // The lower edge lies above 560 and the upper edge at or below 720, so the readout fits in
        // the top 160 units.
        EXPECT_GT(r.y, 560.0f) << top->gameObject()->name;
        EXPECT_LE(r.y + r.height, 720.0f) << top->gameObject()->name;
    }
    // Everything on screen stays inside the reference frame.
    for (engine::RectPlacement* placement : All<engine::RectPlacement>()) {
        const auto r = placement->ScreenRect();
        EXPECT_GE(r.x, 0.0f) << placement->gameObject()->Path();
        EXPECT_GE(r.y, 0.0f) << placement->gameObject()->Path();
        EXPECT_LE(r.x + r.width, 1280.0f) << placement->gameObject()->Path();
        EXPECT_LE(r.y + r.height, 720.0f) << placement->gameObject()->Path();
    }
}

}  // namespace
