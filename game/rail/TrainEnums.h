/*
 * Ties the values of five railway enumerations to the names that content uses for them. Two of the
 * enumerations are declared here, the other three come from the included vehicle headers. Each
 * table is a specialisation of the engine's EnumNames and holds pairs of name and value with their
 * number beside them.
 */
#pragma once
#include <utility>

#include "engine/content/fields.h"
#include "game/rail/ILocomotive.h"
#include "game/rail/IRailwayVehicle.h"
#include "game/rail/ITrainCarCoupler.h"

// The stored values of these enumerations are part of the content: templates write them by name
// or by number.
enum class WagonCoupling { Enabled = 0, Disabled = 1 };
// A value-initialised setting is 0, which allows recoupling.
enum class WagonDecouplingSettings { AllowRecoupling = 0, NeverRecouple = 1 };

namespace engine {

template <>
struct EnumNames<SpeedUnits> {
    // The strings are matched to content, so renaming an enumerator in code must leave its string
    // alone or existing templates lose it.
    static constexpr std::pair<const char*, SpeedUnits> names[] = {{"kph", SpeedUnits::kph}, {"mph", SpeedUnits::mph}};
    static constexpr int count = 2;
};

template <>
struct EnumNames<TrainType> {
    static constexpr std::pair<const char*, TrainType> names[] = {{"PhysicsBased", TrainType::PhysicsBased},
                                                                  {"SplineBased", TrainType::SplineBased}};
    // Written by hand: it must grow with the table above, since nothing here checks the two
    // against each other.
    static constexpr int count = 2;
};

template <>
struct EnumNames<CarCouplerType> {
    static constexpr std::pair<const char*, CarCouplerType> names[] = {{"FrontCoupler", CarCouplerType::FrontCoupler},
                                                                       {"BackCoupler", CarCouplerType::BackCoupler}};
    static constexpr int count = 2;
};

template <>
struct EnumNames<WagonCoupling> {
    static constexpr std::pair<const char*, WagonCoupling> names[] = {{"Enabled", WagonCoupling::Enabled},
                                                                      {"Disabled", WagonCoupling::Disabled}};
    static constexpr int count = 2;
};

template <>
struct EnumNames<WagonDecouplingSettings> {
    static constexpr std::pair<const char*, WagonDecouplingSettings> names[] = {
        {"AllowRecoupling", WagonDecouplingSettings::AllowRecoupling},
        {"NeverRecouple", WagonDecouplingSettings::NeverRecouple}};
    static constexpr int count = 2;
};

}  // namespace engine
