#pragma once
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"

// The looks of one scenery vehicle: alternative child objects of which exactly one is shown.
// The scenery train's follower picks one look for all its vehicles at start and on every lap.
class AiTrainSkinManager final : public engine::Behaviour {
    RAILDUTY_REFLECT(AiTrainSkinManager);

public:
    // At least three: looks 0 to 2 are drawn.
    std::vector<engine::Ref<engine::GameObject>> Skins;

    // Shows look `id` alone. A look the vehicle does not have is reported, and the vehicle keeps
    // the look it shows, rather than ending up with none.
    void ChangeSkin(int id);
};

RAILDUTY_BEHAVIOUR(AiTrainSkinManager, FIELD(Skins), OPERATION(ChangeSkin));
