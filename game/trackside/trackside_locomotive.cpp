/*
 * Identifies the locomotive behind a collider and its exact kind, and draws percentage chances.
 */
#include "game/trackside/trackside_locomotive.h"

#include <typeinfo>

#include "engine/core/random.h"
#include "engine/physics/colliders.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "game/trackside/trackside_enums.h"

namespace trackside {

ILocomotive* LocomotiveOf(engine::Collider* other) {
    if (!other || !other->gameObject()) return nullptr;
    return other->gameObject()->GetComponent<ILocomotive>();
}

bool IsPlainSplineBased(ILocomotive* locomotive) {
    auto* splineBased = dynamic_cast<SplineBasedLocomotive*>(locomotive);
    // typeid looks at the object's dynamic type, so an AiSplinebasedLocomotive passes the cast but
    // fails here.
    return splineBased && typeid(*splineBased) == typeid(SplineBasedLocomotive);
}

// With 30, the draws 1 to 30 pass.
bool ChanceSucceeds(int percent) { return engine::Random::Range(1, 101) <= percent; }

}  // namespace trackside
