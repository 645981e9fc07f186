/*
 * Computes a camera's view and projection matrices and, with the same two, maps world points to
 * pixels. Ready-made camera matrices bypass the calculation, so ProjectToPixel follows whichever
 * matrices are in use.
 */
#include "engine/render/render_frame.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

namespace engine::render {

glm::mat4 ViewMatrix(const Camera& camera) {
    if (camera.matrices) return camera.matrices->view;
    const glm::mat4 cameraToWorld =
        glm::translate(glm::mat4(1.0f), camera.position) * glm::mat4_cast(glm::normalize(camera.rotation));
    // The engine's camera looks along its +Z; OpenGL's eye looks along -Z. The flip mirrors
    // handedness, so the renderer picks the front-face winding from the view's determinant.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(cameraToWorld);
}

glm::mat4 ProjectionMatrix(const Camera& camera, glm::ivec2 viewport) {
    if (camera.matrices) return camera.matrices->projection;
    const float aspect = static_cast<float>(std::max(viewport.x, 1)) / static_cast<float>(std::max(viewport.y, 1));
    // Near stays above zero and far at least twice near, so the perspective formula cannot divide
    // by zero.
    const float nearPlane = std::max(camera.nearPlane, 1e-3f);
    const float farPlane = std::max(camera.farPlane, nearPlane * 2.0f);
    const float fov = std::clamp(camera.verticalFov, 1.0f, 170.0f);
    return glm::perspective(glm::radians(fov), aspect, nearPlane, farPlane);
}

std::optional<glm::vec2> ProjectToPixel(const Camera& camera, glm::ivec2 viewport, const glm::vec3& world) {
    const glm::vec4 clip = ProjectionMatrix(camera, viewport) * ViewMatrix(camera) * glm::vec4(world, 1.0f);
    if (clip.w <= 1e-6f) return std::nullopt;
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // The centre of a 1280 x 720 view, ndc (0, 0), gives (640, 360). The y term is subtracted
    // because ndc points up and pixel rows count down.
    return glm::vec2((ndc.x * 0.5f + 0.5f) * static_cast<float>(viewport.x),
                     (0.5f - ndc.y * 0.5f) * static_cast<float>(viewport.y));
}

}  // namespace engine::render
