#pragma once
// Shared by the front end's tests: the front end on SDL's offscreen driver with Mesa's software
// OpenGL, synthesised window events, and pixel checks.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/desktop/front_end.h"
#include "app/desktop/ui_layout.h"
#include "app/desktop/ui_style.h"
#include "engine/render/image.h"
#include "engine/render/window.h"
#include "tests/support/temp_dir.h"

namespace desktop::testing {

namespace fs = std::filesystem;

using test_support::TempDir;

// No display, no sound card: what a test machine has. A developer may point these elsewhere.
inline void UseHeadlessDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
}

// Opens the front end for a test, or says why not so that the test can skip: the only reason to
// skip is a machine where no GL context can be made at all.
inline std::unique_ptr<FrontEnd> OpenFrontEnd(std::string& whyNot, const fs::path& contentRoot = "content") {
    UseHeadlessDrivers();
    FrontEndOptions options;
    options.contentRoot = contentRoot;
    options.hidden = true;
    options.vsync = false;
    options.audioDevice = false;
    auto opened = FrontEnd::Open(options);
    if (!opened) whyNot = "no OpenGL window here: " + opened.error;
    return std::move(opened.object);
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline Rgb PixelAt(const engine::render::Image& image, int x, int y) {
    const std::uint8_t* p = image.At(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1));
    return {p[0], p[1], p[2]};
}
inline Rgb PixelAt(const engine::render::Image& image, glm::vec2 at) {
    return PixelAt(image, static_cast<int>(at.x), static_cast<int>(at.y));
}

inline bool Matches(const Rgb& pixel, style::Rgb want, int tolerance = 4) {
    return std::abs(pixel.r - want.r) <= tolerance && std::abs(pixel.g - want.g) <= tolerance &&
           std::abs(pixel.b - want.b) <= tolerance;
}

// The fixture's locomotive red, as lighting leaves it on any face.
inline bool IsLocoRed(const Rgb& c) { return c.r > 70 && c.r > 2 * c.g && c.r > 2 * c.b; }
inline bool IsRailGrey(const Rgb& c) {
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 18 && std::min({c.r, c.g, c.b}) > 110;
}
inline bool IsSleeperBrown(const Rgb& c) { return c.r > c.g + 20 && c.g > c.b + 15 && c.r < 190; }

template <typename Test>
int CountIn(const engine::render::Image& image, const WindowRect& region, Test test) {
    int found = 0;
    const int x0 = std::max(0, static_cast<int>(region.x));
    const int y0 = std::max(0, static_cast<int>(region.y));
    const int x1 = std::min(image.width, static_cast<int>(region.x + region.width));
    const int y1 = std::min(image.height, static_cast<int>(region.y + region.height));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (test(PixelAt(image, x, y))) ++found;
    return found;
}

// Window events as SDL delivers them, queued for the front end's next frame.
inline void PushMouseButton(FrontEnd& frontEnd, glm::vec2 at, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = SDL_GetWindowID(frontEnd.window().sdlWindow());
    event.button.which = 0;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = static_cast<int>(at.x);
    event.button.y = static_cast<int>(at.y);
    SDL_PushEvent(&event);
}

inline void PushMouseMotion(FrontEnd& frontEnd, glm::vec2 at) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(frontEnd.window().sdlWindow());
    event.motion.which = 0;
    event.motion.state = SDL_BUTTON_LMASK;
    event.motion.x = static_cast<int>(at.x);
    event.motion.y = static_cast<int>(at.y);
    SDL_PushEvent(&event);
}

inline void PushClick(FrontEnd& frontEnd, glm::vec2 at) {
    PushMouseButton(frontEnd, at, true);
    PushMouseButton(frontEnd, at, false);
}

// A finger on the touch screen; SDL gives its place as fractions of the window.
inline void PushFinger(FrontEnd& frontEnd, SDL_FingerID finger, Uint32 type, glm::vec2 at) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.windowID = SDL_GetWindowID(frontEnd.window().sdlWindow());
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = finger;
    event.tfinger.x = at.x / 1280.0f;
    event.tfinger.y = at.y / 720.0f;
    event.tfinger.pressure = 1.0f;
    SDL_PushEvent(&event);
}

inline void PushKey(FrontEnd& frontEnd, SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = SDL_GetWindowID(frontEnd.window().sdlWindow());
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
}

// Where a placement's rect lands in a 1280 x 720 window (window coordinates, y down).
inline WindowRect OnScreen(const engine::RectPlacement& placement) {
    const auto r = placement.ScreenRect(1280.0f, 720.0f);
    return {r.x, 720.0f - r.y - r.height, r.width, r.height};
}

}  // namespace desktop::testing
