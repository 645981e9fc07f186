/*
 * Reads the throttle once, lets the mode judge that value, and writes back its negative, so the
 * test and the change use the same reading.
 */
#include "game/trackside/ReverseDirectionZone.h"

#include "game/rail/ILocomotive.h"
#include "game/trackside/trackside_locomotive.h"

void ReverseDirectionZone::OnTriggerEnter(engine::Collider* other) {
    ILocomotive* locomotive = trackside::LocomotiveOf(other);
    if (!locomotive) return;
    const float a = locomotive->Acceleration();
    if (trackside::ShouldReverse(_reverseDirectionMode, a)) locomotive->SetAcceleration(-a);
}
