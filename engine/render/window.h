#pragma once
#include <functional>
#include <string>

#include <glm/vec2.hpp>

#include "engine/render/image.h"

struct SDL_Window;
union SDL_Event;

namespace engine::render {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string title = "railduty";
    bool resizable = true;
    bool vsync = true;
    bool hidden = false;
    int samples = 0;  // multisampling; falls back to none when the driver refuses
};

// The desktop window with its OpenGL 3.3 core context, current on the thread that opened it.
// Under SDL_VIDEODRIVER=offscreen it renders with no display at all, for screenshots.
// Objects holding GL resources (Renderer, ImGuiLayer) must go before their window.
class Window {
public:
    static Created<Window> Open(const WindowOptions& options = {});

    // Whether a video device can be opened here; the reason when not ("No available video
    // device"), so that a caller can say "no display" in one line.
    static bool HasDisplay(std::string* reason = nullptr);

    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    glm::ivec2 Size() const;          // in window coordinates
    glm::ivec2 DrawableSize() const;  // in pixels: the viewport to render at

    // Hands every pending event to onEvent; false once the user asked to close the window.
    bool PollEvents(const std::function<void(const SDL_Event&)>& onEvent = {});
    void Swap();
    void Finish() const;  // waits until the GPU has drawn everything asked of it

    // The frame drawn so far (call before Swap), rows from the top.
    Image ReadPixelsRGBA() const;
    Status WritePng(const std::string& path) const;

    std::string GlRenderer() const;  // the driver's name for itself, e.g. "llvmpipe (...)"
    SDL_Window* sdlWindow() const { return window_; }
    void* glContext() const { return context_; }

private:
    Window() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool quitRequested_ = false;
};

}  // namespace engine::render
