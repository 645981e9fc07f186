#pragma once
#include "engine/content/reflect.h"
#include "game/rail/SplineBasedLocomotive.h"

class TrafficManager;

// The locomotive of a traffic train: an ordinary spline-driven locomotive that drives itself with
// the engine state, throttle, top speed, rates and end-of-route behaviour its template carries.
class AiSplinebasedLocomotive final : public SplineBasedLocomotive {
    RAILDUTY_REFLECT(AiSplinebasedLocomotive);

public:
    // The traffic manager that composed this train; set by it, never by content.
    engine::Ref<TrafficManager> Tm;
};

RAILDUTY_DERIVED_BEHAVIOUR(AiSplinebasedLocomotive, SplineBasedLocomotive);
