/*
 * Opens an SDL window with an OpenGL 3.3 core context, pumps its events and reads its pixels back.
 * Opening starts SDL's video subsystem, tries the requested multisampling and then none, loads the
 * GL functions and checks the version. A failure at any of these steps comes back as an error text
 * instead of a window. The destructor releases whatever had been made by then, so the early
 * returns need no cleanup of their own. Reading pixels and finishing go through the loaded GL
 * functions and act on the current context.
 */
#include "engine/render/window.h"

#include <algorithm>
#include <utility>

#include <SDL.h>

#include "engine/render/gl_api.h"

namespace engine::render {

namespace {

// Returns a context that is already current, or null with nothing left to free.
SDL_GLContext CreateContext(SDL_Window* window) {
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context != nullptr && SDL_GL_MakeCurrent(window, context) != 0) {
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    return context;
}

// SDL reads these attributes when the window and context are created, so this runs before each
// attempt. The reset clears what an earlier attempt or other code had set.
void RequestContext(int samples) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

}  // namespace

// SDL counts subsystem starts, so the quit below undoes just this one and leaves an open window's
// video running. A failed start needs no quit.
bool Window::HasDisplay(std::string* reason) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (reason != nullptr) *reason = SDL_GetError();
        return false;
    }
    // A driver can start and still have no display, hence the second test with a reason of its
    // own.
    const bool any = SDL_GetNumVideoDisplays() > 0;
    if (!any && reason != nullptr) *reason = "the video driver reports no display";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return any;
}

Created<Window> Window::Open(const WindowOptions& options) {
    Created<Window> result;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        result.error = std::string("cannot start video: ") + SDL_GetError();
        return result;
    }
    // Made after video has started, because the destructor gives back one start of the subsystem.
    std::unique_ptr<Window> window(new Window());

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    // The window's pixel format follows the context attributes, so a refused multisampled
    // format means a new window as well as a new context.
    for (int samples : {options.samples, 0}) {
        RequestContext(samples);
        window->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                           options.width, options.height, flags);
        if (window->window_ != nullptr) {
            window->context_ = CreateContext(window->window_);
            if (window->context_ != nullptr) break;
            // The next attempt needs a fresh window, and the null below keeps the destructor from
            // destroying this one twice.
            SDL_DestroyWindow(window->window_);
            window->window_ = nullptr;
        }
        // When no multisampling was asked for, the first attempt was already the plain one and a
        // second would repeat it.
        if (samples == 0) break;
    }
    // The loop ends with both window and context or with neither, so testing the window is enough.
    if (window->window_ == nullptr) {
        result.error = std::string("cannot create an OpenGL 3.3 core window: ") + SDL_GetError();
        return result;  // the destructor gives the video subsystem back
    }

    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);  // a driver without the choice is no failure
    // Function loading needs the current context made above, and the version query below needs the
    // loaded functions.
    if (const std::string missing = gl::Load(); !missing.empty()) {
        result.error = "the OpenGL driver lacks " + missing;
        return result;
    }
    GLint major = 0;
    GLint minor = 0;
    gl::GetIntegerv(GL_MAJOR_VERSION, &major);
    gl::GetIntegerv(GL_MINOR_VERSION, &minor);
    // Packs the version into one number: 3.2 gives 32 and is refused, 3.3 gives 33 and 4.1 gives
    // 41.
    if (major * 10 + minor < 33) {
        result.error = "OpenGL 3.3 is needed; the driver gives " + std::to_string(major) + "." + std::to_string(minor);
        return result;
    }
    result.object = std::move(window);
    return result;
}

// The context goes before the window it draws to, and the subsystem last. Either pointer may be
// null after a failed opening.
Window::~Window() {
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::Size() const {
    glm::ivec2 size{0};
    SDL_GetWindowSize(window_, &size.x, &size.y);
    return size;
}

glm::ivec2 Window::DrawableSize() const {
    glm::ivec2 size{0};
    SDL_GL_GetDrawableSize(window_, &size.x, &size.y);
    return size;
}

// Once a quit is seen the flag stays set, so later calls keep returning false. The queue is still
// drained and the handler gets every event, including the quit itself.
bool Window::PollEvents(const std::function<void(const SDL_Event&)>& onEvent) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) quitRequested_ = true;
        // With several windows open, closing one sends this event without a quit, so the id is
        // matched against this window.
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
            event.window.windowID == SDL_GetWindowID(window_)) {
            quitRequested_ = true;
        }
        if (onEvent) onEvent(event);
    }
    return !quitRequested_;
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

void Window::Finish() const { gl::Finish(); }

// Reads the back buffer, whose contents are undefined after a swap. A drawable without area gives
// an empty image.
Image Window::ReadPixelsRGBA() const {
    Image image;
    const glm::ivec2 size = DrawableSize();
    if (size.x <= 0 || size.y <= 0) return image;
    image.width = size.x;
    image.height = size.y;
    // The cast comes first so that the product is computed in size_t rather than int.
    image.rgba.resize(static_cast<std::size_t>(size.x) * size.y * 4);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl::ReadBuffer(GL_BACK);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL's rows start at the bottom.
    const std::size_t stride = static_cast<std::size_t>(size.x) * 4;
    // Swaps rows from the outside in: with 5 rows, 0 and 4 change places, then 1 and 3, and row 2
    // stays.
    for (int top = 0, bottom = size.y - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(image.rgba.begin() + top * stride, image.rgba.begin() + (top + 1) * stride,
                         image.rgba.begin() + bottom * stride);
    }
    // A screenshot is opaque whatever blending left in the framebuffer's alpha.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

Status Window::WritePng(const std::string& path) const { return render::WritePng(path, ReadPixelsRGBA()); }

std::string Window::GlRenderer() const {
    const auto* name = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
    // GL may return null here, which a std::string cannot be built from.
    return name != nullptr ? name : "";
}

}  // namespace engine::render
