/*
 * Moves the leaf towards its open or closed place at constant speed, so it can turn back halfway.
 */
#include "game/cab/DoorSlide.h"

#include <glm/geometric.hpp>

#include "engine/core/time.h"
#include "engine/core/transform.h"

void DoorSlide::Awake() {
    _animator = GetComponent<engine::Animator>();
    _closedAt = transform()->localPosition;
}

void DoorSlide::Update() {
    const engine::Animator* animator = _animator.Get();
    if (!animator) return;
    const glm::vec3 target = _closedAt + (animator->GetBool("Open") ? openOffset : glm::vec3(0.0f));
    glm::vec3& at = transform()->localPosition;
    const glm::vec3 way = target - at;
    const float left = glm::length(way), step = speed * engine::Time::deltaTime();
    // Landing on the target avoids overshoot and, at distance 0, a division by zero.
    at = left <= step ? target : at + way * (step / left);
}
