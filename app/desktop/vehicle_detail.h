#pragma once
#include <string_view>

#include <glm/mat4x4.hpp>

#include "engine/render/render_frame.h"

namespace engine {
class Animator;
class Light;
}  // namespace engine

namespace desktop {

// What a part's own object says about how it looks now: its animator (doors, wipers, the
// pantograph) and its lamp.
struct PartState {
    const engine::Animator* animator = nullptr;
    const engine::Light* light = nullptr;
};

// Draws one mesh of a vehicle part with the detail its name stands for in the vehicle templates:
// spokes on wheels (they turn with the wheelset), buffers and beams at the ends of a frame,
// window posts and doors along a coach's windows, vents on roofs, louvres and handrails along a
// hood, lamps lit only while their light is on, cab doors slid open, wipers sweeping and a
// pantograph on its arms, raised or lowered. Parts of other names are drawn as they are.
// `item` is the mesh as it stands in content; `vehicle` the world frame of the part's parent.
void AddVehiclePart(std::string_view name, engine::render::MeshItem item, const glm::mat4& vehicle,
                    const PartState& state, double seconds, engine::render::RenderFrame& frame);

}  // namespace desktop
