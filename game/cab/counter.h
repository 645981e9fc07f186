#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/ui/ui.h"

// The cash figure of the win panel: counts up towards the win's 1000 cash, easing in by a share
// of the remaining gap each frame, from the moment the panel is shown.
class counter final : public engine::Behaviour {
    RAILDUTY_REFLECT(counter);

public:
    engine::Ref<engine::Text> cashtxt;

    float DisplayScore() const { return displayscore; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    float scorespeed = 2.0f;
    // Kept across showings: a second showing carries on from the value reached.
    float displayscore = 0.0f;
    bool scorelock = false;
};

RAILDUTY_BEHAVIOUR(counter, FIELD(cashtxt));
