// The moving parts the front end draws: the cab's instruments follow what the cab reads, and a
// vehicle's lamps, doors and pantograph follow their lights and animators.
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "app/desktop/cab_interior.h"
#include "app/desktop/vehicle_detail.h"
#include "engine/core/game_object.h"
#include "engine/media/media.h"
#include "engine/runtime/runtime.h"

namespace desktop {
namespace {

using engine::render::MeshItem;
using engine::render::RenderFrame;

// The tolerance absorbs float rounding; it serves for colours as well as sizes.
bool Near(const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b) < 1e-3f; }

// Picks parts out of a frame by their paint, ignoring alpha. Repainting a part in the cab, or
// giving another the same colour, therefore breaks the tests that look for it.
std::vector<MeshItem> Coloured(const RenderFrame& frame, const glm::vec3& colour) {
    std::vector<MeshItem> found;
    for (const MeshItem& item : frame.meshes)
        if (Near(glm::vec3(item.colour), colour)) found.push_back(item);
    return found;
}

// The identity pose leaves the meshes' world matrices in the cab's own axes, so the tests can read
// directions and positions directly.
RenderFrame Cab(const CabReadings& readings) {
    RenderFrame frame;
    AddCabInterior(glm::mat4(1.0f), readings, 0.0, frame);
    return frame;
}

TEST(CabInterior, SpeedometerNeedlePointsAtTheReadout) {
    const glm::vec3 needleColour{0.85f, 0.12f, 0.08f};
    struct Case {
        float speed;
        float across;  // the needle's direction across the dial: left below 0, right above
    };
    // 240 degrees of sweep: nought at bottom left, the top mark at bottom right, a reading past
    // the top held there.
    for (const Case c : {Case{0.0f, -0.866f}, Case{50.0f, 0.0f}, Case{100.0f, 0.866f}, Case{180.0f, 0.866f}}) {
        CabReadings readings;
        readings.speed = c.speed;
        readings.dialTop = 100.0f;
        const auto needles = Coloured(Cab(readings), needleColour);
        ASSERT_EQ(needles.size(), 1u);
        // Column 1 of the matrix is the mesh's own y axis, which runs along the needle;
        // normalising removes its scale.
        const glm::vec3 along = glm::normalize(glm::vec3(needles[0].world[1]));
        EXPECT_NEAR(along.x, c.across, 0.02f) << "at " << c.speed;
        EXPECT_TRUE(needles[0].emissive);
    }
}

TEST(CabInterior, HandlesMoveWithTheLeversAndOneRepeaterLampIsLit) {
    const glm::vec3 throttleKnob{0.15f, 0.45f, 0.20f}, brakeKnob{0.75f, 0.15f, 0.10f};
    CabReadings back, forward;
    forward.throttle = 1.0f;
    forward.brake = 1.0f;
    forward.aspect = 2;
    const RenderFrame a = Cab(back), b = Cab(forward);
    for (const glm::vec3& knob : {throttleKnob, brakeKnob}) {
        ASSERT_EQ(Coloured(a, knob).size(), 1u);
        // Pushed forward, the knob moves away from the driver.
        EXPECT_GT(Coloured(b, knob)[0].world[3].z, Coloured(a, knob)[0].world[3].z + 0.05f);
    }
    // The shape is tested too, because the speedometer needle is also emissive.
    auto litSpheres = [](const RenderFrame& frame) {
        int lit = 0;
        for (const MeshItem& item : frame.meshes)
            if (item.primitive == engine::render::Primitive::Sphere && item.emissive) ++lit;
        return lit;
    };
    EXPECT_EQ(litSpheres(a), 0);
    EXPECT_EQ(litSpheres(b), 1);
    EXPECT_EQ(Coloured(b, {0.15f, 0.95f, 0.30f}).size(), 1u);  // the green lamp
}

class VehiclePart : public ::testing::Test {
protected:
    // The part's own colour is bright on purpose: an unlit lamp has to be darkened to pass the red
    // limit of 0.5.
    MeshItem Part(const glm::vec3& size) {
        MeshItem item;
        item.size = size;
        item.colour = {0.9f, 0.9f, 0.8f, 1.0f};
        return item;
    }
    // Declared before the object, so the runtime is constructed first.
    engine::Runtime runtime_;
    engine::GameObject* object_ = engine::GameObject::Create("Part");
};

TEST_F(VehiclePart, LampGlowsOnlyWhileItsLightIsOn) {
    auto* light = object_->AddComponent<engine::Light>();
    // Switching off after on shows that the glow follows the light's present state.
    for (bool on : {true, false}) {
        light->SetEnabled(on);
        RenderFrame frame;
        AddVehiclePart("HeadLampLeft", Part({0.3f, 0.3f, 0.06f}), glm::mat4(1.0f), {.light = light}, 0.0, frame);
        ASSERT_EQ(frame.meshes.size(), 1u);
        EXPECT_EQ(frame.meshes[0].emissive, on);
        EXPECT_EQ(frame.meshes[0].colour.r > 0.5f, on);
    }
}

TEST_F(VehiclePart, DoorsSlideOpenAndThePantographRises) {
    auto* animator = object_->AddComponent<engine::Animator>();
    // The part's name selects how it is drawn, and the animator supplies the state. No frames are
    // run between setting a flag and drawing.
    auto drawn = [&](const char* name, const glm::vec3& size) {
        RenderFrame frame;
        AddVehiclePart(name, Part(size), glm::mat4(1.0f), {.animator = animator}, 0.0, frame);
        return frame;
    };
    animator->SetBool("Open", false);
    const float shut = drawn("CabDoorLeft", {0.08f, 1.9f, 0.8f}).meshes[0].world[3].z;
    animator->SetBool("Open", true);
    // The door slides towards -z by more than 0.6 of its 0.8 length.
    EXPECT_LT(drawn("CabDoorLeft", {0.08f, 1.9f, 0.8f}).meshes[0].world[3].z, shut - 0.6f);

    auto headHeight = [&](bool raised) {
        animator->SetBool("panto", raised);
        const RenderFrame frame = drawn("Pantograph", {1.4f, 0.1f, 0.5f});
        std::optional<float> head;
        // The pantograph's head is recognised by its size among the meshes drawn.
        for (const MeshItem& item : frame.meshes)
            if (Near(item.size, {1.6f, 0.06f, 0.3f})) head = item.world[3].y;
        // ASSERT cannot be used in a lambda that returns a value, so a missing head is recorded
        // here and 0 is returned.
        EXPECT_TRUE(head.has_value());
        return head.value_or(0.0f);
    };
    EXPECT_GT(headHeight(true), headHeight(false) + 1.0f);
}

}  // namespace
}  // namespace desktop
