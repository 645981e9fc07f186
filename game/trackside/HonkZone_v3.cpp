/*
 * Sounds the horn on trigger entry; a collider that yields no locomotive is ignored.
 */
#include "game/trackside/HonkZone_v3.h"

#include "game/rail/ILocomotive.h"
#include "game/trackside/trackside_locomotive.h"

void HonkZone_v3::OnTriggerEnter(engine::Collider* other) {
    if (ILocomotive* locomotive = trackside::LocomotiveOf(other)) locomotive->Honk();
}
