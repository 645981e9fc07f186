#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "app/desktop/audio_bridge.h"
#include "app/desktop/keyboard.h"
#include "app/desktop/scene_view.h"
#include "app/desktop/ui_fonts.h"
#include "app/desktop/ui_input.h"
#include "app/desktop/ui_painter.h"
#include "engine/render/image.h"
#include "platform/ads/ad_network.h"

union SDL_Event;

namespace engine {
class Runtime;
namespace audio {
class DesktopAudio;
}
namespace render {
class Window;
class Renderer;
class ImGuiLayer;
}  // namespace render
}  // namespace engine

namespace desktop {

struct FrontEndOptions {
    glm::ivec2 size{1280, 720};  // landscape, like a phone held sideways
    bool hidden = false;
    bool vsync = true;
    // Open the sound device. Without one (or with false) the mixer still runs, into nothing, so
    // one-shot sources end when their clip would have.
    bool audioDevice = true;
    std::filesystem::path contentRoot = "content";  // where PNG sprites are found
};

// Seconds spent on the parts of one frame.
struct FrameTimes {
    double simulation = 0;  // input, the game's frame, sound
    double scene = 0;       // walking the scene into the render frame
    double drawing = 0;     // the renderer, the UI and (in a window) the swap
};

struct FrameTotals {
    int frames = 0;
    int drawn = 0;
    FrameTimes sum;
};

// The desktop front end around a running game: the window and its GL context, the renderer, the
// ImGui layer that draws the scene's UI and the overlays, the sound, and the routing of mouse,
// touch and keyboard to the scene's controls. The game (an engine::Runtime) belongs to the
// caller; each Frame runs one frame of it.
class FrontEnd {
public:
    static engine::render::Created<FrontEnd> Open(const FrontEndOptions& options = {});
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // One frame: the pending window events, the held keys, the game's frame of `dt` seconds, the
    // sound, and (when `draw`) the picture into the back buffer. False once the user asked to
    // close the window.
    bool Frame(engine::Runtime& runtime, double dt, bool draw = true);
    void Present();

    engine::render::Image ReadPixels() const;  // the frame drawn last, before Present
    glm::ivec2 WindowSize() const;
    engine::render::Window& window() { return *window_; }
    std::string GlRenderer() const;
    bool audible() const;

    // Wait for the GPU at the end of drawing, so that drawing's time is what it really took
    // (a software rasteriser otherwise finishes the work inside the next frame).
    void SetWaitForDrawing(bool wait) { waitForDrawing_ = wait; }

    bool helpShown() const { return help_; }
    const FrameTimes& lastFrame() const { return last_; }
    const FrameTotals& totals() const { return totals_; }

private:
    FrontEnd() = default;
    void HandleEvent(engine::Runtime& runtime, const SDL_Event& event);
    void PointerPressed(engine::Runtime& runtime, UiInput::PointerId pointer, glm::vec2 at);
    void OrbitWithDrag();
    void DrawUi(engine::Runtime& runtime);

    // GL objects go before the window that holds their context: declared after it.
    std::unique_ptr<engine::render::Window> window_;
    std::unique_ptr<engine::render::Renderer> renderer_;
    std::unique_ptr<engine::render::ImGuiLayer> imgui_;
    std::unique_ptr<UiPainter> painter_;
    std::unique_ptr<engine::audio::DesktopAudio> audio_;
    std::unique_ptr<AudioBridge> bridge_;
    SceneView sceneView_;
    UiInput input_;
    KeyboardRouter keyboard_;
    UiFonts font_;
    std::optional<platform::ads::OnScreen> ad_;
    bool help_ = false;
    bool counter_ = false;
    bool waitForDrawing_ = false;
    // The "F1 keys" hint shows for the first seconds of play, then leaves the cab uncluttered.
    double hintSecondsLeft_ = 10.0;
    FrameTimes last_;
    // The last frame measured to its end (swap included): the F2 panel is drawn while the
    // current frame's drawing is still being timed.
    FrameTimes lastComplete_;
    FrameTotals totals_;
    double counterFps_ = 0.0;
    double counterWindowStart_ = 0.0;
    int counterWindowFrames_ = 0;
};

}  // namespace desktop
