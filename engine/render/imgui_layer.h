#pragma once
#include <functional>

#include "engine/render/image.h"

union SDL_Event;

namespace engine::render {

class Window;

// Dear ImGui on a Window: the SDL2 and OpenGL 3 backends, no settings file. Only one may live at
// a time (the backends are global). Destroy it before its window.
class ImGuiLayer {
public:
    static Created<ImGuiLayer> Create(Window& window);
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    // Feed every window event here; true when the UI took it (a click on a control).
    bool ProcessEvent(const SDL_Event& event);
    bool WantsMouse() const;
    bool WantsKeyboard() const;

    // Starts a UI frame, lets drawUi issue ImGui calls, and draws the result over what is in
    // the framebuffer. Call after Renderer::Draw and before reading pixels or swapping.
    void Frame(const std::function<void()>& drawUi);

private:
    ImGuiLayer() = default;
    bool backendsStarted_ = false;
};

}  // namespace engine::render
