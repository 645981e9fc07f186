#include "app/desktop/vehicle_detail.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "app/desktop/mesh_parts.h"
#include "engine/media/media.h"

namespace desktop {
namespace {

namespace render = engine::render;

const glm::vec3 kMetal{0.42f, 0.43f, 0.45f};
const glm::vec3 kSpoke{0.55f, 0.55f, 0.57f};
const glm::vec3 kBeam{0.55f, 0.12f, 0.08f};
const glm::vec3 kRail{0.86f, 0.84f, 0.78f};
const glm::vec3 kGlass{0.10f, 0.16f, 0.22f};
const glm::vec3 kShadow{0.16f, 0.15f, 0.13f};

bool EndsWith(std::string_view name, std::string_view tail) {
    return name.size() >= tail.size() && name.substr(name.size() - tail.size()) == tail;
}
bool StartsWith(std::string_view name, std::string_view head) { return name.substr(0, head.size()) == head; }

glm::mat4 Offset(const glm::vec3& at) { return glm::translate(glm::mat4(1.0f), at); }

// A bar from a to b in the frame `world`, `thickness` square.
void Bar(PartSink& parts, const glm::mat4& world, const glm::vec3& a, const glm::vec3& b, float thickness,
         const glm::vec3& colour) {
    const glm::vec3 along = b - a;
    const float length = glm::length(along);
    if (length < 1e-4f) return;
    const glm::vec3 y = along / length;
    const glm::vec3 helper = std::abs(y.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
    const glm::vec3 z = glm::normalize(glm::cross(helper, y));
    const glm::vec3 x = glm::cross(y, z);
    glm::mat4 basis(1.0f);
    basis[0] = glm::vec4(x, 0);
    basis[1] = glm::vec4(y, 0);
    basis[2] = glm::vec4(z, 0);
    basis[3] = glm::vec4(0.5f * (a + b), 1);
    parts.Box(world * basis, {thickness, length, thickness}, colour);
}

// A wheel's axle is its cylinder's Y: spokes on both faces turn with it.
void WheelDetail(PartSink& parts, const render::MeshItem& wheel) {
    const float diameter = wheel.size.x;
    for (float face : {-1.0f, 1.0f}) {
        const glm::mat4 side = wheel.world * Offset({0, face * (0.5f * wheel.size.y + 0.006f), 0});
        for (float turn : {0.0f, 60.0f, 120.0f})
            parts.Box(side * glm::mat4_cast(Euler(0, turn)), {diameter * 0.84f, 0.012f, 0.07f}, kSpoke);
        parts.Add(render::Primitive::Cylinder, side, {0.2f, 0.02f, 0.2f}, kMetal);
    }
}

// Beams across both ends of a frame, with a pair of buffers on each, and a shadow under the
// vehicle on the track bed.
void FrameDetail(PartSink& parts, const render::MeshItem& frame, const glm::mat4& vehicle) {
    const glm::vec3 s = frame.size;
    for (float end : {-1.0f, 1.0f}) {
        const float z = end * 0.5f * s.z;
        parts.Box(frame.world * Offset({0, -0.02f, z + end * 0.03f}), {s.x + 0.04f, s.y + 0.2f, 0.06f}, kBeam);
        for (float x : {-0.85f, 0.85f}) {
            parts.Disc(frame.world * Offset({x, 0.0f, z + end * 0.1f}), 0.14f, 0.1f, kMetal);
            parts.Disc(frame.world * Offset({x, 0.0f, z + end * 0.165f}), 0.32f, 0.04f, kMetal * 0.8f);
        }
    }
    // Just over the sleepers and under the rail tops, so the rails still show through.
    const glm::vec3 centre = glm::vec3(glm::inverse(vehicle) * frame.world[3]);
    parts.Add(render::Primitive::Plane, vehicle * Offset({centre.x, 0.185f, centre.z}), {s.x + 0.5f, 1.0f, s.z + 0.4f},
              kShadow);
}

// Posts between the panes of a coach's window band, and a door beyond each end of it.
void WindowBandDetail(PartSink& parts, const render::MeshItem& band, bool left) {
    const glm::vec3 s = band.size;
    const int panes = std::max(1, static_cast<int>(std::lround(s.z / 1.5f)));
    const float out = (left ? -1.0f : 1.0f) * 0.02f;
    for (int i = 0; i <= panes; ++i) {
        const float z = -0.5f * s.z + s.z * static_cast<float>(i) / static_cast<float>(panes);
        parts.Box(band.world * Offset({out, 0, z}), {0.06f, s.y + 0.06f, 0.12f}, kRail);
    }
    for (float end : {-1.0f, 1.0f}) {
        const glm::mat4 door = band.world * Offset({out, -0.72f, end * (0.5f * s.z + 0.62f)});
        parts.Box(door, {0.06f, 2.0f, 0.86f}, glm::vec3(0.24f, 0.26f, 0.29f));
        parts.Box(door * Offset({out, 0.55f, 0}), {0.06f, 0.55f, 0.5f}, kGlass);
        parts.Box(door * Offset({out, -0.05f, 0.3f}), {0.06f, 0.05f, 0.12f}, kRail);  // handle
    }
}

void RoofDetail(PartSink& parts, const render::MeshItem& roof) {
    const glm::vec3 s = roof.size;
    const int vents = std::max(2, static_cast<int>(s.z / 4.5f));
    for (int i = 0; i < vents; ++i) {
        const float z = (static_cast<float>(i) + 0.5f) / static_cast<float>(vents) * s.z - 0.5f * s.z;
        parts.Box(roof.world * Offset({0, 0.5f * s.y + 0.07f, z}), {0.55f, 0.14f, 0.7f}, glm::vec3(roof.colour) * 0.7f);
    }
}

// Louvres along both sides of a hood and a handrail on posts over the walkway beside it.
void HoodDetail(PartSink& parts, const render::MeshItem& hood) {
    const glm::vec3 s = hood.size;
    const int panels = std::max(1, static_cast<int>(s.z / 2.4f));
    for (float side : {-1.0f, 1.0f}) {
        for (int i = 0; i < panels; ++i) {
            const float z = (static_cast<float>(i) + 0.5f) / static_cast<float>(panels) * s.z - 0.5f * s.z;
            parts.Box(hood.world * Offset({side * (0.5f * s.x + 0.01f), 0.15f * s.y, z}),
                      {0.02f, 0.45f * s.y, 0.7f * s.z / static_cast<float>(panels)}, glm::vec3(hood.colour) * 0.45f);
        }
        const float x = side * (0.5f * s.x + 0.15f);
        const float top = -0.5f * s.y + 1.0f;
        parts.Box(hood.world * Offset({x, top, 0}), {0.04f, 0.04f, s.z}, kRail);
        const int posts = std::max(2, static_cast<int>(s.z / 2.0f));
        for (int i = 0; i <= posts; ++i) {
            const float z = -0.5f * s.z + s.z * static_cast<float>(i) / static_cast<float>(posts);
            parts.Box(hood.world * Offset({x, top - 0.5f, z}), {0.035f, 1.0f, 0.035f}, kRail);
        }
    }
}

// A steam engine's boiler (a hood drawn as a cylinder along the vehicle): bands round it and two
// domes on top.
void BoilerDetail(PartSink& parts, const render::MeshItem& boiler) {
    const glm::vec3 s = boiler.size;  // the cylinder's axis (its Y) runs along the vehicle
    const int bands = std::max(2, static_cast<int>(s.y / 2.2f));
    for (int i = 0; i <= bands; ++i) {
        const float y = -0.5f * s.y + s.y * static_cast<float>(i) / static_cast<float>(bands);
        parts.Add(render::Primitive::Cylinder, boiler.world * Offset({0, y, 0}), {s.x + 0.06f, 0.12f, s.z + 0.06f},
                  kRail * 0.8f);
    }
    // The boiler's top is its local -Z.
    for (float y : {0.15f * s.y, -0.2f * s.y})
        parts.Sphere(boiler.world * Offset({0, y, -0.5f * s.z}), 0.9f, glm::vec3(0.72f, 0.55f, 0.18f));
}

void CabRoofDetail(PartSink& parts, const render::MeshItem& roof) {
    const glm::vec3 s = roof.size;
    for (float x : {-0.35f, 0.35f})
        parts.Add(render::Primitive::Cylinder,
                  roof.world * Offset({x, 0.5f * s.y + 0.09f, 0.3f * s.z}) * glm::mat4_cast(Euler(90.0f)),
                  {0.12f, 0.5f, 0.12f}, kMetal);
    parts.Box(roof.world * Offset({0, 0.5f * s.y + 0.05f, -0.25f * s.z}), {0.9f, 0.1f, 0.6f}, kMetal * 0.8f);
}

// The pantograph's head rides on a folding arm over a base frame on the roof: raised, it
// reaches up to the wire; lowered, it lies folded.
void Pantograph(PartSink& parts, render::MeshItem head, bool raised) {
    const glm::mat4 base = head.world;
    const float rise = raised ? 1.35f : 0.14f;
    parts.Box(base * Offset({0, -0.02f, 0}), {1.0f, 0.06f, 0.9f}, kMetal * 0.6f);
    for (float x : {-0.3f, 0.3f}) {
        parts.Add(render::Primitive::Box, base * Offset({x, -0.04f, 0}), {0.1f, 0.12f, 0.1f}, kMetal);  // insulators
        const glm::vec3 foot(x, 0.0f, -0.45f), knee(x * 0.6f, 0.5f * rise, raised ? 0.55f : 0.6f), top(0, rise, 0);
        Bar(parts, base, foot, knee, 0.05f, kMetal);
        Bar(parts, base, knee, top, 0.04f, kMetal);
    }
    head.world = base * Offset({0, rise, 0});
    head.size = {1.6f, 0.06f, 0.3f};
    parts.frame().meshes.push_back(head);
}

}  // namespace

void AddVehiclePart(std::string_view name, render::MeshItem item, const glm::mat4& vehicle, const PartState& state,
                    double seconds, render::RenderFrame& frame) {
    PartSink parts(frame);
    // A lamp's lens glows while its light is on and is dull glass while it is off.
    if (state.light != nullptr) {
        const bool on = state.light->enabled() && state.light->intensity > 0.0f;
        item.emissive = on;
        if (!on) item.colour = glm::vec4(glm::vec3(item.colour) * 0.3f, 1.0f);
    }
    if (state.animator != nullptr) {
        const auto& parameters = state.animator->parameters();
        auto on = [&](const char* parameter) {
            auto it = parameters.find(parameter);
            return it != parameters.end() && it->second;
        };
        if (parameters.count("panto") != 0) {
            Pantograph(parts, item, on("panto"));
            return;
        }
        if (on("Open")) {
            // Cab doors slide back along the body, a hand's breadth out from it.
            const float out = EndsWith(name, "Left") ? -0.06f : 0.06f;
            item.world = item.world * Offset({out, 0.0f, -0.85f * item.size.z - 0.05f});
        }
        if (on("wipe")) {
            const float angle = 55.0f * static_cast<float>(std::sin(seconds * 3.2));
            const float pivot = -0.5f * item.size.y;
            item.world =
                item.world * Offset({0, pivot, 0}) * glm::mat4_cast(Euler(0, 0, angle)) * Offset({0, -pivot, 0});
        }
    }
    frame.meshes.push_back(item);

    if (StartsWith(name, "Wheel") && item.primitive == render::Primitive::Cylinder) {
        WheelDetail(parts, item);
    } else if (name == "Frame") {
        FrameDetail(parts, item, vehicle);
    } else if (name == "WindowsLeft" || name == "WindowsRight") {
        WindowBandDetail(parts, item, name == "WindowsLeft");
    } else if (name == "Roof") {
        RoofDetail(parts, item);
    } else if (name == "LongHood") {
        if (item.primitive == render::Primitive::Cylinder)
            BoilerDetail(parts, item);
        else
            HoodDetail(parts, item);
    } else if (name == "CabRoof") {
        CabRoofDetail(parts, item);
    }
}

}  // namespace desktop
