#pragma once
#include <cstdint>

// The colours and proportions of the controls the front end draws itself (sliders, plain buttons,
// dropdowns, the overlays). Content colours its images; these are for what content leaves plain.
namespace desktop::style {

struct Rgb {
    std::uint8_t r, g, b;
};

// A slider is a dark slot, a lit column up to the handle, and a bright lever handle across it.
inline constexpr Rgb kSliderTrack{0x26, 0x2b, 0x33};
inline constexpr Rgb kSliderFill{0xf0, 0x9a, 0x24};
inline constexpr Rgb kSliderHandle{0xe6, 0xe9, 0xee};
inline constexpr Rgb kSliderGrip{0x5a, 0x62, 0x70};
inline constexpr float kSliderFillWidth = 0.36f;    // of the slot's width, centred
inline constexpr float kSliderHandleShare = 0.12f;  // of the slot's length
inline constexpr float kSliderHandleMin = 12.0f;    // window pixels
inline constexpr float kSliderHandleMax = 44.0f;

// The lamp on a cab switch's button: lit while the switch is on, dark while it is off.
inline constexpr Rgb kSwitchLampOn{0x7c, 0xf0, 0x5a};
inline constexpr Rgb kSwitchLampOff{0x1b, 0x1f, 0x24};

inline constexpr Rgb kButtonFace{0x3a, 0x45, 0x55};
inline constexpr Rgb kButtonEdge{0x8a, 0x98, 0xab};
inline constexpr Rgb kDropdownFace{0x2f, 0x36, 0x40};
inline constexpr Rgb kDropdownListFace{0x1e, 0x23, 0x2a};
inline constexpr Rgb kDropdownHighlight{0x3f, 0x6e, 0xa8};
inline constexpr Rgb kControlText{0xf2, 0xf4, 0xf7};

// The house ad: an opaque backdrop over the whole window and a card in the middle.
inline constexpr Rgb kAdBackdrop{0x0c, 0x12, 0x1c};
inline constexpr Rgb kAdCard{0x17, 0x5e, 0x7a};
inline constexpr Rgb kAdAccent{0xf0, 0x9a, 0x24};
inline constexpr Rgb kAdClose{0xe6, 0xe9, 0xee};

inline constexpr Rgb kOverlayPanel{0x10, 0x14, 0x1a};

}  // namespace desktop::style
