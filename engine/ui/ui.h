#pragma once
// Stand-ins for the engine's user-interface controls. Behaviours set their state; the desktop
// front end draws them at their rect placements and turns clicks and drags into their events.
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/content/configured_event.h"
#include "engine/content/reflect.h"
#include "engine/core/component.h"

namespace engine {

// Where a control sits on screen, in the layout's reference pixels (1280 x 720, landscape). The
// anchors are fractions of the parent rect; the offsets are pixels from the anchored rectangle.
class RectPlacement final : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f};  // pivot offset from the anchors, pixels, y up
    glm::vec2 sizeDelta{100.0f, 30.0f};

    struct Rect {
        float x, y, width, height;  // pixels from the bottom left
        bool Contains(glm::vec2 point) const {
            return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
        }
    };
    // The rectangle within a parent rectangle.
    Rect Resolve(const Rect& parent) const;
    // The rectangle on a canvas of the reference size, walking the parents' placements.
    Rect ScreenRect(float canvasWidth = 1280.0f, float canvasHeight = 720.0f) const;
};

// The root of a UI layout.
class Canvas final : public Component {
public:
    glm::vec2 referenceResolution{1280.0f, 720.0f};
    int sortingOrder = 0;
};

class Text final : public Component {
public:
    std::string text;
    int fontSize = 24;
    glm::vec4 color{1.0f};
    enum class Alignment { Left, Center, Right };
    Alignment alignment = Alignment::Center;
};

// A sprite is a named colour ("#rrggbb"), a colour name or a small PNG of the content.
class Image final : public Component {
public:
    std::string sprite;
    glm::vec4 color{1.0f};
    float fillAmount = 1.0f;
};

class Button final : public Component {
public:
    bool interactable = true;
    ConfiguredEvent onClick;
    // A press as the player makes it: nothing happens when the button is not interactable.
    void Press();
};

class Slider final : public Component {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    bool vertical = true;  // cab levers move up and down
    bool interactable = true;
    ConfiguredEvent onValueChanged;  // passes the new value to dynamic calls

    float value() const { return value_; }
    void SetValue(float v);                                // clamps, and raises onValueChanged on a change
    void SetValueWithoutNotify(float v);                   // clamps only
    void Nudge(float delta) { SetValue(value_ + delta); }  // a key held on a lever
    float normalizedValue() const;

private:
    RAILDUTY_REFLECT(Slider);
    float value_ = 0.0f;
};

class Dropdown final : public Component {
public:
    std::vector<std::string> options;
    bool interactable = true;
    ConfiguredEvent onValueChanged;  // passes the new index to dynamic calls

    int value() const { return value_; }
    void SetValue(int index);  // clamps to the options, raises onValueChanged on a change
    void SetValueWithoutNotify(int index);
    void ClearOptions() {
        options.clear();
        value_ = 0;
    }
    void AddOptions(const std::vector<std::string>& more) { options.insert(options.end(), more.begin(), more.end()); }
    void RefreshShownValue() {}

private:
    RAILDUTY_REFLECT(Dropdown);
    int value_ = 0;
};

// A key of the desktop keyboard wired like a button: the front end runs `onPress` when the key
// goes down (every frame while it is held, when `whileHeld`). `description` is what the help
// overlay shows. Key names are SDL's ("W", "Space", "Left Shift", "F1", ...). An `exclusive`
// shortcut, while active, silences the other shortcuts of its key: a panel opened over another
// takes Enter and Escape for itself.
class KeyboardShortcut final : public Component {
public:
    std::string key;
    std::string description;
    bool whileHeld = false;
    bool exclusive = false;
    ConfiguredEvent onPress;
};

// Names for content; every file that registers a field of this type must see them.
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
RAILDUTY_BEHAVIOUR(engine::KeyboardShortcut, FIELD(key), FIELD(description), FIELD(whileHeld), FIELD(exclusive),
                   FIELD(onPress));
