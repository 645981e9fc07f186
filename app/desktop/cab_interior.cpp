#include "app/desktop/cab_interior.h"

#include <algorithm>
#include <cmath>

#include "app/desktop/mesh_parts.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/media/media.h"
#include "game/cab/DemoUI_v3.h"
#include "game/cab/cameraManager.h"
#include "game/rail/ILocomotive.h"
#include "game/rail/IRailwayVehicle.h"

namespace desktop {
namespace {

const glm::vec3 kWall{0.55f, 0.57f, 0.55f};
const glm::vec3 kTrim{0.16f, 0.17f, 0.19f};
const glm::vec3 kDesk{0.22f, 0.26f, 0.30f};
const glm::vec3 kDeskTop{0.30f, 0.34f, 0.37f};
const glm::vec3 kDialFace{0.93f, 0.93f, 0.88f};
const glm::vec3 kNeedle{0.85f, 0.12f, 0.08f};
const glm::vec3 kHandle{0.10f, 0.10f, 0.10f};
const glm::vec3 kKnobThrottle{0.15f, 0.45f, 0.20f};
const glm::vec3 kKnobBrake{0.75f, 0.15f, 0.10f};
const glm::vec3 kLampColours[3] = {{1.0f, 0.12f, 0.08f}, {1.0f, 0.78f, 0.10f}, {0.15f, 0.95f, 0.30f}};

// The cab in the camera's frame: the driver's eye at the origin, looking along +Z. The driver
// sits left of the cab's middle, so the cab spans x from -0.9 to 2.0.
constexpr float kScreenZ = 1.15f;  // the windscreen's plane
constexpr float kSillY = -0.16f;   // its lower edge
constexpr float kHeaderY = 0.46f;  // its upper edge
constexpr float kLeftWallX = -0.92f;
constexpr float kMiddleX = 0.55f;  // the pillar between the two panes
constexpr float kRightWallX = 2.0f;

// The speedometer's needle sweeps 240 degrees, from bottom left through the top.
constexpr float kDialSweep = 240.0f;

// The cab's large surfaces cover most of the picture: they are drawn in flat colours lit here,
// once, rather than shaded per pixel under every lamp of the locomotive's nose. `light` is the
// cab's light on them: daylight through the windows, warmer and brighter with the cab lamp on.
void AddShell(PartSink& parts, const glm::mat4& cab, const glm::vec3& light) {
    auto flat = [&](const glm::mat4& world, const glm::vec3& size, const glm::vec3& colour, float facing) {
        parts.Box(world, size, colour * light * facing, true);
    };
    const float width = kRightWallX - kLeftWallX;
    const float midX = 0.5f * (kLeftWallX + kRightWallX);
    // Front wall below the windscreen, and the sill.
    flat(Placed(cab, {midX, kSillY - 0.55f, kScreenZ + 0.02f}), {width, 1.1f, 0.06f}, kWall, 0.9f);
    flat(Placed(cab, {midX, kSillY - 0.03f, kScreenZ}), {width, 0.07f, 0.12f}, kTrim, 1.0f);
    // Header over the windscreen and the ceiling.
    flat(Placed(cab, {midX, kHeaderY + 0.05f, kScreenZ}), {width, 0.12f, 0.10f}, kTrim, 1.0f);
    flat(Placed(cab, {midX, kHeaderY + 0.22f, kScreenZ + 0.02f}), {width, 0.28f, 0.06f}, kWall, 0.8f);
    flat(Placed(cab, {midX, kHeaderY + 0.36f, 0.3f}), {width, 0.04f, 1.9f}, kWall, 0.95f);
    // Pillars, leaning back a little with the windscreen.
    for (float x : {kLeftWallX + 0.05f, kMiddleX, kRightWallX - 0.05f})
        flat(Placed(cab, {x, 0.5f * (kSillY + kHeaderY), kScreenZ - 0.01f}, Euler(-4.0f)),
             {x == kMiddleX ? 0.09f : 0.14f, kHeaderY - kSillY + 0.1f, 0.09f}, kTrim, 1.0f);
    // Side walls, open above the waist where the side windows are.
    for (float x : {kLeftWallX, kRightWallX}) {
        flat(Placed(cab, {x, -0.55f, 0.3f}), {0.05f, 1.0f, 1.9f}, kWall, 0.75f);
        flat(Placed(cab, {x, kHeaderY + 0.12f, 0.3f}), {0.05f, 0.5f, 1.9f}, kWall, 0.7f);
        flat(Placed(cab, {x, -0.06f, 0.3f}), {0.07f, 0.06f, 1.9f}, kTrim, 1.0f);
        flat(Placed(cab, {x, 0.2f, -0.25f}), {0.06f, 0.6f, 0.08f}, kTrim, 1.0f);  // window post
    }
}

void AddSpeedometer(PartSink& parts, const glm::mat4& desk, const CabReadings& r) {
    const glm::mat4& dial = desk;
    parts.Disc(dial, 0.27f, 0.03f, kTrim, true);
    parts.Disc(Placed(dial, {0, 0, -0.016f}), 0.24f, 0.01f, kDialFace * 0.95f, true);
    // Marks every sixth of the sweep.
    for (int i = 0; i <= 6; ++i) {
        const float angle = kDialSweep * 0.5f - kDialSweep * static_cast<float>(i) / 6.0f;
        const glm::mat4 mark =
            Placed(dial, {0, 0, -0.022f}, Euler(0, 0, angle)) * glm::translate(glm::mat4(1.0f), {0, 0.1f, 0});
        parts.Box(mark, {0.01f, 0.028f, 0.004f}, kTrim);
    }
    const float share = r.dialTop > 0.0f ? std::clamp(r.speed / r.dialTop, 0.0f, 1.0f) : 0.0f;
    const float angle = kDialSweep * 0.5f - kDialSweep * share;
    const glm::mat4 needle =
        Placed(dial, {0, 0, -0.026f}, Euler(0, 0, angle)) * glm::translate(glm::mat4(1.0f), {0, 0.045f, 0});
    parts.Box(needle, {0.012f, 0.105f, 0.004f}, kNeedle, true);
    parts.Disc(Placed(dial, {0, 0, -0.028f}), 0.022f, 0.006f, kTrim);
}

// A lever pivoting about the desk's X axis: back (toward the driver) at 0, forward at 1.
void AddLever(PartSink& parts, const glm::mat4& desk, const glm::vec3& at, float position, const glm::vec3& knob) {
    parts.Box(Placed(desk, at + glm::vec3(0, 0.012f, 0)), {0.07f, 0.025f, 0.16f}, kTrim);
    const float angle = -35.0f + 70.0f * std::clamp(position, 0.0f, 1.0f);
    const glm::mat4 arm = Placed(desk, at + glm::vec3(0, 0.02f, 0), Euler(angle));
    parts.Box(arm * glm::translate(glm::mat4(1.0f), {0, 0.08f, 0}), {0.022f, 0.16f, 0.022f}, kHandle);
    parts.Sphere(arm * glm::translate(glm::mat4(1.0f), {0, 0.165f, 0}), 0.05f, knob);
}

void AddSignalRepeater(PartSink& parts, const glm::mat4& desk, int aspect) {
    const glm::mat4 box = Placed(desk, {0.0f, 0.03f, 0.0f});
    parts.Box(box, {0.17f, 0.06f, 0.05f}, kTrim);
    for (int i = 0; i < 3; ++i) {
        const bool lit = i == aspect;
        parts.Sphere(Placed(box, {-0.055f + 0.055f * static_cast<float>(i), 0.0f, -0.026f}), 0.036f,
                     lit ? kLampColours[i] : kLampColours[i] * 0.18f, lit);
    }
}

// Each wiper pivots under its pane; on, it sweeps to and fro, off, it lies parked along the sill.
void AddWipers(PartSink& parts, const glm::mat4& cab, bool on, double seconds) {
    const float sweep = on ? static_cast<float>(0.5 * (1.0 - std::cos(seconds * 3.2))) : 0.0f;
    const float angle = 84.0f - 150.0f * sweep;
    for (float x : {kLeftWallX + 0.72f, kMiddleX + 0.72f}) {
        const glm::mat4 pivot = Placed(cab, {x, kSillY + 0.02f, kScreenZ - 0.06f}, Euler(-4.0f, 0.0f, angle));
        parts.Box(pivot * glm::translate(glm::mat4(1.0f), {0, 0.26f, 0}), {0.018f, 0.52f, 0.012f}, kHandle);
        parts.Disc(pivot, 0.04f, 0.02f, kTrim);
    }
}

}  // namespace

bool IsCabView(const engine::Camera& camera) {
    const engine::Transform* parent = camera.transform()->parent();
    if (parent == nullptr) return false;
    const auto* rig = parent->gameObject()->GetComponent<cameraManager>();
    if (rig == nullptr) return false;
    const engine::GameObject* object = camera.gameObject();
    return object == rig->Cam(3) || object == rig->SecondCabView();
}

CabReadings CabReadings::From(const DemoUI_v3* display, const engine::Camera& camera) {
    CabReadings r;
    if (const engine::Transform* rig = camera.transform()->parent()) {
        if (const engine::Transform* wiper = rig->Find("WiperLeft"))
            if (const auto* animator = wiper->gameObject()->GetComponent<engine::Animator>())
                r.wipers = animator->GetBool("wipe");
    }
    if (display == nullptr) return r;
    if (const engine::Slider* throttle = display->accelerationSlider.Get()) r.throttle = throttle->normalizedValue();
    if (const engine::Slider* brake = display->brakeSlider.Get()) r.brake = brake->normalizedValue();
    for (std::size_t i = 0; i < display->SignalLights.size() && i < 3; ++i) {
        const engine::Image* lamp = display->SignalLights[i].Get();
        if (lamp != nullptr && !lamp->sprite.empty() && lamp->sprite != display->NoLight)
            r.aspect = static_cast<int>(i);
    }
    if (const ILocomotive* locomotive = display->Locomotive()) {
        const bool mph = locomotive->SpeedUnit() == SpeedUnits::mph;
        // The cab shows half the locomotive's speed value.
        r.speed = std::abs(mph ? locomotive->Speed_MPH() : locomotive->Speed_KPH()) * 0.5f;
        r.dialTop = std::max(40.0f, std::ceil(locomotive->MaxSpeed() * 0.5f / 20.0f) * 20.0f);
        if (const engine::GameObject* object = locomotive->GetSceneObject())
            if (const auto* vehicle = object->GetComponent<IRailwayVehicle>())
                for (const auto& light : vehicle->InternalLights())
                    if (light && light->enabled()) r.cabLight = true;
    }
    return r;
}

void AddCabInterior(const glm::mat4& cameraWorld, const CabReadings& readings, double seconds,
                    engine::render::RenderFrame& frame) {
    PartSink parts(frame);
    const glm::mat4& cab = cameraWorld;
    const glm::vec3 light = readings.cabLight ? glm::vec3(1.25f, 1.15f, 0.95f) : glm::vec3(0.9f);
    AddShell(parts, cab, light);

    // The desk slopes up toward the windscreen, under the driver's hands.
    const glm::mat4 desk = Placed(cab, {0.1f, -0.40f, 0.78f}, Euler(-28.0f));
    parts.Box(Placed(desk, {0.35f, -0.03f, 0.0f}), {2.2f, 0.06f, 0.62f}, kDeskTop * light * 1.1f, true);
    parts.Box(Placed(cab, {0.45f, -0.75f, 0.62f}), {2.3f, 0.6f, 0.5f}, kDesk * light * 0.8f, true);
    // The dial stands up off the desk, its face turned to the driver's eye.
    AddSpeedometer(parts, Placed(desk, {-0.1f, 0.06f, 0.1f}, Euler(55.0f)), readings);
    AddSignalRepeater(parts, Placed(desk, {0.22f, 0.0f, 0.16f}), readings.aspect);
    AddLever(parts, desk, {0.52f, 0.0f, -0.06f}, readings.throttle, kKnobThrottle);
    AddLever(parts, desk, {-0.55f, 0.0f, -0.06f}, readings.brake, kKnobBrake);
    // A row of switches beside the speedometer.
    for (int i = 0; i < 4; ++i)
        parts.Box(Placed(desk, {0.85f + 0.09f * static_cast<float>(i), 0.02f, 0.12f}), {0.04f, 0.03f, 0.06f},
                  i % 2 == 0 ? kLampColours[1] * 0.6f : kTrim);

    AddWipers(parts, cab, readings.wipers, seconds);

    // The ceiling lamp glows when the cab light is on.
    parts.Box(Placed(cab, {0.55f, kHeaderY + 0.32f, -0.1f}), {0.36f, 0.04f, 0.22f},
              readings.cabLight ? glm::vec3(1.0f, 0.93f, 0.72f) : glm::vec3(0.45f, 0.44f, 0.40f), readings.cabLight);
    if (readings.cabLight) {
        engine::render::Light lamp;
        lamp.position = glm::vec3(cab * glm::vec4(0.55f, kHeaderY + 0.25f, 0.2f, 1.0f));
        lamp.colour = {1.0f, 0.9f, 0.7f};
        lamp.intensity = 1.2f;
        lamp.range = 2.6f;
        lamp.glowSize = 0.0f;
        frame.lights.push_back(lamp);
    }
}

}  // namespace desktop
