#pragma once
#include <functional>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"

namespace engine {

// Base of the game's behaviours: a component with waiting routines and timed calls. Routines end
// when the object is deactivated or destroyed; timed calls end only with the behaviour itself, as
// in the engines the game was designed for.
class Behaviour : public Component {
public:
    // Runs the routine's first step now; later steps follow the frame loop. Refused (with an error
    // line) on an object that is not active, like the engines the game comes from.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine routine);
    void StopAllCoroutines();

    // Calls `call` after `delay` seconds of scaled time (a timed call of an operation).
    void Invoke(std::function<void()> call, float delay);
    void InvokeRepeating(std::function<void()> call, float delay, float repeatRate);
    void CancelInvoke();
    bool IsInvoking() const;
};

}  // namespace engine
