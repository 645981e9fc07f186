/*
 * Refills both station dropdowns from the options of one zone. Start shows zone 0 without storing
 * it, while OnZoneChanged stores the index, refills the lists and locks or unlocks the
 * destination.
 */
#include "game/menus/ZoneSelection.h"

#include <cstddef>
#include <string>

#include "game/progress/progress.h"

namespace {
// Where the destination is fixed (station 25).
constexpr int kFixedDestinationZone = 2;
}  // namespace

void ZoneSelection::Start() {
    Fill(_FromDropdown.Get(), 0);
    Fill(_ToDropdown.Get(), 0);
}

void ZoneSelection::Fill(engine::Dropdown* dropdown, int zone) const {
    if (!dropdown) return;
    // Cleared before the range check, so a zone without options leaves an empty list and not the
    // previous zone's stations.
    dropdown->ClearOptions();
    if (zone < 0 || static_cast<std::size_t>(zone) >= options.size()) return;
    std::vector<std::string> texts;
    for (const StationOption& option : options[static_cast<std::size_t>(zone)]._zoneoptions)
        texts.push_back(option.text);
    dropdown->AddOptions(texts);
    dropdown->RefreshShownValue();
}

void ZoneSelection::OnZoneChanged(int index) {
    progress::Set(progress::keys::Zone, index);
    Fill(_FromDropdown.Get(), index);
    Fill(_ToDropdown.Get(), index);
    if (_ToDropdown) _ToDropdown->interactable = index != kFixedDestinationZone;
}
