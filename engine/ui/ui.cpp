#include "engine/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/content/reflect.h"
#include "engine/core/game_object.h"

namespace engine {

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
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    value_ = v;
}

void Slider::SetValue(float v) {
    const float before = value_;
    SetValueWithoutNotify(v);
    if (value_ != before) onValueChanged.Invoke(Value(value_));
}

float Slider::normalizedValue() const {
    return maxValue == minValue ? 0.0f : (value_ - minValue) / (maxValue - minValue);
}

void Dropdown::SetValueWithoutNotify(int index) {
    value_ = options.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValue(int index) {
    const int before = value_;
    SetValueWithoutNotify(index);
    if (value_ != before) onValueChanged.Invoke(Value(value_));
}

template <>
struct EnumNames<Text::Alignment> {
    static constexpr std::pair<const char*, Text::Alignment> names[] = {
        {"Left", Text::Alignment::Left}, {"Center", Text::Alignment::Center}, {"Right", Text::Alignment::Right}};
    static constexpr int count = 3;
};

}  // namespace engine

RAILDUTY_BEHAVIOUR(engine::RectPlacement, FIELD(anchorMin), FIELD(anchorMax), FIELD(pivot), FIELD(anchoredPosition),
                   FIELD(sizeDelta));
RAILDUTY_BEHAVIOUR(engine::Canvas, FIELD(referenceResolution), FIELD(sortingOrder));
RAILDUTY_BEHAVIOUR(engine::Text, FIELD(text), FIELD(fontSize), FIELD(color), FIELD(alignment));
RAILDUTY_BEHAVIOUR(engine::Image, FIELD(sprite), FIELD(color), FIELD(fillAmount));
RAILDUTY_BEHAVIOUR(engine::Button, FIELD(interactable), FIELD(onClick), OPERATION(Press));
RAILDUTY_BEHAVIOUR(engine::Slider, FIELD(minValue), FIELD(maxValue), FIELD(wholeNumbers), FIELD(vertical),
                   FIELD(interactable), FIELD(onValueChanged), FIELD_AS("value", value_), OPERATION(SetValue),
                   OPERATION(Nudge));
RAILDUTY_BEHAVIOUR(engine::Dropdown, FIELD(options), FIELD(interactable), FIELD(onValueChanged),
                   FIELD_AS("value", value_), OPERATION(SetValue));
RAILDUTY_BEHAVIOUR(engine::KeyboardShortcut, FIELD(key), FIELD(description), FIELD(whileHeld), FIELD(onPress));
