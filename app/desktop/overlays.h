#pragma once
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "app/desktop/keyboard.h"
#include "app/desktop/ui_layout.h"
#include "platform/ads/ad_network.h"

#include "app/desktop/ui_fonts.h"

namespace desktop {

// The house ad the front end draws while the ad network has something on screen: an opaque
// backdrop, a card with the ad and its countdown, a close button and a "learn more" button.
// Closing before the countdown ends forfeits the reward (the network decides that).
struct AdOverlayLayout {
    WindowRect card;
    WindowRect close;
    WindowRect learnMore;  // empty for the ad inspector

    static AdOverlayLayout For(glm::vec2 window, const platform::ads::OnScreen& screen);
};

// What a press on the ad overlay does: the overlay takes every press while it is up.
enum class AdPress { Nothing, Close, LearnMore };
AdPress PressOnAd(const AdOverlayLayout& layout, glm::vec2 at);

void DrawAdOverlay(const UiFonts& font, glm::vec2 window, const platform::ads::OnScreen& screen, glm::vec2 hover);

// The F1 help: the front end's own keys, then every keyboard shortcut of the running scenes.
void DrawHelpOverlay(const UiFonts& font, glm::vec2 window, const std::vector<ShortcutEntry>& shortcuts);

// The corner hint, the no-camera note and the F2 frame counter.
void DrawHint(const UiFonts& font, glm::vec2 window, const std::string& text, float opacity);
void DrawNote(const UiFonts& font, glm::vec2 window, const std::string& text);
void DrawFrameCounter(const UiFonts& font, glm::vec2 window, const std::vector<std::string>& lines,
                      const UiLayout& layout);

// Where the F2 panel of `lines` lines goes: the first place, reading from the top left, that
// covers none of the scene's controls, captions and readouts (whole-window backdrops aside), so
// that the buttons under it stay visible and pressable; the top left corner when nothing is free.
WindowRect FrameCounterRect(glm::vec2 window, std::size_t lines, const UiLayout& layout);

}  // namespace desktop
