#pragma once
#include <string>
#include <vector>

#include "engine/content/data_asset.h"

// The result card's texts for one trip.
struct CarrierwinStats {
    std::string Trip;
    std::string Distance;  // kilometres as text, without the unit: the card appends "Km"
};

// Result texts of one table: per level for passenger duty, per route entry for custom mode.
class CarrierWinDB final : public engine::DataAsset {
public:
    std::vector<CarrierwinStats> _carrierwinstats;
};
