/*
 * Turns coupling, decoupling and end-of-route notices into log lines, the first two through static
 * events it subscribes to on waking.
 */
#include "game/rail/TrainEventLogger.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "game/rail/SplineBasedLocomotive.h"

void TrainEventLogger::Awake() {
    SubscribeWhileEnabled<&TrainEventLogger::OnCoupling>(SplineBasedLocomotive::_couplingHappned);
    SubscribeWhileEnabled<&TrainEventLogger::OnDecoupling>(SplineBasedLocomotive::_decouplingHappned);
}

void TrainEventLogger::LogEndOfRoute() { engine::Debug::Log("end of route reached"); }

void TrainEventLogger::OnCoupling() {
    // The event is static and brings no sender, so the count is that of the wired locomotive,
    // whichever one coupled.
    if (SplineBasedLocomotive* loco = locomotive.Get()) {
        engine::Debug::Log(fmt::format("coupling: train of {} wagons", loco->linkedFollowers.size()));
    } else {
        engine::Debug::Log("coupling");
    }
}

void TrainEventLogger::OnDecoupling() { engine::Debug::Log("decoupling"); }
