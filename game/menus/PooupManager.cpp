/*
 * Switches the two popups and their shared background on and off, skipping objects that are not
 * wired; the message text is set before its popup appears.
 */
#include "game/menus/PooupManager.h"

namespace {
void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}
}  // namespace

void PooupManager::ShowSingleMsg(std::string text) {
    if (pop1txt) pop1txt->text = std::move(text);
    SetShown(pop1, true);
    SetShown(bg, true);
}

void PooupManager::showDoubleMsg() {
    SetShown(pop2, true);
    SetShown(bg, true);
}

void PooupManager::resetpopup() {
    SetShown(pop1, false);
    SetShown(pop2, false);
    SetShown(bg, false);
}
