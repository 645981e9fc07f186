/*
 * Fires the configured event on entry, provided the collider resolves to a locomotive.
 */
#include "game/trackside/CustomEventZone.h"

#include "game/trackside/trackside_locomotive.h"

void CustomEventZone::OnTriggerEnter(engine::Collider* other) {
    if (trackside::LocomotiveOf(other)) _customEvents.Invoke();
}
