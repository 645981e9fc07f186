#pragma once
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/render_frame.h"

namespace engine::render {

struct LabelVertex {
    glm::vec3 position;
    glm::vec4 colour;
};

// Appends the label's text as world-space triangles (a built-in segment font, no texture),
// centred on the label's origin in `world`'s XY plane, capitals `label.height` tall.
void AppendLabelTriangles(const TextLabel& label, const glm::mat4& world, std::vector<LabelVertex>& out);

}  // namespace engine::render
