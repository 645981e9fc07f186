/*
 * Ties content names to the values of five track and follower enumerations by specialising
 * engine::EnumNames, each with a table of pairs and its count. A specialisation has to be visible
 * before the first use that would instantiate the template for that enumeration.
 */
#pragma once
#include <utility>

#include "engine/content/fields.h"
#include "game/rail/follower_math.h"
#include "game/rail/spline_math.h"

// Names for the track and following enumerations in content ("Loop", "kph", ...); numbers work
// too. Included by every file that registers a field of one of these types.
namespace engine {

template <>
struct EnumNames<BezierHandlesAlignment> {
    // Each pair refers to the enumerator, not to its number, so reordering the enumeration leaves
    // names in content valid but changes what a number in content means.
    static constexpr std::pair<const char*, BezierHandlesAlignment> names[] = {
        {"Aligned", BezierHandlesAlignment::Aligned},
        {"Mirrored", BezierHandlesAlignment::Mirrored},
        {"Free", BezierHandlesAlignment::Free},
        {"Automatic", BezierHandlesAlignment::Automatic}};
    // Written by hand, not derived from the table: a new pair needs this raised too, and a count
    // above the number of pairs would let a loop over the names run past the end.
    static constexpr int count = 4;
};

template <>
struct EnumNames<SplineFollowerSpeedUnit> {
    static constexpr std::pair<const char*, SplineFollowerSpeedUnit> names[] = {{"ms", SplineFollowerSpeedUnit::ms},
                                                                                {"kph", SplineFollowerSpeedUnit::kph},
                                                                                {"mph", SplineFollowerSpeedUnit::mph},
                                                                                {"kn", SplineFollowerSpeedUnit::kn}};
    static constexpr int count = 4;
};

template <>
struct EnumNames<SplineFollowerBehaviour> {
    static constexpr std::pair<const char*, SplineFollowerBehaviour> names[] = {
        {"StopAtTheEnd", SplineFollowerBehaviour::StopAtTheEnd},
        {"Loop", SplineFollowerBehaviour::Loop},
        {"BackAndForward", SplineFollowerBehaviour::BackAndForward}};
    static constexpr int count = 3;
};

template <>
struct EnumNames<SplineFollowerStops> {
    static constexpr std::pair<const char*, SplineFollowerStops> names[] = {
        {"Disabled", SplineFollowerStops::Disabled},
        {"LastSpline", SplineFollowerStops::LastSpline},
        {"EachSpline", SplineFollowerStops::EachSpline}};
    static constexpr int count = 3;
};

template <>
struct EnumNames<LinkedFollowerBehaviour> {
    // LinkedSplineFollower keeps this choice in its _state, which it hands to rail::FollowMaster
    // at each placement.
    static constexpr std::pair<const char*, LinkedFollowerBehaviour> names[] = {
        {"Wrap", LinkedFollowerBehaviour::Wrap}, {"Overflow", LinkedFollowerBehaviour::Overflow}};
    static constexpr int count = 2;
};

}  // namespace engine
