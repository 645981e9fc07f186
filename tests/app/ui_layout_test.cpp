// Where the scene's UI lands in the window and which control a press reaches; no window needed.
#include <gtest/gtest.h>

#include "app/desktop/sprites.h"
#include "app/desktop/ui_layout.h"
#include "engine/core/game_object.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/ui.h"

namespace desktop {
namespace {

// Both anchors and the pivot share one point, so sizeDelta is the plain size and the position is
// the offset from that point of the parent to the same point of the object. With y pointing up,
// anchor {1, 0} is the bottom right corner.
engine::GameObject* Placed(const char* name, engine::Transform* parent, glm::vec2 anchor, glm::vec2 position,
                           glm::vec2 size) {
    auto* object = engine::GameObject::Create(name, parent);
    auto* placement = object->AddComponent<engine::RectPlacement>();
    placement->anchorMin = placement->anchorMax = placement->pivot = anchor;
    placement->anchoredPosition = position;
    placement->sizeDelta = size;
    return object;
}

engine::GameObject* MakeCanvas(const char* name, int sortingOrder = 0) {
    auto* canvas = engine::GameObject::Create(name);
    canvas->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
    return canvas;
}

TEST(UiLayout, ReferenceLayoutIsFittedIntoTheWindowAndAnchorsTakeTheRest) {
    engine::Runtime runtime;
    auto* canvas = MakeCanvas("Canvas");
    auto* horn = Placed("Horn", canvas->transform(), {1, 0}, {-40, 60}, {160, 80});
    horn->AddComponent<engine::Button>();

    struct Case {
        glm::vec2 window;
        WindowRect expected;
    };
    // The scale is the smaller of width / 1280 and height / 720, and the canvas grows along the
    // other axis. At 1280x720 the button's left is 1280 - 40 - 160 = 1080 and its top is 720 - 60
    // - 80 = 580. At 640x720 the scale is 0.5 and the canvas 1280x1440, so the top is (1440 - 60 -
    // 80) * 0.5 = 650.
    const Case cases[] = {
        {{1280, 720}, {1080, 580, 160, 80}},    // the reference size: exactly RectPlacement's rect
        {{1920, 1080}, {1620, 870, 240, 120}},  // same shape, larger: everything scales
        {{1600, 720}, {1400, 580, 160, 80}},    // wider: the right anchor follows the right edge
        {{640, 720}, {540, 650, 80, 40}},       // narrow: scaled to fit the width, taller canvas
    };
    for (const Case& c : cases) {
        const UiLayout layout = UiLayout::Build(runtime, c.window);
        const int node = layout.Find(horn->GetComponent<engine::Button>());
        // Find gives -1 for a control that is not in the layout, so this must stop the test before
        // the index is used.
        ASSERT_GE(node, 0);
        const WindowRect& r = layout.nodes[static_cast<std::size_t>(node)].rect;
        EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.window.x << "x" << c.window.y;
        EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.window.x << "x" << c.window.y;
        EXPECT_FLOAT_EQ(r.width, c.expected.width) << c.window.x << "x" << c.window.y;
        EXPECT_FLOAT_EQ(r.height, c.expected.height) << c.window.x << "x" << c.window.y;
    }
}

TEST(UiLayout, PressesReachTheControlUnderThemOrItsButton) {
    engine::Runtime runtime;
    auto* back = MakeCanvas("Back");
    auto* panel = Placed("Panel", back->transform(), {0.5f, 0.5f}, {0, 0}, {600, 400});
    panel->AddComponent<engine::Image>();
    auto* button = Placed("Button", panel->transform(), {0.5f, 0.5f}, {0, 0}, {200, 100});
    auto* buttonComponent = button->AddComponent<engine::Button>();
    auto* icon = Placed("Icon", button->transform(), {0.5f, 0.5f}, {0, 0}, {50, 50});
    // The icon has an image but no control of its own, so a press on it has to be passed up to the
    // button.
    icon->AddComponent<engine::Image>();
    // Covers the whole reference window and comes after the panel, so it would take the presses
    // meant for the back canvas if inactive objects were laid out.
    auto* hidden = Placed("Hidden", back->transform(), {0.5f, 0.5f}, {0, 0}, {1280, 720});
    hidden->AddComponent<engine::Button>();
    hidden->SetActive(false);
    // A canvas that sorts above: its slider, drawn later, is on top where they overlap.
    auto* front = MakeCanvas("Front", 5);
    // Spans x 860 to 920 and y 210 to 510, across the panel's right-hand part, which ends at x
    // 940.
    auto* slider = Placed("Slider", front->transform(), {0.5f, 0.5f}, {250, 0}, {60, 300});
    auto* sliderComponent = slider->AddComponent<engine::Slider>();

    const UiLayout layout = UiLayout::Build(runtime, {1280, 720});
    // Resolves a press in two steps: HitTest finds the topmost node, then HandlerOf finds the
    // control that answers for it. Null means that no node was hit, while an image means that a
    // node was hit but has no control.
    auto handlerAt = [&](glm::vec2 at) -> const engine::Component* {
        const int hit = layout.HitTest(at);
        if (hit < 0) return nullptr;
        const int handler = layout.HandlerOf(hit);
        if (handler < 0) return layout.nodes[static_cast<std::size_t>(hit)].image;  // caught by a panel
        const UiNode& n = layout.nodes[static_cast<std::size_t>(handler)];
        // The cast gives both branches a common pointer type, which the conditional operator
        // needs.
        return n.slider ? static_cast<const engine::Component*>(n.slider) : n.button;
    };
    EXPECT_EQ(handlerAt({640, 360}), buttonComponent);                       // on the icon: the button it sits on
    EXPECT_EQ(handlerAt({560, 330}), buttonComponent);                       // beside the icon
    EXPECT_EQ(handlerAt({400, 200}), panel->GetComponent<engine::Image>());  // the panel takes it
    EXPECT_EQ(handlerAt({890, 300}), sliderComponent);                       // over the panel's edge: the front canvas
    // The point lies outside the panel but inside the hidden button's rectangle, so it also shows
    // that the inactive button takes no presses.
    EXPECT_EQ(handlerAt({100, 100}), nullptr);                               // nothing there: the world view
    EXPECT_EQ(layout.Find(hidden->GetComponent<engine::Button>()), -1);
}

TEST(UiLayout, LeverTravelMapsBothWays) {
    const WindowRect lever{40, 360, 70, 300};
    for (float value : {0.0f, 0.3f, 1.0f}) {
        const SliderGeometry g = LayOutSlider(lever, true, value);
        // Drawing and dragging must be inverses: pressing the centre of the handle has to give
        // back the value it was drawn for, or the lever would jump when grabbed.
        EXPECT_NEAR(SliderFractionAt(lever, true, g.handle.Centre()), value, 1e-5f);
    }
    // Window y grows downwards, so the larger y is the lower handle.
    EXPECT_GT(LayOutSlider(lever, true, 0.0f).handle.y, LayOutSlider(lever, true, 1.0f).handle.y)
        << "the minimum is at the bottom";
    // The lever covers y 360 to 660; drags far beyond either end are held at 0 and 1.
    EXPECT_FLOAT_EQ(SliderFractionAt(lever, true, {75, 1000}), 0.0f);
    EXPECT_FLOAT_EQ(SliderFractionAt(lever, true, {75, -1000}), 1.0f);
    const WindowRect flat{100, 100, 300, 40};
    EXPECT_LT(LayOutSlider(flat, false, 0.0f).handle.x, LayOutSlider(flat, false, 1.0f).handle.x);
}

// A list opens below its box, above it when only there is room, and in columns when it fits on
// neither side (the northern zone's 26 stations): every row inside the window, none over another.
TEST(UiLayout, DropdownListsKeepEveryOptionInTheWindow) {
    const glm::vec2 window{1280, 720};
    struct Case {
        WindowRect box;
        int options;
        const char* where;
    };
    // The first box ends at y 260 and leaves 460 pixels below it. The second ends at 660, leaving
    // 60 below but 600 above. The last box runs to x 1340, past the window's right edge, so its
    // columns cannot simply start at the box's left and go right.
    const Case cases[] = {
        {{460, 200, 340, 60}, 7, "below"},
        {{460, 600, 340, 60}, 7, "above"},
        {{460, 200, 340, 60}, 26, "columns"},
        {{1000, 200, 340, 60}, 40, "columns"},
    };
    for (const Case& c : cases) {
        const DropdownList list = LayOutDropdownList(c.box, c.options, window);
        ASSERT_EQ(list.rows.size(), static_cast<std::size_t>(c.options)) << c.where;
        const std::string where = c.where;
        if (where == "below") {
            // The first row touches the bottom edge of the box, here y 260, with no gap.
            EXPECT_FLOAT_EQ(list.rows.front().y, c.box.y + c.box.height);
        } else if (where == "above") {
            // Rows keep their order when the list opens upwards, so it is the last one that
            // touches the box.
            EXPECT_FLOAT_EQ(list.rows.back().y + list.rows.back().height, c.box.y);
        } else {
            EXPECT_GT(list.rows.back().x, list.rows.front().x) << c.options;
        }
        for (std::size_t i = 0; i < list.rows.size(); ++i) {
            const WindowRect& row = list.rows[i];
            EXPECT_TRUE(row.x >= 0 && row.y >= 0 && row.x + row.width <= window.x && row.y + row.height <= window.y)
                << c.options << " options, row " << i;
            // Each pair is tested once. Testing centres instead of edges lets neighbouring rows
            // share a border.
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(row.Contains(list.rows[j].Centre()))
                    << c.options << " options, rows " << j << " and " << i;
        }
    }
}

TEST(Sprites, ColoursByCodeOrName) {
    struct Case {
        const char* sprite;
        std::optional<glm::vec4> colour;
    };
    // Six hex digits give an opaque colour and eight add alpha; 80 is 128 of 255. Letter case does
    // not matter. The grey case compares two spellings of one name with each other, not with a
    // fixed colour. Codes of another length, digits that are not hex and file paths give no
    // colour, which is distinct from the white of an empty name.
    const Case cases[] = {
        {"#ff8000", glm::vec4(1.0f, 128.0f / 255.0f, 0.0f, 1.0f)},
        {"#FF800080", glm::vec4(1.0f, 128.0f / 255.0f, 0.0f, 128.0f / 255.0f)},
        {"", glm::vec4(1.0f)},  // no sprite: plain white, tinted by the image's colour
        {"Dark Grey", ParseSpriteColour("darkgrey")},
        {"clear", glm::vec4(0.0f)},
        {"#ff80", std::nullopt},
        {"#gg8000", std::nullopt},
        {"sprites/lamp.png", std::nullopt},
        {"reddish", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseSpriteColour(c.sprite);
        // Has to stop the test on a mismatch, because the loop below dereferences both optionals
        // after checking only one.
        ASSERT_EQ(parsed.has_value(), c.colour.has_value()) << c.sprite;
        if (parsed) {
            for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ((*parsed)[i], (*c.colour)[i]) << c.sprite;
        }
    }
}

}  // namespace
}  // namespace desktop
