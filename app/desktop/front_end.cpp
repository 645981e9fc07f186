/*
 * Runs the window around a game. Open builds the window, renderer, ImGui layer, fonts, painter and
 * sound in that order and hands back either a whole FrontEnd or an error. Each Frame turns window
 * events into input, runs the game's frame, updates the sound, extracts the scene and, if asked,
 * draws it; Present then swaps the buffers and adds the swap to the same frame's times. The member
 * `ad_` steers the input: while it holds an ad, presses go to the ad and the scene's controls get
 * none. It is refreshed once a frame, after the game has run.
 */
#include "app/desktop/front_end.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <SDL.h>
#include <fmt/format.h>
#include <imgui.h>

#include "app/desktop/cab_switch_lamps.h"
#include "app/desktop/overlays.h"
#include "app/desktop/train_clips.h"
#include "engine/audio/desktop_audio.h"
#include "engine/core/game_object.h"
#include "engine/media/media.h"
#include "engine/render/imgui_layer.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/runtime/runtime.h"

namespace desktop {
namespace {

using Clock = std::chrono::steady_clock;

// Measured on the steady clock, so a change of the system time cannot make a timing jump or turn
// negative.
double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The UI face at two sizes when the system has a scalable one; ImGui's own bitmap face otherwise.
UiFonts LoadFonts() {
    // GetIO needs an ImGui context, so Open calls this only after the ImGui layer exists.
    ImGuiIO& io = ImGui::GetIO();
    // One face under the directories that different Linux distributions use; the first that loads
    // is taken.
    static constexpr const char* kFaces[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/TTF/DejaVuSans.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    };
    UiFonts fonts;
    for (const char* face : kFaces) {
        // With an error code the test gives false for a path that cannot be examined, where the
        // plain overload would throw.
        std::error_code error;
        if (!std::filesystem::is_regular_file(face, error)) continue;
        fonts.small = io.Fonts->AddFontFromFileTTF(face, UiFonts::kSmallPixels);
        fonts.large = io.Fonts->AddFontFromFileTTF(face, UiFonts::kLargePixels);
        // The small size decides: if it did not load, the next path, or the fallback below,
        // overwrites both fields.
        if (fonts.small != nullptr) return fonts;
    }
    fonts.small = io.Fonts->AddFontDefault();
    fonts.large = nullptr;
    return fonts;
}

// Orbit cameras turn this many degrees per window pixel dragged.
constexpr float kOrbitDegreesPerPixel = 0.3f;

}  // namespace

// Every early return carries the error and no object. The partly built front end is then destroyed
// by its unique_ptr, so the destructor must cope with members that were never set.
engine::render::Created<FrontEnd> FrontEnd::Open(const FrontEndOptions& options) {
    engine::render::Created<FrontEnd> result;
    // The constructor is private, which rules out std::make_unique here.
    std::unique_ptr<FrontEnd> frontEnd(new FrontEnd());

    engine::render::WindowOptions windowOptions;
    windowOptions.width = options.size.x;
    windowOptions.height = options.size.y;
    windowOptions.title = "railduty";
    windowOptions.resizable = true;
    windowOptions.vsync = options.vsync;
    windowOptions.hidden = options.hidden;
    auto window = engine::render::Window::Open(windowOptions);
    if (!window) {
        result.error = window.error;
        return result;
    }
    // GL calls need a context, and the window holds it, so the window is in place before the
    // renderer and the ImGui layer are made.
    frontEnd->window_ = std::move(window.object);
    auto renderer = engine::render::Renderer::Create();
    if (!renderer) {
        result.error = renderer.error;
        return result;
    }
    frontEnd->renderer_ = std::move(renderer.object);
    auto imgui = engine::render::ImGuiLayer::Create(*frontEnd->window_);
    if (!imgui) {
        result.error = imgui.error;
        return result;
    }
    frontEnd->imgui_ = std::move(imgui.object);
    frontEnd->font_ = LoadFonts();
    frontEnd->painter_ = std::make_unique<UiPainter>(options.contentRoot);

    // Clips are made here, at start-up, so nothing large ships with the game.
    frontEnd->audio_ = std::make_unique<engine::audio::DesktopAudio>(desktop::TrainClipLibrary());
    // Only the device is optional. The mixer and the bridge are made either way, so Frame can use
    // `bridge_` without a null test.
    if (options.audioDevice) frontEnd->audio_->Start();
    frontEnd->bridge_ = std::make_unique<AudioBridge>(*frontEnd->audio_);
    // Starting from zero would make the first Present see a huge elapsed time and show a rate
    // close to 0 fps.
    frontEnd->counterWindowStart_ = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    result.object = std::move(frontEnd);
    return result;
}

FrontEnd::~FrontEnd() {
    // `audio_` is null when Open failed before reaching the sound.
    if (audio_) audio_->Stop();  // the device thread leaves the mixer before anything goes
}

bool FrontEnd::Frame(engine::Runtime& runtime, double dt, bool draw) {
    const Clock::time_point start = Clock::now();
    // Copied before this frame writes to `last_`: by now it includes the swap that Present added
    // after the previous Frame.
    lastComplete_ = last_;
    // A request to close does not cut the frame short: the rest still runs and the answer is
    // returned at the end.
    bool open = window_->PollEvents([&](const SDL_Event& event) { HandleEvent(runtime, event); });

    // `ad_` is what the network showed at the end of the last frame, the picture the player
    // acted on; the network changes its screen only inside the game's frame.
    if (!ad_) {
        // Runs after the events, so a key that went down in this very poll already counts as held.
        keyboard_.RunHeld(runtime);
        OrbitWithDrag();
    }

    // While an ad that the game asked to pause it is up, scaled time stands still (the ad's own
    // countdown runs on unscaled time) and sound is paused.
    const bool heldByAd = platform::ads::AdNetwork::IsAppPausedByAd();
    engine::Runtime::Clock& clock = runtime.clock();
    // With a scale of 2 the frame runs at 0 and 2 is put back afterwards; if a handler sets 0.5
    // during the frame, 0.5 stays.
    const double scaleBefore = clock.timeScale;
    if (heldByAd) clock.timeScale = 0.0;
    runtime.Frame(dt);
    // A handler that ran in the frame may have set its own time scale: that one stands.
    if (heldByAd && clock.timeScale == 0.0) clock.timeScale = scaleBefore;

    // An ad came up: from now on the input goes to it, and whatever was held lets go.
    const auto ad = platform::ads::AdNetwork::Screen();
    if (ad && !ad_) {
        input_.CancelAll();
        keyboard_.ReleaseAll();
    }
    // Stored after the comparison, which needs the old value to notice that an ad has just
    // appeared. DrawUi below and the next frame's events read this copy.
    ad_ = ad;

    engine::Camera* camera = engine::Camera::Active();
    // Without an active camera the sound is heard from the world's origin.
    const glm::vec3 listener = camera != nullptr ? camera->transform()->position() : glm::vec3(0.0f);
    bridge_->Update(runtime, listener, engine::AudioSource::pause || heldByAd, dt);
    last_.simulation = SecondsSince(start);
    // Counts down in undrawn frames too; a negative `dt` cannot lengthen the hint.
    hintSecondsLeft_ -= std::max(dt, 0.0);

    // Particles move every frame, drawn or not.
    const Clock::time_point sceneStart = Clock::now();
    const engine::render::RenderFrame& frame =
        sceneView_.Extract(runtime, window_->DrawableSize(), runtime.clock().deltaTime);
    last_.scene = SecondsSince(sceneStart);

    // An undrawn frame must add nothing to the drawing total, so the previous frame's value is
    // cleared first.
    last_.drawing = 0.0;
    if (draw) {
        const Clock::time_point drawStart = Clock::now();
        renderer_->Draw(frame);
        imgui_->Frame([&] { DrawUi(runtime); });
        // Stays inside the timed span, so the wait for the GPU is counted as drawing.
        if (waitForDrawing_) window_->Finish();
        last_.drawing = SecondsSince(drawStart);
        ++totals_.drawn;
    }
    // Counts every frame, while `drawn` counts only those with a picture: an average drawing time
    // has to be divided by `drawn`.
    ++totals_.frames;
    totals_.sum.simulation += last_.simulation;
    totals_.sum.scene += last_.scene;
    totals_.sum.drawing += last_.drawing;
    return open;
}

void FrontEnd::Present() {
    const Clock::time_point start = Clock::now();
    window_->Swap();
    const double swap = SecondsSince(start);
    // Frame has already summed its times, so the swap must be added both to the frame and to the
    // totals.
    last_.drawing += swap;
    totals_.sum.drawing += swap;

    ++counterWindowFrames_;
    const double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    // The rate is averaged over at least half a second to keep the number readable: 30 frames
    // presented in 0.5 s give 60 fps.
    if (now - counterWindowStart_ >= 0.5) {
        counterFps_ = counterWindowFrames_ / (now - counterWindowStart_);
        counterWindowStart_ = now;
        counterWindowFrames_ = 0;
    }
}

engine::render::Image FrontEnd::ReadPixels() const { return window_->ReadPixelsRGBA(); }

glm::ivec2 FrontEnd::WindowSize() const { return window_->Size(); }

std::string FrontEnd::GlRenderer() const { return window_->GlRenderer(); }

bool FrontEnd::audible() const { return audio_ && audio_->Audible(); }

void FrontEnd::HandleEvent(engine::Runtime& runtime, const SDL_Event& event) {
    imgui_->ProcessEvent(event);
    const glm::vec2 window(WindowSize());
    switch (event.type) {
        case SDL_KEYDOWN: {
            const SDL_Keycode key = event.key.keysym.sym;
            const bool repeat = event.key.repeat != 0;
            // Under an ad all keys but Escape are swallowed. Auto-repeats are ignored, so an
            // Escape held since before the ad does not close it.
            if (ad_) {
                if (key == SDLK_ESCAPE && !repeat) platform::ads::AdNetwork::CloseShownAd();
                return;
            }
            if (key == SDLK_F1) {
                if (!repeat) help_ = !help_;
                return;
            }
            if (key == SDLK_F2) {
                if (!repeat) counter_ = !counter_;
                return;
            }
            // Escape closes the help first and reaches the scene's own shortcuts only when the
            // help is hidden.
            if (key == SDLK_ESCAPE && help_) {
                help_ = false;
                return;
            }
            keyboard_.KeyDown(runtime, key, repeat);
            return;
        }
        case SDL_KEYUP:
            keyboard_.KeyUp(event.key.keysym.sym);  // even under an ad, so nothing stays held
            return;
        case SDL_MOUSEBUTTONDOWN:
            // Touches arrive again as finger events; their mouse copies are left out.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
            PointerPressed(runtime, UiInput::kMouse,
                           {static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
            return;
        case SDL_MOUSEBUTTONUP:
            // Under an ad the release is dropped, since Frame cancelled the presses when the ad
            // came up.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || ad_) return;
            input_.PointerUp(runtime, UiInput::kMouse,
                             {static_cast<float>(event.button.x), static_cast<float>(event.button.y)}, window);
            return;
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID) return;
            const glm::vec2 at{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
            if (ad_) {
                // Only the position is kept, for the highlights that DrawAdOverlay draws.
                input_.Hover(at);
                return;
            }
            input_.PointerMove(runtime, UiInput::kMouse, at, window);
            return;
        }
        case SDL_FINGERDOWN:
            // SDL gives finger positions as fractions of the window: 0.5 across a window 1280 wide
            // becomes 640.
            PointerPressed(runtime, event.tfinger.fingerId, {event.tfinger.x * window.x, event.tfinger.y * window.y});
            return;
        case SDL_FINGERMOTION:
            if (!ad_)
                input_.PointerMove(runtime, event.tfinger.fingerId,
                                   {event.tfinger.x * window.x, event.tfinger.y * window.y}, window);
            return;
        case SDL_FINGERUP:
            if (!ad_)
                input_.PointerUp(runtime, event.tfinger.fingerId,
                                 {event.tfinger.x * window.x, event.tfinger.y * window.y}, window);
            return;
        case SDL_WINDOWEVENT:
            // The releases of held keys and buttons may go to another window, so everything is let
            // go here.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                keyboard_.ReleaseAll();
                input_.CancelAll();
            }
            return;
        default: return;
    }
}

// Mouse and finger presses meet here. An ad acts on the press itself, and its hit areas come from
// the same AdOverlayLayout::For that DrawAdOverlay uses, so they match the picture.
void FrontEnd::PointerPressed(engine::Runtime& runtime, UiInput::PointerId pointer, glm::vec2 at) {
    const glm::vec2 window(WindowSize());
    if (ad_) {
        switch (PressOnAd(AdOverlayLayout::For(window, *ad_), at)) {
            case AdPress::Close: platform::ads::AdNetwork::CloseShownAd(); break;
            case AdPress::LearnMore: platform::ads::AdNetwork::ClickShownAd(); break;
            case AdPress::Nothing: break;
        }
        return;
    }
    input_.PointerDown(runtime, pointer, at, window);
}

void FrontEnd::OrbitWithDrag() {
    const glm::vec2 drag = input_.TakeWorldDrag();
    if (drag == glm::vec2(0.0f)) return;
    engine::Camera* camera = engine::Camera::Active();
    if (camera == nullptr) return;
    // A camera without an OrbitCamera ignores the drag. Only the horizontal part is negated:
    // dragging 100 pixels right passes -30 degrees.
    if (auto* orbit = camera->GetComponent<engine::OrbitCamera>())
        orbit->Orbit(-drag.x * kOrbitDegreesPerPixel, drag.y * kOrbitDegreesPerPixel);
}

void FrontEnd::DrawUi(engine::Runtime& runtime) {
    const glm::vec2 window(WindowSize());
    UiLayout layout = UiLayout::Build(runtime, window);
    // Has to come before the painter reads the layout, or its marks would miss this frame.
    MarkCabSwitches(layout);
    painter_->Draw(ImGui::GetBackgroundDrawList(), font_, layout, input_, window);
    if (!sceneView_.hasCamera()) DrawNote(font_, window, "This scene has no active camera");
    if (help_) {
        DrawHelpOverlay(font_, window, KeyboardRouter::List(runtime));
    } else if (hintSecondsLeft_ > 0.0) {
        // Full opacity until the last second, then a fade: with 0.4 s left the opacity is 0.4.
        DrawHint(font_, window, "F1  keys", static_cast<float>(std::min(hintSecondsLeft_, 1.0)));
    }
    if (counter_) {
        const FrameTimes& t = lastComplete_;
        DrawFrameCounter(
            font_, window,
            {fmt::format("{:.0f} fps", counterFps_), fmt::format("simulation {:.2f} ms", t.simulation * 1000.0),
             fmt::format("scene {:.2f} ms, drawing {:.2f} ms", t.scene * 1000.0, t.drawing * 1000.0),
             fmt::format("{} meshes, {} track pieces", renderer_->stats().meshesDrawn,
                         renderer_->stats().ribbonPiecesCached)},
            layout);
    }
    // Drawn last, so the ad covers the help, the hint and the frame counter.
    if (ad_) DrawAdOverlay(font_, window, *ad_, input_.hover());
}

}  // namespace desktop
