#pragma once
#include <optional>
#include <vector>

#include "engine/content/data_asset.h"
#include "engine/content/reflect.h"

// One custom journey: from a source station to a destination station, driven as a chain of trips.
// Station numbers are the option positions of the zone's station dropdowns, where 0 stands for
// "no choice" and so never names a station.
struct RouteSequence {
    int FromStation = 0;
    int ToStation = 0;
    std::vector<int> RoundSequence;  // positions in custom mode's trip list, in driving order
};

RAILDUTY_RECORD(RouteSequence, FIELD(FromStation), FIELD(ToStation), FIELD(RoundSequence));

// The custom routes of one zone.
class RouteDatabase final : public engine::DataAsset {
public:
    std::vector<RouteSequence> C_Routes;

    // Position of the first entry running from `fromStation` to `toStation`, or nothing. The first
    // one wins when content lists a pair twice, and that position is also the index of the
    // route's result texts.
    std::optional<int> FindRoute(int fromStation, int toStation) const;
};

RAILDUTY_DATA_ASSET(RouteDatabase, FIELD(C_Routes));
