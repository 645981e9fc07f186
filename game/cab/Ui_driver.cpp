/*
 * Fills the result card whenever it is enabled. The stored game mode picks the table and the
 * progress key that holds the row index; the row then supplies trip and distance, the stopwatch
 * the time, and a random draw the passengers.
 */
#include "game/cab/Ui_driver.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/ui/ui.h"
#include "game/cab/time.h"
#include "game/progress/progress.h"

namespace {

constexpr int kFewestPassengers = 120;
constexpr int kMostPassengers = 209;

std::vector<CarrierwinStats> StatsOf(const engine::Ref<CarrierWinDB>& table) {
    if (const CarrierWinDB* db = table.Get()) return db->_carrierwinstats;
    return {};
}

void Show(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* t = label.Get()) t->text = std::move(text);
}

}  // namespace

void Ui_driver::OnEnable() {
    currentmode = progress::Get(progress::keys::GameMode);
    bool tableChosen = true;
    if (currentmode == 1) {
        _currentWinStats = StatsOf(_CustomDB);
        currentlevel = progress::Get(progress::keys::CustomIndex);
    } else if (currentmode == 0) {
        _currentWinStats = StatsOf(_CarrerDB);
        currentlevel = progress::Get(progress::keys::Level);
    } else {
        tableChosen = false;  // missions keep whatever the card showed
    }

    // Also covers a mission shown before any table was copied: index 0 against size 0 returns
    // here, silently because tableChosen is false.
    if (currentlevel < 0 || currentlevel >= static_cast<int>(_currentWinStats.size())) {
        // Every storable index should have its row; a missing one leaves the card as it was
        // instead of reading past the table.
        if (tableChosen)
            engine::Debug::LogError(fmt::format("{}: the result table has no entry {} for mode {}",
                                                gameObject()->Path(), currentlevel, currentmode));
        return;
    }
    const CarrierwinStats& stats = _currentWinStats[static_cast<std::size_t>(currentlevel)];
    Show(Trip, "Trip : " + stats.Trip);
    Show(Distance, "Distance : " + stats.Distance + "Km");
    // The word class selects the type even where the C library function time is declared. Without
    // a stopwatch the label keeps its text.
    if (const class time* stopwatch = time::instance.Get()) Show(Time, "Time : " + stopwatch->getTime());
    // Drawn anew each time the card is enabled, so the count is not stable between showings.
    Show(Passengers, "Passengers : " + std::to_string(engine::Random::Range(kFewestPassengers, kMostPassengers + 1)));
}
