#pragma once
// Trigger volumes that tests put over a vehicle and take away again, so that a zone sees a
// locomotive enter (and leave) without laying a route to it.
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders.h"
#include "engine/runtime/runtime.h"
#include "tests/game/rail/train_fixture.h"

namespace trackside_test {

inline const glm::vec3 kAway{5000.0f, 0.0f, 5000.0f};

// A trigger box far from everything, carrying the behaviour T.
template <class T>
T* MakeVolume(const std::string& name = "Volume") {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform()->SetPosition(kAway);
    auto* box = object->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = glm::vec3(4.0f, 4.0f, 4.0f);
    return object->AddComponent<T>();
}

// Two frames cover at least one fixed step, so the trigger physics has run.
inline void Step(engine::Runtime& runtime) { runtime.RunFrames(2, train_test::kFrame); }

// The volume is moved over the vehicle (enter), then away again (exit).
inline void Pass(engine::Runtime& runtime, engine::Component* volume, engine::GameObject* vehicle) {
    volume->transform()->SetPosition(vehicle->transform()->position() + glm::vec3(0.0f, 2.0f, 0.0f));
    Step(runtime);
    volume->transform()->SetPosition(kAway);
    Step(runtime);
}

}  // namespace trackside_test
