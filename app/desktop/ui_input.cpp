/*
 * Each press records what its pointer has grabbed, and later moves and the release act on that
 * record, not on whatever then lies under the pointer. Hit tests use a layout built afresh from
 * the scene, so they follow controls that have moved or resized. An open dropdown list is tested
 * before anything else, and a press with no UI beneath it feeds a drag sum that the caller
 * collects. Pointers share that sum and the open list, while their grabs stay separate.
 */
#include "app/desktop/ui_input.h"

#include "app/desktop/ui_layout.h"
#include "engine/runtime/runtime.h"

namespace desktop {
namespace {

bool Accepts(const engine::Slider& slider) { return slider.enabled() && slider.interactable; }
bool Accepts(const engine::Button& button) { return button.enabled() && button.interactable; }
// An empty dropdown is refused, because opening it would show a list with no row to choose.
bool Accepts(const engine::Dropdown& dropdown) {
    return dropdown.enabled() && dropdown.interactable && !dropdown.options.empty();
}

}  // namespace

void UiInput::PointerDown(engine::Runtime& runtime, PointerId id, glm::vec2 at, glm::vec2 window) {
    Pointer& pointer = pointers_[id];
    // Clears what an earlier press left under this id. The returns below that set no grab leave it
    // at Nothing, so the moves that follow neither slide a control nor drag the view.
    pointer = {};
    pointer.last = at;
    const UiLayout layout = UiLayout::Build(runtime, window);

    // An open list sits over everything; a press anywhere else only closes it.
    if (engine::Dropdown* dropdown = open_.Get()) {
        const int node = layout.Find(dropdown);
        if (node >= 0) {
            const DropdownList list = LayOutDropdownList(layout.nodes[static_cast<std::size_t>(node)].rect,
                                                         static_cast<int>(dropdown->options.size()), window);
            for (std::size_t row = 0; row < list.rows.size(); ++row) {
                if (list.rows[row].Contains(at)) {
                    // The row is only noted here. PointerUp makes the choice, so letting go
                    // somewhere else picks nothing.
                    pointer.grab = Grab::DropdownRow;
                    pointer.control = dropdown;
                    pointer.row = static_cast<int>(row);
                    return;
                }
            }
        }
        open_ = nullptr;
        pointer.grab = Grab::Nothing;
        return;
    }

    const int hit = layout.HitTest(at);
    if (hit < 0) {
        pointer.grab = Grab::World;
        return;
    }
    const int handler = layout.HandlerOf(hit);
    if (handler < 0) return;  // a panel: caught, nothing to do
    const UiNode& node = layout.nodes[static_cast<std::size_t>(handler)];
    if (node.slider != nullptr) {
        if (!Accepts(*node.slider)) return;
        pointer.grab = Grab::Slider;
        pointer.control = node.slider;
        SlideTo(runtime, *node.slider, at, window);
    } else if (node.dropdown != nullptr) {
        if (!Accepts(*node.dropdown)) return;
        pointer.grab = Grab::Dropdown;
        pointer.control = node.dropdown;
    } else if (node.button != nullptr) {
        if (!Accepts(*node.button)) return;
        pointer.grab = Grab::Button;
        pointer.control = node.button;
    }
}

void UiInput::PointerMove(engine::Runtime& runtime, PointerId id, glm::vec2 at, glm::vec2 window) {
    // Hover is stored before the lookup because the mouse also moves with no button held, when it
    // has no entry in the map.
    if (id == kMouse) hover_ = at;
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    Pointer& pointer = it->second;
    if (pointer.grab == Grab::World) {
        worldDrag_ += at - pointer.last;
    } else if (pointer.grab == Grab::Slider) {
        // Tested on each move, since the slider may have been disabled or removed after the press.
        if (auto* slider = dynamic_cast<engine::Slider*>(pointer.control.Get()); slider && Accepts(*slider))
            SlideTo(runtime, *slider, at, window);
    }
    pointer.last = at;
}

void UiInput::PointerUp(engine::Runtime& runtime, PointerId id, glm::vec2 at, glm::vec2 window) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    // A copy, because the erase destroys the entry while the grab is still needed below.
    const Pointer pointer = it->second;
    pointers_.erase(it);
    engine::Component* control = pointer.control.Get();
    // World and Nothing grabs carry no control, so they end here.
    if (control == nullptr) return;

    const UiLayout layout = UiLayout::Build(runtime, window);
    const int node = layout.Find(control);
    // A click counts only when released over the control it started on, as on a phone.
    if (node < 0 || !layout.nodes[static_cast<std::size_t>(node)].rect.Contains(at)) {
        // List rows lie outside the dropdown's own box, so a row grab goes on to its own check in
        // the switch.
        if (pointer.grab != Grab::DropdownRow) return;
    }
    switch (pointer.grab) {
        case Grab::Button: static_cast<engine::Button*>(control)->Press(); break;
        case Grab::Dropdown: open_ = static_cast<engine::Dropdown*>(control); break;
        case Grab::DropdownRow: {
            auto* dropdown = static_cast<engine::Dropdown*>(control);
            open_ = nullptr;
            if (node < 0) return;
            const DropdownList list = LayOutDropdownList(layout.nodes[static_cast<std::size_t>(node)].rect,
                                                         static_cast<int>(dropdown->options.size()), window);
            const auto row = static_cast<std::size_t>(pointer.row);
            if (row < list.rows.size() && list.rows[row].Contains(at)) dropdown->SetValue(pointer.row);
            break;
        }
        default: break;
    }
}

void UiInput::CancelAll() {
    // With the entries gone, a release that arrives later finds nothing in PointerUp and clicks
    // nothing.
    pointers_.clear();
    open_ = nullptr;
}

bool UiInput::IsPressed(const engine::Component* control) const {
    if (control == nullptr) return false;
    for (const auto& [id, pointer] : pointers_)
        if (pointer.control.Get() == control) return true;
    return false;
}

glm::vec2 UiInput::TakeWorldDrag() {
    const glm::vec2 drag = worldDrag_;
    worldDrag_ = glm::vec2(0.0f);
    return drag;
}

void UiInput::SlideTo(engine::Runtime& runtime, engine::Slider& slider, glm::vec2 at, glm::vec2 window) {
    const UiLayout layout = UiLayout::Build(runtime, window);
    const int node = layout.Find(&slider);
    if (node < 0) return;
    const float t = SliderFractionAt(layout.nodes[static_cast<std::size_t>(node)].rect, slider.vertical, at);
    // With a range of -1 to 1, a fraction of 0.25 gives -1 + 0.25 * 2 = -0.5.
    slider.SetValue(slider.minValue + t * (slider.maxValue - slider.minValue));
}

}  // namespace desktop
