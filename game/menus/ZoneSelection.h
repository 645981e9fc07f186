#pragma once
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/ui/ui.h"
#include "game/menus/ZoneOptions.h"

// The zone choice of the custom route menu: it stores the zone and refills both station
// dropdowns with that zone's stations. In the northern zone the destination is fixed, so its
// dropdown is not pressable there.
class ZoneSelection final : public engine::Behaviour {
public:
    engine::Ref<engine::Dropdown> _FromDropdown;
    engine::Ref<engine::Dropdown> _ToDropdown;
    std::vector<ZoneOptions> options;  // by zone number

    void OnZoneChanged(int index);

protected:
    void Start() override;

private:
    void Fill(engine::Dropdown* dropdown, int zone) const;
};

RAILDUTY_BEHAVIOUR(ZoneSelection, FIELD(_FromDropdown), FIELD(_ToDropdown), FIELD(options), OPERATION(OnZoneChanged));
