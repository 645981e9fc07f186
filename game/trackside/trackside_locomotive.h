#pragma once

namespace engine {
class Collider;
}
class ILocomotive;

namespace trackside {

// The locomotive on the entering collider's own object (the first behaviour implementing it), or
// null: colliders of wagons, couplers or anything else are ignored by the kit.
ILocomotive* LocomotiveOf(engine::Collider* other);

// Exactly the spline-driven locomotive: a subclass (the traffic locomotive) does not qualify.
bool IsPlainSplineBased(ILocomotive* locomotive);

}  // namespace trackside
