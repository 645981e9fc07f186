#pragma once
// Trains for the cab tests: a small locomotive and coach of the test fixtures, each carrying the
// shipped cab rig or coach camera set as a placed child, exactly as a vehicle template does.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/content/asset_database.h"
#include "engine/content/instantiate.h"
#include "engine/core/game_object.h"
#include "engine/runtime/runtime.h"
#include "game/cab/cameraManager.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "game/rail/SplineBasedTrainCarCoupler.h"
#include "game/rail/SplineBasedWagon.h"

namespace cab_test {

inline constexpr double kFrame = 1.0 / 60.0;

// Fixtures live outside the content root; the templates they place are the shipped ones.
inline engine::GameObject* FixtureTemplate(engine::Runtime& runtime, const std::string& name) {
    engine::LoadResult result;
    engine::GameObject* root = runtime.assets().LoadTemplate("../tests/fixtures/cab/" + name, result);
    EXPECT_TRUE(result.ok()) << result.error;
    return root;
}

inline engine::GameObject* Spawn(engine::Runtime& runtime, const std::string& fixture, float z = 0.0f) {
    engine::GameObject* copy = engine::Instantiate(FixtureTemplate(runtime, fixture), glm::vec3(0.0f, 0.0f, z),
                                                   glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_NE(copy, nullptr);
    return copy;
}

inline SplineBasedTrainCarCoupler* Coupler(engine::GameObject* vehicle, const std::string& name) {
    engine::Transform* child = vehicle->transform()->Find(name);
    return child ? child->gameObject()->GetComponent<SplineBasedTrainCarCoupler>() : nullptr;
}

// Couples `coach` behind `ahead` (the locomotive or a coupled coach) as touching couplers do.
inline void CoupleBehind(engine::GameObject* ahead, engine::GameObject* coach) {
    coach->GetComponent<SplineBasedWagon>()->Connect(Coupler(coach, "FrontCoupler"), Coupler(ahead, "BackCoupler"),
                                                     false);
}

inline cameraManager* RigOf(engine::GameObject* loco) { return loco->GetComponentInChildren<cameraManager>(); }

inline engine::GameObject* Child(engine::GameObject* root, const std::string& path) {
    engine::Transform* found = root->transform()->Find(path);
    EXPECT_NE(found, nullptr) << path;
    return found ? found->gameObject() : nullptr;
}

// The numbers of the listed cameras whose objects are active.
inline std::vector<int> ActiveCams(const cameraManager& rig) {
    std::vector<int> active;
    for (int i = 0; i < static_cast<int>(rig.cams.size()); ++i)
        if (rig.Cam(i) && rig.Cam(i)->activeSelf()) active.push_back(i);
    return active;
}

}  // namespace cab_test
