/*
 * Searches the routes in list order for an exact, directed station pair.
 */
#include "game/progress/RouteDatabase.h"

std::optional<int> RouteDatabase::FindRoute(int fromStation, int toStation) const {
    // With the pairs 1-2, 2-3 and 1-2, asking for 1 to 2 returns 0, and asking for 3 to 2 returns
    // nothing.
    for (std::size_t i = 0; i < C_Routes.size(); ++i) {
        if (C_Routes[i].FromStation == fromStation && C_Routes[i].ToStation == toStation) return static_cast<int>(i);
    }
    return std::nullopt;
}
