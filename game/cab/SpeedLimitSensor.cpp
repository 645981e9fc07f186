/*
 * Forwards its limit only for colliders tagged "Train", and does nothing without a signal system.
 */
#include "game/cab/SpeedLimitSensor.h"

#include "engine/physics/colliders.h"
#include "game/cab/SignalSystem.h"

void SpeedLimitSensor::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->CompareTag("Train")) return;
    if (SignalSystem* signals = SignalSystem::instance.Get()) signals->ChangeSpeedLimit(SpeedLimit);
}
