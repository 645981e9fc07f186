#pragma once
#include <string>
#include <vector>

#include "engine/content/data_asset.h"

// The garage's card for one coach set, shown as written.
struct CoachStats {
    std::string Name;
    std::string CoachDescription;  // may hold several lines
    int price = 0;                 // gems to unlock
};

// Coach statistics of the garage: entry j describes coach set j.
class CoachStatsProfile final : public engine::DataAsset {
public:
    std::vector<CoachStats> _Coachstats;
};
