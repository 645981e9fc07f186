/*
 * Stands a copy of a vehicle template on a track piece, taking the position and the direction to
 * face from the same t.
 */
#include "game/missions/vehicle_placement.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/content/instantiate.h"
#include "engine/core/transform.h"
#include "game/rail/Spline.h"

namespace missions {

glm::vec3 GetTargetSpawnPosition(Spline& piece, float t) { return piece.GetPoint(t); }

// With position (10, 0, 5) and direction (0, 0, 1) the target is (10, 0, 6).
glm::vec3 GetLookTarget(Spline& piece, float t, const glm::vec3& position) { return position + piece.GetDirection(t); }

engine::GameObject* SpawnInstance(const engine::GameObject& vehicleTemplate, const glm::vec3& position,
                                  const glm::vec3& lookTarget) {
    // The copy starts unrotated because LookAt turns it next; a failed copy is returned as null.
    engine::GameObject* copy = engine::Instantiate(&vehicleTemplate, position, glm::quat(1, 0, 0, 0));
    if (copy) copy->transform()->LookAt(lookTarget, {0, 1, 0});
    return copy;
}

engine::GameObject* SpawnOnPiece(const engine::GameObject& vehicleTemplate, Spline& piece, float t) {
    const glm::vec3 position = GetTargetSpawnPosition(piece, t);
    return SpawnInstance(vehicleTemplate, position, GetLookTarget(piece, t, position));
}

}  // namespace missions
