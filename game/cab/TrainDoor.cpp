/*
 * Flips a door's open flag and passes the new state to its animators, skipping the animation when
 * the door already has that state.
 */
#include "game/cab/TrainDoor.h"

#include "engine/media/media.h"

bool TrainDoor::Open() {
    if (_isOpen) return false;
    _isOpen = true;
    Animate(true);
    return true;
}

bool TrainDoor::Close() {
    if (!_isOpen) return false;
    _isOpen = false;
    Animate(false);
    return true;
}

void TrainDoor::Animate(bool open) {
    for (const auto& animator : animators)
        if (engine::Animator* a = animator.Get()) a->SetBool("Open", open);
}
