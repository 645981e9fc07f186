#pragma once
#include <string>
#include <vector>

#include "engine/content/data_asset.h"
#include "engine/content/reflect.h"

// The garage's card for one locomotive. The texts are shown exactly as written, units included,
// so content decides how a power or a date reads.
struct TrainStats {
    std::string Name;
    std::string PowerType;
    std::string Jobtype;
    std::string Builder;
    std::string buildDate;
    std::string MaxPower;
    std::string TopSpeed;
    int price = 0;  // gems to unlock; 0 unlocks without touching the gem count
};

RAILDUTY_RECORD(TrainStats, FIELD(Name), FIELD(PowerType), FIELD(Jobtype), FIELD(Builder), FIELD(buildDate),
                FIELD(MaxPower), FIELD(TopSpeed), FIELD(price));

// Locomotive statistics of the garage: entry i describes locomotive i.
class TrainstatsProfile final : public engine::DataAsset {
public:
    // The garage keeps a pointer to this array itself, never a copy.
    std::vector<TrainStats> _Trainstats;
};

RAILDUTY_DATA_ASSET(TrainstatsProfile, FIELD(_Trainstats));
