#include "game/cab/SignalPole.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "game/cab/SignalSystem.h"

void SignalPole::Awake() { SubscribeWhileEnabled<&SignalPole::ChangeSignal>(SignalSystem::ChangeFeildPoleLight); }

void SignalPole::ChangeSignal(int index) {
    for (const auto& colour : Colours)
        if (colour) colour->SetActive(false);
    if (index < 0 || index >= static_cast<int>(Colours.size())) {
        // A pole needs one colour object per aspect; a short list is a content fault, not a crash.
        engine::Debug::LogError(
            fmt::format("{}: SignalPole has no colour object for light code {}", gameObject()->Path(), index));
        return;
    }
    if (engine::GameObject* lit = Colours[static_cast<std::size_t>(index)].Get()) lit->SetActive(true);
}
