/*
 * Uses a bell toggle as a set operation: it reads the current state first, since a blind toggle
 * would silence a bell already ringing.
 */
#include "game/trackside/BellZone.h"

#include "game/rail/ILocomotive.h"
#include "game/trackside/trackside_locomotive.h"

void BellZone::OnTriggerEnter(engine::Collider* other) {
    ILocomotive* locomotive = trackside::LocomotiveOf(other);
    if (!locomotive) return;
    const bool ring = _triggerType == ZoneTriggerType::Activate;
    if (locomotive->BellOn() != ring) locomotive->ToogleBell();
}
