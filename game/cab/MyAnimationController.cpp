#include "game/cab/MyAnimationController.h"

#include "engine/core/game_object.h"

void MyAnimationController::OnEnable() {
    // A re-activated template shows the pantograph as it was last left, whatever the animator's
    // own default says.
    if (pantograph) pantograph->SetBool("panto", Panto_raise);
}

void MyAnimationController::ToggleWipers() {
    is_wiping = !is_wiping;
    for (const auto& wiper : wipers)
        if (wiper) wiper->SetBool("wipe", is_wiping);
}

void MyAnimationController::TogglePanto() {
    if (!pantograph) return;
    Panto_raise = !Panto_raise;
    pantograph->SetBool("panto", Panto_raise);
}

void MyAnimationController::Honk2() {
    // A press while the horn still sounds is swallowed rather than restarting it.
    if (SecondHorn && !SecondHorn->isPlaying()) SecondHorn->Play();
}

void MyAnimationController::ToggleMarkerLights_white() {
    if (!MarkerLight_White) return;
    MarkerLight_White->SetActive(!MarkerLight_White->activeSelf());
}
