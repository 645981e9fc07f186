/*
 * Defines the function pointers, null until Load fills them by name from SDL; the flag behind
 * Loaded records whether the last Load found them all.
 */
#include "engine/render/gl_api.h"

#include <SDL.h>

namespace engine::render::gl {

#define RAILDUTY_GL_DEFINE(name, upper) PFNGL##upper##PROC name = nullptr;
RAILDUTY_GL_FUNCTIONS(RAILDUTY_GL_DEFINE)
#undef RAILDUTY_GL_DEFINE

namespace {
bool loaded = false;
}

std::string Load() {
    std::string missing;
#define RAILDUTY_GL_FETCH(name, upper)                                              \
    name = reinterpret_cast<PFNGL##upper##PROC>(SDL_GL_GetProcAddress("gl" #name)); \
    if (name == nullptr) missing += (missing.empty() ? "gl" : ", gl") + std::string(#name);
    // A failed lookup doesn't stop the rest, so one call can report "glFinish, glViewport"
    // together.
    RAILDUTY_GL_FUNCTIONS(RAILDUTY_GL_FETCH)
#undef RAILDUTY_GL_FETCH
    loaded = missing.empty();
    return missing;
}

bool Loaded() { return loaded; }

}  // namespace engine::render::gl
