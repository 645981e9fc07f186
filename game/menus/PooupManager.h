#pragma once
#include <string>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

// The menus' popups: a one-line message popup and a second popup whose content is fixed in the
// scene, each over a shared background. Showing one never hides the other; only resetpopup hides.
class PooupManager final : public engine::Behaviour {
    RAILDUTY_REFLECT(PooupManager);

public:
    engine::Ref<engine::GameObject> pop1;  // the message popup
    engine::Ref<engine::GameObject> pop2;  // the fixed popup
    engine::Ref<engine::GameObject> bg;

    void ShowSingleMsg(std::string text);
    void showDoubleMsg();
    void resetpopup();

protected:
    void Start() override { resetpopup(); }

private:
    engine::Ref<engine::Text> pop1txt;  // the message line inside pop1
};

RAILDUTY_BEHAVIOUR(PooupManager, FIELD(pop1), FIELD(pop2), FIELD(bg), FIELD(pop1txt), OPERATION(ShowSingleMsg),
                   OPERATION(showDoubleMsg), OPERATION(resetpopup));
