/*
 * MakeDisplay creates a root with a DemoUI_v3 and one child object per part, points the display's
 * fields at those parts and returns the same pointers in DisplayParts. A test then acts on the
 * display and reads the parts, since both refer to the same objects. No frame is run here, so a
 * test gets the wiring and the starting look and has to drive the runtime itself.
 */
#pragma once
// A driving display put together in code, with every label, lamp, lever and panel it drives, so
// that a test can read what the player would see.
#include <array>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/cab/DemoUI_v3.h"

namespace cabtest {

inline constexpr double kFrame = 1.0 / 60.0;

// Each name is one word without spaces, because Lamps() separates the lamps by a space and a test
// compares the whole string.
inline constexpr const char* kRed = "red-lit";
inline constexpr const char* kYellow = "yellow-lit";
inline constexpr const char* kGreen = "green-lit";
inline constexpr const char* kDark = "dark";

// Plain pointers that keep nothing alive: they are good only while the display's objects exist. A
// default-made value holds nulls, and Lamps() reads through each lamp pointer, so use it only on a
// value filled by MakeDisplay.
struct DisplayParts {
    DemoUI_v3* display = nullptr;
    engine::Slider* throttle = nullptr;
    engine::Slider* brake = nullptr;
    engine::Image* emergency = nullptr;
    engine::Image* direction = nullptr;
    engine::Text* caption = nullptr;
    engine::Text* speed = nullptr;
    engine::Text* limit = nullptr;
    engine::Text* guide = nullptr;
    std::array<engine::Image*, 3> lamps{};
    engine::GameObject* win = nullptr;
    engine::GameObject* missionWin = nullptr;
    engine::GameObject* fail = nullptr;
    engine::GameObject* pause = nullptr;
    engine::GameObject* controls = nullptr;
    engine::GameObject* controlSet = nullptr;
    engine::GameObject* left = nullptr;
    engine::GameObject* right = nullptr;
    engine::GameObject* loading = nullptr;
    engine::GameObject* decouple = nullptr;

    // Lamp sprites as one word per lamp, red first: "dark yellow-lit dark".
    std::string Lamps() const {
        std::string out;
        // The separator is added only once there is text before it, so three unlit lamps read
        // "dark dark dark" with no space at either end.
        for (const engine::Image* lamp : lamps) out += (out.empty() ? "" : " ") + lamp->sprite;
        return out;
    }
};

// The editor look before any change: limit "--", all lamps dark, the panels hidden.
inline DisplayParts MakeDisplay(const std::string& name = "Display") {
    DisplayParts p;
    engine::GameObject* root = engine::GameObject::Create(name);
    // Each part becomes a direct child of the root, active unless the caller passes false, as is
    // done for the panels that start hidden.
    auto child = [root](const char* childName, bool active = true) {
        engine::GameObject* o = engine::GameObject::Create(childName, root->transform());
        o->SetActive(active);
        return o;
    };
    p.display = root->AddComponent<DemoUI_v3>();
    p.throttle = child("Throttle")->AddComponent<engine::Slider>();
    p.brake = child("Brake")->AddComponent<engine::Slider>();
    p.emergency = child("Emergency")->AddComponent<engine::Image>();
    engine::GameObject* direction = child("Direction");
    p.direction = direction->AddComponent<engine::Image>();
    // Image and caption sit on the same object, so deactivating it hides both.
    p.caption = direction->AddComponent<engine::Text>();
    p.speed = child("Speed")->AddComponent<engine::Text>();
    p.limit = child("Limit")->AddComponent<engine::Text>();
    p.guide = child("Guide")->AddComponent<engine::Text>();
    // The three lamps share one name, so they can be told apart only by their place in the array.
    for (auto& lamp : p.lamps) lamp = child("Lamp")->AddComponent<engine::Image>();
    p.win = child("Win", false);
    p.missionWin = child("MissionWin", false);
    p.fail = child("Fail", false);
    p.pause = child("Pause", false);
    p.controls = child("Controls");
    p.controlSet = child("ControlSet", false);
    p.left = child("Left");
    p.right = child("Right");
    p.loading = child("Loading", false);
    p.decouple = child("Decouple");

    DemoUI_v3& d = *p.display;
    d.accelerationSlider = p.throttle;
    d.brakeSlider = p.brake;
    // Each sprite field holds its own name as text, so a test can tell from a part's sprite which
    // field the display took it from.
    d.E1 = "E1";
    d.E2 = "E2";
    d.F1 = "F1";
    d.R2 = "R2";
    // The starting sprites have to match the names given to E1 and F1 above, so that the look
    // agrees with a display that has not changed anything yet.
    p.emergency->sprite = "E1";
    p.direction->sprite = "F1";
    p.caption->text = "FORWARD";
    d.EmergencyBrake = p.emergency;
    d.forward_reverse = p.direction;
    d.FW_text = p.caption;
    d.Speed_txt = p.speed;
    d.SpeedLimit_txt = p.limit;
    d.Guide_txt = p.guide;
    // Filling SignalLights in array order ties the two together: the display's first light is the
    // first word of Lamps(), the red one.
    for (engine::Image* lamp : p.lamps) {
        lamp->sprite = kDark;
        d.SignalLights.emplace_back(lamp);
    }
    d.Red = kRed;
    d.Yellow = kYellow;
    d.Green = kGreen;
    d.NoLight = kDark;
    p.limit->text = "--";
    d.win_menu = p.win;
    d.missionwin_menu = p.missionWin;
    d.Fail_menu = p.fail;
    d.Pause_menu = p.pause;
    d.control_menu = p.controls;
    d.Control_Set = p.controlSet;
    d.Left_Btn = p.left;
    d.Right_Btn = p.right;
    d.Loadingscreen = p.loading;
    d.Decouple_Btn = p.decouple;
    // Copies only the pointers; the objects stay in the scene under the root.
    return p;
}

}  // namespace cabtest
