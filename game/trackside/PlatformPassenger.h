#pragma once
#include <glm/vec3.hpp>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"

class TrainDoor;

// A passenger waiting on a platform: when a traffic train stands beside it with its doors open,
// it walks to the nearest open door and into the coach, where the coach's TrainAttachPassenger
// takes it along. Having ridden a while, it leaves at the next stop with open doors and waits on
// that platform for a later train.
class PlatformPassenger final : public engine::Behaviour {
    RAILDUTY_REFLECT(PlatformPassenger);

public:
    float walkSpeed = 1.3f;     // metres a second
    float reach = 14.0f;        // how far off an open door is noticed, in metres
    float rideAtLeast = 20.0f;  // seconds aboard before it leaves at a stop
    float restAfter = 30.0f;    // seconds on the platform before it boards again

    bool Riding() const;

protected:
    void Update() override;

private:
    enum class Phase { Idle, ToDoor, Aboard, ToDoorOut, Off };
    bool FindOpenDoor(const glm::vec3& from, engine::GameObject* onlyVehicle);
    bool WalkTo(const glm::vec3& target);

    Phase _phase = Phase::Idle;
    engine::Ref<TrainDoor> _door;
    glm::vec3 _doorway{0.0f}, _outward{0.0f};
    bool _wasRiding = false;
    float _boardedAt = 0.0f, _restUntil = 0.0f, _nextLook = 0.0f;
};

RAILDUTY_BEHAVIOUR(PlatformPassenger, FIELD(walkSpeed), FIELD(reach), FIELD(rideAtLeast), FIELD(restAfter));
