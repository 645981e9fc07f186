// The hand of `railduty verify menus`: it presses only what a player could press on screen, so a
// covered, hidden, refused or ambiguous control fails the press and runs nothing.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/verify/menus_walk.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A control at x, y (from the bottom left) whose click shows the hidden object `shows`.
std::string Control(const std::string& name, int x, int y, const std::string& extra, const std::string& shows) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectPlacement", "anchorMin": [0, 0],
        "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" +
           std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [200, 100]},
        {"type": "Image", "sprite": "#336699"}, {"type": "Button", )" +
           extra + R"("onClick": [{"target": "#)" + shows + R"(", "operation": "SetActive", "argument": true}]}]})";
}

std::string Marker(const std::string& id) {
    return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "active": false})";
}

class MenuWalkHand : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(content_ / "scenes");
        fs::copy_file(fs::current_path() / "content" / "settings.json", content_ / "settings.json");
        test_support::WriteBytes(content_ / "scenes" / "index.json", R"({"scenes": {"0": "scenes/menu.json"}})");
        std::string stations;
        for (int i = 0; i < 26; ++i) stations += (i ? ", \"" : "\"") + std::to_string(i) + "\"";
        test_support::WriteBytes(
            content_ / "scenes" / "menu.json",
            R"({"name": "Menu", "objects": [)" + Marker("open_done") + "," + Marker("covered_done") + "," +
                Marker("locked_done") + "," + Marker("hidden_done") + "," + Marker("twin_done") + "," +
                Marker("left_go_done") + "," + Marker("right_go_done") + R"(,
            {"name": "Menu", "components": [{"type": "Canvas"}, {"type": "RectPlacement", "anchorMin": [0, 0],
              "anchorMax": [1, 1], "sizeDelta": [0, 0]}], "children": [)" +
                Control("Open", 40, 40, "", "open_done") + "," + Control("Covered", 300, 40, "", "covered_done") + "," +
                Control("Locked", 560, 40, R"("interactable": false, )", "locked_done") + "," +
                Control("Twin", 40, 200, "", "twin_done") + "," + Control("Twin", 300, 200, "", "twin_done") + R"(,
              {"name": "Cover", "components": [{"type": "RectPlacement", "anchorMin": [0, 0], "anchorMax": [0, 0],
                "pivot": [0, 0], "anchoredPosition": [280, 20], "sizeDelta": [240, 140]},
                {"type": "Image", "sprite": "#000000"}]},
              {"name": "Panel", "active": false, "children": [)" +
                Control("Hidden", 800, 40, "", "hidden_done") + R"(]},
              {"name": "Left", "children": [)" +
                Control("Go", 40, 500, "", "left_go_done") + R"(]},
              {"name": "Right", "children": [)" +
                Control("Go", 300, 500, "", "right_go_done") + R"(]},
              {"name": "Stations", "components": [{"type": "RectPlacement", "anchorMin": [0, 0],
                "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [460, 400], "sizeDelta": [340, 60]},
                {"type": "Dropdown", "options": [)" +
                stations + R"(]}]}]}]})");
    }

    test_support::TempDir dir_{"menu-walk"};
    fs::path content_ = dir_.path() / "content";
};

TEST_F(MenuWalkHand, PressesOnlyWhatAPlayerCouldPress) {
    verify::MenuWalk walk({.contentDir = content_});
    ASSERT_EQ(walk.error(), "");
    ASSERT_EQ(walk.OpenHome(), "");

    struct Case {
        const char* control;
        const char* refusal;  // empty: the click goes through
        const char* marker;   // shown by the control's click
    };
    const Case cases[] = {
        {"Open", "", "open_done"},
        {"Covered", "\"Covered\" is covered by \"Menu/Cover\"", "covered_done"},
        {"Locked", "\"Locked\" is not pressable", "locked_done"},
        {"Hidden", "\"Hidden\" is not shown", "hidden_done"},
        {"Twin", "2 shown objects are named \"Twin\"", "twin_done"},
        // A shared name is told apart by the end of its path, in whole names.
        {"Right/Go", "", "right_go_done"},
        {"ight/Go", "\"ight/Go\" is not shown", "left_go_done"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(walk.Press(c.control), c.refusal) << c.control;
        EXPECT_EQ(walk.Shown(c.marker), std::string(c.refusal).empty()) << c.control;
    }

    // A path names hidden descendants too, which are there but not shown.
    EXPECT_NE(walk.Object("Menu/Panel/Hidden"), nullptr);
    EXPECT_FALSE(walk.Shown("Menu/Panel/Hidden"));

    // A list too long for the window still offers its last option to a click.
    EXPECT_EQ(walk.Choose("Stations", 25), "");
    EXPECT_EQ(engine::GameObject::Find("Stations")->GetComponent<engine::Dropdown>()->value(), 25);
}

}  // namespace
