#pragma once
#include <cstdint>
#include <map>

#include <glm/vec2.hpp>

#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace engine {
class Runtime;
}

namespace desktop {

// Presses, drags and releases of the mouse and of fingers, turned into what the scene's controls
// do: a button runs its click event when released over it, a slider follows the pointer from the
// press on (a vertical cab lever: bottom is the minimum), a dropdown opens on a click and takes
// the option clicked in its list. Each finger is a pointer of its own, so throttle and brake can
// be held at once. A press that lands on no UI drags the world view instead.
//
// Coordinates are window coordinates (origin top left, y down).
class UiInput {
public:
    using PointerId = std::int64_t;
    static constexpr PointerId kMouse = -1;

    void PointerDown(engine::Runtime& runtime, PointerId pointer, glm::vec2 at, glm::vec2 window);
    void PointerMove(engine::Runtime& runtime, PointerId pointer, glm::vec2 at, glm::vec2 window);
    void PointerUp(engine::Runtime& runtime, PointerId pointer, glm::vec2 at, glm::vec2 window);
    void CancelAll();  // the window lost focus: drags end without clicks

    void Hover(glm::vec2 at) { hover_ = at; }
    glm::vec2 hover() const { return hover_; }

    // For drawing: the control a pointer holds down, and the open dropdown.
    bool IsPressed(const engine::Component* control) const;
    engine::Dropdown* openDropdown() const { return open_.Get(); }

    // World-view drag since the last call, in window pixels.
    glm::vec2 TakeWorldDrag();

private:
    enum class Grab { Nothing, World, Button, Slider, Dropdown, DropdownRow };
    struct Pointer {
        Grab grab = Grab::Nothing;
        engine::Ref<engine::Component> control;
        int row = -1;
        glm::vec2 last{0.0f};
    };

    void SlideTo(engine::Runtime& runtime, engine::Slider& slider, glm::vec2 at, glm::vec2 window);

    std::map<PointerId, Pointer> pointers_;
    engine::Ref<engine::Dropdown> open_;
    glm::vec2 hover_{-1.0f};
    glm::vec2 worldDrag_{0.0f};
};

}  // namespace desktop
