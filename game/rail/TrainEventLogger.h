#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "game/rail/SplineBasedLocomotive.h"

// Writes what happens to a train into the log: changes of its make-up (the two static events) and
// the end of its route (wire the locomotive's end-of-route event to LogEndOfRoute).
class TrainEventLogger final : public engine::Behaviour {
    RAILDUTY_REFLECT(TrainEventLogger);

public:
    engine::Ref<SplineBasedLocomotive> locomotive;  // whose wagons are counted; may be empty

    void LogEndOfRoute();

protected:
    void Awake() override;

private:
    void OnCoupling();
    void OnDecoupling();
};

RAILDUTY_BEHAVIOUR(TrainEventLogger, FIELD(locomotive), OPERATION(LogEndOfRoute));
