#pragma once
// Building blocks for things the front end draws on its own (cab interiors, vehicle details):
// primitives placed in a parent's frame, as render items.
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/render/render_frame.h"

namespace desktop {

// Degrees about X, then Y, then Z, as content writes rotations.
inline glm::quat Euler(float x, float y = 0.0f, float z = 0.0f) {
    return glm::angleAxis(glm::radians(y), glm::vec3(0, 1, 0)) * glm::angleAxis(glm::radians(x), glm::vec3(1, 0, 0)) *
           glm::angleAxis(glm::radians(z), glm::vec3(0, 0, 1));
}

inline glm::mat4 Placed(const glm::mat4& parent, const glm::vec3& at,
                        const glm::quat& rotation = glm::quat(1, 0, 0, 0)) {
    return parent * glm::translate(glm::mat4(1.0f), at) * glm::mat4_cast(rotation);
}

class PartSink {
public:
    explicit PartSink(engine::render::RenderFrame& frame) : frame_(frame) {}

    void Add(engine::render::Primitive primitive, const glm::mat4& world, const glm::vec3& size,
             const glm::vec3& colour, bool emissive = false) {
        engine::render::MeshItem item;
        item.primitive = primitive;
        item.world = world;
        item.size = size;
        item.colour = glm::vec4(colour, 1.0f);
        item.emissive = emissive;
        frame_.meshes.push_back(item);
    }
    void Box(const glm::mat4& world, const glm::vec3& size, const glm::vec3& colour, bool emissive = false) {
        Add(engine::render::Primitive::Box, world, size, colour, emissive);
    }
    // A disc or drum whose axis is the frame's Z (a dial facing the viewer, a wheel on its axle).
    void Disc(const glm::mat4& world, float diameter, float thickness, const glm::vec3& colour, bool emissive = false) {
        Add(engine::render::Primitive::Cylinder, world * glm::mat4_cast(Euler(90.0f)),
            glm::vec3(diameter, thickness, diameter), colour, emissive);
    }
    void Sphere(const glm::mat4& world, float diameter, const glm::vec3& colour, bool emissive = false) {
        Add(engine::render::Primitive::Sphere, world, glm::vec3(diameter), colour, emissive);
    }

    engine::render::RenderFrame& frame() { return frame_; }

private:
    engine::render::RenderFrame& frame_;
};

}  // namespace desktop
