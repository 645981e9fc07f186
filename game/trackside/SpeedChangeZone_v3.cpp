/*
 * Hands the stored target speed to an entering locomotive as its maximum.
 */
#include "game/trackside/SpeedChangeZone_v3.h"

#include <cmath>

#include "game/rail/ILocomotive.h"
#include "game/trackside/trackside_locomotive.h"

// The sign is dropped: -40 is stored as 40.
void SpeedChangeZone_v3::SetTargetSpeed(float value) { _targetSpeed = std::abs(value); }

void SpeedChangeZone_v3::OnTriggerEnter(engine::Collider* other) {
    if (ILocomotive* locomotive = trackside::LocomotiveOf(other)) locomotive->SetMaxSpeed(_targetSpeed);
}
