#include "app/verify/route_gauge.h"

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders.h"
#include "engine/runtime/runtime.h"

namespace {

// Two pieces along +x: 0 to 60 m and 60 to 100 m, a sample each metre.
std::vector<rail::PieceSamples> StraightRoute() {
    std::vector<rail::PieceSamples> pieces(2);
    for (int x = 0; x <= 60; ++x) pieces[0].emplace_back(glm::vec3(x, 0, 0), glm::quat(1, 0, 0, 0));
    for (int x = 60; x <= 100; ++x) pieces[1].emplace_back(glm::vec3(x, 0, 0), glm::quat(1, 0, 0, 0));
    return pieces;
}

TEST(RouteGauge, MeasuresAlongTheJoinedPieces) {
    const auto pieces = StraightRoute();
    const RouteGauge gauge(pieces);
    EXPECT_FLOAT_EQ(gauge.Length(), 100.0f) << "the shared node of two pieces counts once";
    const RouteGauge::Nearest beside = gauge.Project({75.0f, 0.0f, 3.0f});
    EXPECT_NEAR(beside.along, 75.0f, 1e-4f);
    EXPECT_NEAR(beside.offTrack, 3.0f, 1e-4f);
    EXPECT_NEAR(gauge.PointAt(75.5f).x, 75.5f, 1e-4f);
    EXPECT_EQ(gauge.PointAt(500.0f), glm::vec3(100, 0, 0));
}

TEST(RouteGauge, FindsTheStretchThroughAVolumeWhateverItsTurnAndHeight) {
    engine::Runtime runtime;
    const auto pieces = StraightRoute();
    const RouteGauge gauge(pieces);
    struct Case {
        glm::vec3 position;
        float turnDegrees;  // about the vertical
        glm::vec3 size;
        float from, to;  // expected, -1: the track misses it
    };
    const Case cases[] = {
        // A platform volume laid along the track: its length is its local z, turned onto x.
        {{50, 0, 0}, 90.0f, {8, 4, 20}, 40.0f, 60.0f},
        // High over the track (a gantry): seen from above it still covers it.
        {{20, 30, 0}, 0.0f, {10, 4, 4}, 15.0f, 25.0f},
        // Across a piece joint.
        {{60, 0, 0}, 0.0f, {6, 4, 4}, 57.0f, 63.0f},
        // Beside the track.
        {{50, 0, 10}, 90.0f, {8, 4, 20}, -1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        engine::GameObject* object = engine::GameObject::Create("Volume");
        object->transform()->SetPositionAndRotation(c.position,
                                                    glm::quat(glm::radians(glm::vec3(0, c.turnDegrees, 0))));
        auto* box = object->AddComponent<engine::BoxCollider>();
        box->size = c.size;
        const auto stretch = gauge.Through(*box);
        if (c.from < 0.0f) {
            EXPECT_FALSE(stretch) << "at " << c.position.x << "," << c.position.z;
            continue;
        }
        ASSERT_TRUE(stretch) << "at " << c.position.x;
        EXPECT_NEAR(stretch->from, c.from, 0.51f);
        EXPECT_NEAR(stretch->to, c.to, 0.51f);
    }
}

}  // namespace
