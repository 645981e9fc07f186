#pragma once
#include <functional>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

// The connectivity check that every menu runs before it needs the network: one GET of the
// connectivity address (a setting). Success is only the absence of an error; then the notice is
// hidden if shown and, after `delaySeconds`, `onSuccess` runs. An error (a time-out included:
// the request is given the settings' connectivity time-out, so that a server that never answers
// still ends the check) shows the notice, once, and does nothing else. No retry.
namespace connectivity {

engine::Routine Check(engine::Ref<engine::GameObject> internetScreen, std::function<void()> onSuccess,
                      double delaySeconds);

// Starts a check as a waiting routine of `owner`: it ends with the owner's object, and several
// checks may run at once, each applying its own outcome.
void Start(engine::Behaviour& owner, engine::Ref<engine::GameObject> internetScreen, std::function<void()> onSuccess,
           double delaySeconds = 0.0);

// The wait of the checks that prepare an ad.
inline constexpr double kAdPreparationDelaySeconds = 1.0;

}  // namespace connectivity
