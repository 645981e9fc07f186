#pragma once
#include <glm/vec3.hpp>

#include "engine/core/game_object.h"

class Spline;

// Standing a vehicle copy on a track piece, facing the piece's running direction: the steps the
// mission controller (waiting wagon) and the mission script (extra vehicle) share. They differ
// only in which piece they pick.
namespace missions {

glm::vec3 GetTargetSpawnPosition(Spline& piece, float t);
glm::vec3 GetLookTarget(Spline& piece, float t, const glm::vec3& position);
// A copy at position, turned so that its forward axis points at lookTarget with world up as up.
engine::GameObject* SpawnInstance(const engine::GameObject& vehicleTemplate, const glm::vec3& position,
                                  const glm::vec3& lookTarget);
// All three steps on the given piece.
engine::GameObject* SpawnOnPiece(const engine::GameObject& vehicleTemplate, Spline& piece, float t);

}  // namespace missions
