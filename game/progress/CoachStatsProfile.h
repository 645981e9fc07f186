#pragma once
#include <string>
#include <vector>

#include "engine/content/data_asset.h"
#include "engine/content/reflect.h"

// The garage's card for one coach set, shown as written.
struct CoachStats {
    std::string Name;
    std::string CoachDescription;  // may hold several lines
    int price = 0;                 // gems to unlock
};

RAILDUTY_RECORD(CoachStats, FIELD(Name), FIELD(CoachDescription), FIELD(price));

// Coach statistics of the garage: entry j describes coach set j.
class CoachStatsProfile final : public engine::DataAsset {
public:
    std::vector<CoachStats> _Coachstats;
};

RAILDUTY_DATA_ASSET(CoachStatsProfile, FIELD(_Coachstats));
