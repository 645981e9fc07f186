#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace modes {

// The scene a behaviour's object lives in, for error lines that must say which scene is broken.
inline std::string SceneNameOf(const engine::Component& component) {
    const engine::GameObject* object = component.gameObject();
    const engine::Scene* scene = object ? object->scene() : nullptr;
    return scene ? scene->name() : std::string("(no scene)");
}

}  // namespace modes
