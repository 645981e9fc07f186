/*
 * Turns the object about its parent's vertical axis by speed times frame time: 12 degrees per
 * second gives 0.2 degrees at 60 frames per second.
 */
#include "game/menus/Turntable.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/time.h"
#include "engine/core/transform.h"

void Turntable::Update() {
    const float degrees = degreesPerSecond * engine::Time::deltaTime();
    engine::Transform* t = transform();
    // Normalising each frame keeps rounding errors from building up in the quaternion.
    t->localRotation =
        glm::normalize(glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f)) * t->localRotation);
}
