#pragma once
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/ui/ui.h"
#include "game/progress/CarrierWinDB.h"

// The result card of the win panel: trip, distance, time taken and passengers, filled from the
// statistics table of the stored mode each time the card is shown.
class Ui_driver final : public engine::Behaviour {
    RAILDUTY_REFLECT(Ui_driver);

public:
    engine::Ref<engine::Text> Trip;
    engine::Ref<engine::Text> Distance;
    engine::Ref<engine::Text> Time;
    engine::Ref<engine::Text> Passengers;

protected:
    void OnEnable() override;

private:
    int currentlevel = 0;
    engine::Ref<CarrierWinDB> _CarrerDB;
    engine::Ref<CarrierWinDB> _CustomDB;
    std::vector<CarrierwinStats> _currentWinStats;
    int currentmode = 0;
};

RAILDUTY_BEHAVIOUR(Ui_driver, FIELD(Trip), FIELD(Distance), FIELD(Time), FIELD(Passengers), FIELD(_CarrerDB),
                   FIELD(_CustomDB));
