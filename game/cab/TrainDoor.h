#pragma once
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/media/media.h"

// One door of a vehicle (a cab door, or a passenger door of a side): its open state and the
// animators that swing it ("Open"). The sound belongs to the door controller, which plays it once
// for a whole side.
class TrainDoor final : public engine::Behaviour {
    RAILDUTY_REFLECT(TrainDoor);

public:
    std::vector<engine::Ref<engine::Animator>> animators;

    // False when the door was already in that state: nothing moved.
    bool Open();
    bool Close();
    bool IsOpen() const { return _isOpen; }

private:
    void Animate(bool open);

    bool _isOpen = false;
};

RAILDUTY_BEHAVIOUR(TrainDoor, FIELD(animators), OPERATION(Open), OPERATION(Close));
