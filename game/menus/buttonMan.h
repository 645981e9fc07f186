#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

// The home menu and the mode and zone menu: the cash and gem banner, the store and video links,
// the quick ride and the moves between the menus.
class buttonMan final : public engine::Behaviour {
public:
    engine::Ref<engine::Text> cashtxt;              // may be absent
    engine::Ref<engine::Text> gemstxt;              // may be absent
    engine::Ref<engine::GameObject> LoadingScreen;  // the quick ride's loading panel; may be absent

    void updatemainbanner();  // read once before the first frame, not live
    void more();
    void rateus();
    void Youtube();
    void PLAY();
    void MainHome();
    void QuickRide();
    void SR();
    void CR();
    void NR();

protected:
    void Awake() override;
    void Start() override { updatemainbanner(); }
};

RAILDUTY_BEHAVIOUR(buttonMan, FIELD(cashtxt), FIELD(gemstxt), FIELD(LoadingScreen), OPERATION(updatemainbanner),
                   OPERATION(more), OPERATION(rateus), OPERATION(Youtube), OPERATION(PLAY), OPERATION(MainHome),
                   OPERATION(QuickRide), OPERATION(SR), OPERATION(CR), OPERATION(NR));
