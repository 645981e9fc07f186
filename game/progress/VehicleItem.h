#pragma once
#include <string>
#include <utility>

#include "engine/content/fields.h"
#include "engine/content/reflect.h"

// The kind of vehicle a picker offers; it picks the unlock array and the stored choice.
enum class VehicleItemType : int { Locomotive = 0, Coach = 1 };

// One entry of a vehicle picker; its position in the picker's list is the vehicle index.
struct VehicleItem {
    std::string VISprite;  // sprite name
    std::string VIName;
};

RAILDUTY_RECORD(VehicleItem, FIELD(VISprite), FIELD(VIName));

// Here rather than in a .cpp: every registration with a VehicleItemType field must see the names.
template <>
struct engine::EnumNames<VehicleItemType> {
    static constexpr std::pair<const char*, VehicleItemType> names[] = {{"Locomotive", VehicleItemType::Locomotive},
                                                                        {"Coach", VehicleItemType::Coach}};
    static constexpr int count = 2;
};
