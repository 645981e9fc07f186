#pragma once
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/media/media.h"

// The parts of a locomotive the driver works from the cab beyond what the locomotive itself
// handles: windscreen wipers, pantograph, a second horn and the white marker lights. The driving
// display calls it from its buttons; a coach may hand it the animator of a pantograph on the coach.
class MyAnimationController final : public engine::Behaviour {
    RAILDUTY_REFLECT(MyAnimationController);

public:
    std::vector<engine::Ref<engine::Animator>> wipers;  // each drives "wipe"
    engine::Ref<engine::Animator> pantograph;           // drives "panto" (true: raised)
    engine::Ref<engine::AudioSource> SecondHorn;
    engine::Ref<engine::GameObject> MarkerLight_White;

    void ToggleWipers();
    void TogglePanto();
    void Honk2();
    void ToggleMarkerLights_white();

    bool IsWiping() const { return is_wiping; }
    bool PantoRaised() const { return Panto_raise; }

protected:
    void OnEnable() override;

private:
    bool is_wiping = false;  // one flag for every wiper: they always run together
    bool Panto_raise = false;
};

RAILDUTY_BEHAVIOUR(MyAnimationController, FIELD(wipers), FIELD(pantograph), FIELD(SecondHorn), FIELD(MarkerLight_White),
                   OPERATION(ToggleWipers), OPERATION(TogglePanto), OPERATION(Honk2),
                   OPERATION(ToggleMarkerLights_white));
