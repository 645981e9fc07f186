#pragma once
#include <glm/vec3.hpp>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/media/media.h"

// A door leaf that slides aside while the animator on its object has "Open" set, and back when it
// is cleared: the movement a TrainDoor's animators stand for, so that a door is seen to open.
class DoorSlide final : public engine::Behaviour {
    RAILDUTY_REFLECT(DoorSlide);

public:
    glm::vec3 openOffset{0.0f, 0.0f, 1.2f};  // local, from where the leaf stands closed
    float speed = 1.5f;                      // metres a second

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::Animator> _animator;
    glm::vec3 _closedAt{0.0f};
};

RAILDUTY_BEHAVIOUR(DoorSlide, FIELD(openOffset), FIELD(speed));
