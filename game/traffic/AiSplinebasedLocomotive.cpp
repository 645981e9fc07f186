#include "game/traffic/AiSplinebasedLocomotive.h"

#include <fmt/format.h>

#include "engine/core/log.h"

void AiSplinebasedLocomotive::OnLoop() {
    // A lap is the one moment of a looping traffic train worth a line: it shows the train runs.
    const engine::GameObject* train = gameObject()->parent() ? gameObject()->parent() : gameObject();
    engine::Debug::Log(fmt::format("traffic train '{}' starts a new lap", train->name));
    SplineBasedLocomotive::OnLoop();
}
