/*
 * Works out where controls lie on screen and keeps slider and dropdown values within their limits.
 * Both value setters store through their silent variant, then raise the change event if the stored
 * value differs.
 */
#include "engine/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace engine {

// With the default fields in a 1280 x 720 parent, the pivot lands at (640, 360) and the result is
// x 590, y 345, 100 wide and 30 high. Anchors set apart stretch the size with the parent.
RectPlacement::Rect RectPlacement::Resolve(const Rect& parent) const {
    const float left = parent.x + parent.width * anchorMin.x;
    const float bottom = parent.y + parent.height * anchorMin.y;
    const float anchoredWidth = parent.width * (anchorMax.x - anchorMin.x);
    const float anchoredHeight = parent.height * (anchorMax.y - anchorMin.y);
    const float width = anchoredWidth + sizeDelta.x;
    const float height = anchoredHeight + sizeDelta.y;
    // The pivot sits at the anchors' reference point plus the anchored position.
    const float pivotX = left + anchoredWidth * pivot.x + anchoredPosition.x;
    const float pivotY = bottom + anchoredHeight * pivot.y + anchoredPosition.y;
    return {pivotX - width * pivot.x, pivotY - height * pivot.y, width, height};
}

RectPlacement::Rect RectPlacement::ScreenRect(float canvasWidth, float canvasHeight) const {
    const GameObject* parentObject = gameObject()->parent();
    // A parent without a placement ends the walk, and the whole canvas stands in for it.
    const RectPlacement* parentPlacement = parentObject ? parentObject->GetComponent<RectPlacement>() : nullptr;
    const Rect parent = parentPlacement ? parentPlacement->ScreenRect(canvasWidth, canvasHeight)
                                        : Rect{0, 0, canvasWidth, canvasHeight};
    return Resolve(parent);
}

void Button::Press() {
    if (!interactable || !isActiveAndEnabled()) return;
    onClick.Invoke();
}

void Slider::SetValueWithoutNotify(float v) {
    // std::clamp needs ordered bounds, and a slider may run backwards from 1 to 0.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    value_ = v;
}

void Slider::SetValue(float v) {
    const float before = value_;
    SetValueWithoutNotify(v);
    // Compared after clamping, so pushing a slider past its end raises nothing.
    if (value_ != before) onValueChanged.Invoke(Value(value_));
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero. A reversed one works: 0.25 between 1 and 0 gives 0.75.
    return maxValue == minValue ? 0.0f : (value_ - minValue) / (maxValue - minValue);
}

void Dropdown::SetValueWithoutNotify(int index) {
    // Without options the upper bound would be -1, below the lower one.
    value_ = options.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValue(int index) {
    const int before = value_;
    SetValueWithoutNotify(index);
    if (value_ != before) onValueChanged.Invoke(Value(value_));
}

}  // namespace engine
