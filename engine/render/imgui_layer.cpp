/*
 * Runs Dear ImGui on an SDL window with an OpenGL context, from start-up to shutdown. A file-wide
 * flag admits one layer at a time: Create sets it and the destructor clears it. Events go in
 * through ProcessEvent, and Frame builds and draws the UI in one call.
 */
#include "engine/render/imgui_layer.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "engine/render/window.h"

namespace engine::render {

namespace {
bool layerAlive = false;
}

Created<ImGuiLayer> ImGuiLayer::Create(Window& window) {
    Created<ImGuiLayer> result;
    if (layerAlive) {
        result.error = "an ImGui layer is already running";
        return result;
    }
    IMGUI_CHECKVERSION();
    // The layer is owned from here, so the early returns below run the destructor, which destroys
    // the context and clears layerAlive.
    std::unique_ptr<ImGuiLayer> layer(new ImGuiLayer());
    ImGui::CreateContext();
    layerAlive = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written into the working directory
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(window.sdlWindow(), window.glContext())) {
        result.error = "cannot start ImGui's SDL2 backend";
        return result;
    }
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        // backendsStarted_ is still false, so the destructor will skip this shutdown; it has to
        // happen here.
        ImGui_ImplSDL2_Shutdown();
        result.error = "cannot start ImGui's OpenGL 3 backend";
        return result;
    }
    layer->backendsStarted_ = true;
    result.object = std::move(layer);
    return result;
}

ImGuiLayer::~ImGuiLayer() {
    if (backendsStarted_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext();
    layerAlive = false;
}

// Hands the event to ImGui, then answers from the capture flags. ImGui updates those in NewFrame,
// so the answer reflects the last frame's UI.
bool ImGuiLayer::ProcessEvent(const SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT: return io.WantCaptureKeyboard;
        default: return false;
    }
}

bool ImGuiLayer::WantsMouse() const { return ImGui::GetIO().WantCaptureMouse; }
bool ImGuiLayer::WantsKeyboard() const { return ImGui::GetIO().WantCaptureKeyboard; }

void ImGuiLayer::Frame(const std::function<void()>& drawUi) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if (drawUi) drawUi();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace engine::render
