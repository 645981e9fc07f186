#pragma once
#include <functional>
#include <type_traits>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"

namespace engine {

// Base of the game's behaviours: a component with waiting routines, timed calls and static-event
// subscriptions. Routines end when the object is deactivated or destroyed; timed calls end only
// with the behaviour itself.
class Behaviour : public Component {
public:
    // Runs the routine's first step now; later steps follow the frame loop. Refused (with an error
    // line) on an object that is not active, where it would be ended at once.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine routine);
    void StopAllCoroutines();

    // Calls `call` after `delay` seconds of scaled time (a timed call of an operation).
    void Invoke(std::function<void()> call, float delay);
    void InvokeRepeating(std::function<void()> call, float delay, float repeatRate);
    void CancelInvoke();
    bool IsInvoking() const;

protected:
    // Keeps `Handler` subscribed to the static `event` while this behaviour is enabled: the
    // runtime subscribes it before OnEnable and unsubscribes it after OnDisable (which destroying
    // runs too). Call it once, in Awake:
    //     SubscribeWhileEnabled<&FillCam::CheckCoupling>(SplineBasedLocomotive::_couplingHappned);
    template <auto Handler, class... Args>
    void SubscribeWhileEnabled(Event<Args...>& event) {
        using Target = typename HandlerClass<decltype(Handler)>::type;
        static_assert(std::is_base_of_v<Behaviour, Target>, "the handler is an operation of a behaviour");
        using Handlers = Delegate<Args...>;
        subscriptions_.push_back({&event,
                                  [](void* e, Component* self) {
                                      *static_cast<Event<Args...>*>(e) +=
                                          Handlers::template Bind<Handler>(static_cast<Target*>(self));
                                  },
                                  [](void* e, Component* self) {
                                      *static_cast<Event<Args...>*>(e) -=
                                          Handlers::template Bind<Handler>(static_cast<Target*>(self));
                                  }});
        // Called while already live (from OnEnable or Start): subscribed at once.
        if (enabledCalled_) subscriptions_.back().connect(&event, this);
    }

private:
    template <class M>
    struct HandlerClass;
    template <class C, class R, class... A>
    struct HandlerClass<R (C::*)(A...)> {
        using type = C;
    };
};

}  // namespace engine
