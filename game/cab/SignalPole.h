#pragma once
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"

// A trackside pole that shows the aspect the signal system broadcasts: one colour object per
// aspect, in light-code order (red, yellow, green).
class SignalPole final : public engine::Behaviour {
    RAILDUTY_REFLECT(SignalPole);

public:
    std::vector<engine::Ref<engine::GameObject>> Colours;

    void ChangeSignal(int index);

protected:
    // Listens to the field light while enabled. A pole streamed in keeps its editor look until the
    // next broadcast: it does not ask for the current aspect.
    void Awake() override;
};

RAILDUTY_BEHAVIOUR(SignalPole, FIELD(Colours), OPERATION(ChangeSignal));
