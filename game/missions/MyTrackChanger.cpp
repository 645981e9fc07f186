#include "game/missions/MyTrackChanger.h"

#include "engine/core/log.h"
#include "engine/physics/colliders.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "game/rail/route_holder.h"

namespace {
constexpr float kChangePosition = 0.5f;
}  // namespace

void MyTrackChanger::OnTriggerEnter(engine::Collider* other) {
    engine::GameObject* object = other ? other->gameObject() : nullptr;
    SplineBasedLocomotive* locomotive = object ? object->GetComponent<SplineBasedLocomotive>() : nullptr;
    if (!locomotive) {
        engine::Debug::Log("Spl not fount");
        return;
    }
    // A locomotive handed a route without samples has no pose to run on and stands where it is:
    // the route is sampled once, before it is first handed over.
    if (newRoute.NormalizedRoute().empty()) RouteHolder::NormalizeRoute(newRoute);
    locomotive->AssignRoute(newRoute, kChangePosition);
}
