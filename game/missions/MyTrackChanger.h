#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "game/rail/Route.h"

// A volume that moves every locomotive entering it onto newRoute, whoever drives it (the player, a
// traffic train, a mission's rival). The route is the changer's own and belongs to no route holder.
class MyTrackChanger final : public engine::Behaviour {
public:
    Route newRoute;

protected:
    void OnTriggerEnter(engine::Collider* other) override;
};

RAILDUTY_BEHAVIOUR(MyTrackChanger, FIELD(newRoute));
