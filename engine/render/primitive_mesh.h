#pragma once
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/render_frame.h"

namespace engine::render {

// A vertex of a unit primitive. `stretch` is +1 on a capsule's upper half, -1 on its lower half
// and 0 elsewhere: the vertex shader moves the caps apart by the capsule's height, so the caps
// stay round whatever the proportions.
struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    float stretch = 0.0f;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// Round primitives come in two tessellations: the coarse one for things a few pixels across.
enum class MeshDetail { High, Low };

// The primitive at unit size (a unit cube, diameter 1, height 1), centred on the origin, its
// triangles wound counter-clockwise about their outward normals.
MeshData BuildPrimitive(Primitive primitive, MeshDetail detail = MeshDetail::High);

}  // namespace engine::render
