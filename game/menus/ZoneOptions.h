#pragma once
#include <string>
#include <vector>

#include "engine/content/reflect.h"

// One option of a station dropdown: its text and an optional image (a sprite name).
struct StationOption {
    std::string text;
    std::string image;
};

RAILDUTY_RECORD(StationOption, FIELD(text), FIELD(image));

// The station options of one zone, in dropdown order; option 0 stands for no choice.
struct ZoneOptions {
    std::vector<StationOption> _zoneoptions;
};

RAILDUTY_RECORD(ZoneOptions, FIELD(_zoneoptions));
