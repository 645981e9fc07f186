#pragma once
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ui/ui.h"

namespace engine {
class Runtime;
class GameObject;
}  // namespace engine

namespace desktop {

// A rectangle in window coordinates: origin top left, y down (what SDL's mouse and ImGui use).
struct WindowRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(glm::vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    glm::vec2 Centre() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

// One UI object of an active canvas, where it lands in the window this frame. The component
// pointers are null when the object has no such component; they are valid until the scene next
// changes (a click's event may destroy objects: lay out again after running one).
struct UiNode {
    engine::GameObject* object = nullptr;
    int parent = -1;  // index of the enclosing node, -1 for a canvas
    WindowRect rect;
    float scale = 1.0f;  // window pixels per reference pixel of its canvas
    engine::Image* image = nullptr;
    engine::Text* text = nullptr;
    engine::Button* button = nullptr;
    engine::Slider* slider = nullptr;
    engine::Dropdown* dropdown = nullptr;
    bool isCanvas = false;
    // For a button that works an on/off switch of the cab: whether it is on (see cab_switch_lamps.h).
    std::optional<bool> switchOn;

    // Whether a press here lands on this object rather than passing to what is under it.
    bool CatchesPointer() const;
};

// The UI of the running scenes in drawing order: canvases by sorting order (ties in scene order),
// each depth first, parents before their children. Inactive objects and their subtrees are left
// out: panels show and hide by activation.
//
// A canvas covers the window. Its reference resolution is fitted inside the window (uniform
// scale, the smaller of the two ratios), and anchors stretch the rest: at 1280 x 720 a rect lands
// exactly where RectPlacement::ScreenRect puts it.
struct UiLayout {
    std::vector<UiNode> nodes;

    static UiLayout Build(engine::Runtime& runtime, glm::vec2 windowSize);

    // The topmost node under the point that catches the pointer, or -1.
    int HitTest(glm::vec2 point) const;
    // The control that handles a press on node `index`: its own or its nearest enclosing
    // button, slider or dropdown (a caption or icon of a button counts as the button). -1 when
    // none: the press is caught but does nothing.
    int HandlerOf(int index) const;
    int Find(const engine::Component* component) const;  // the node carrying it, or -1
};

// Where a slider's parts sit in its rect.
struct SliderGeometry {
    WindowRect handle;
    WindowRect fill;
    float travelStart = 0;  // window coordinate of the handle centre at the minimum
    float travelEnd = 0;    // ... and at the maximum
};
SliderGeometry LayOutSlider(const WindowRect& rect, bool vertical, float normalizedValue);
// The slider value (0..1 of its range) for a pointer at `point`.
float SliderFractionAt(const WindowRect& rect, bool vertical, glm::vec2 point);

// The opened list of a dropdown: one row per option, below the box, or above it when the window
// has no room below.
struct DropdownList {
    WindowRect frame;
    std::vector<WindowRect> rows;
};
DropdownList LayOutDropdownList(const WindowRect& box, int optionCount, glm::vec2 windowSize);

}  // namespace desktop
