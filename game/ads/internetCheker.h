#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"

// A connectivity check on its own: a successful check shows the ad service's interstitial.
class internetCheker final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> internetScreen;  // the no-connection notice

    void Play();
};

RAILDUTY_BEHAVIOUR(internetCheker, FIELD(internetScreen), OPERATION(Play));
