#include "app/progress_limits.h"

#include <algorithm>
#include <string_view>

namespace progress_limits {
namespace {

namespace keys = progress::keys;

struct Range {
    int lowest;
    int highest;  // inclusive
};

constexpr int kUnbounded = 2147483647;

// Counters only grow or are spent down to 0; choices index what exists.
Range RangeOf(std::string_view name) {
    if (name == keys::GameMode.name || name == keys::Zone.name) return {0, 2};
    if (name == keys::CustomLocomotive.name) return {0, keys::TrainData.length - 1};
    if (name == keys::CustomCoach.name) return {0, keys::CoachData.length - 1};
    return {0, kUnbounded};  // cash, gems, level, train, customindex
}

std::string Describe(const Range& range) {
    if (range.highest == kUnbounded) return "0 or more";
    return "from " + std::to_string(range.lowest) + " to " + std::to_string(range.highest);
}

}  // namespace

std::string CheckInt(const progress::PrefKey& key, int value) {
    const Range range = RangeOf(key.name);
    if (value >= range.lowest && value <= range.highest) return {};
    return "\"" + std::string(key.name) + "\" is " + Describe(range) + " in the game";
}

std::string CheckArray(const progress::SaveKey& key, const std::vector<int>& values) {
    const std::string name(key.name);
    if (key.name == keys::RouteSequence.name) {
        // The trips of a custom route, by their index: at least one.
        if (values.empty() || std::any_of(values.begin(), values.end(), [](int v) { return v < 0; }))
            return "\"" + name + "\" is a list of one or more trip numbers, each 0 or more, in the game";
        return {};
    }
    // Unlock arrays: one flag per locomotive, coach set or level, 1 open and 0 locked.
    const bool flags = std::all_of(values.begin(), values.end(), [](int v) { return v == 0 || v == 1; });
    if (static_cast<int>(values.size()) == key.length && flags) return {};
    return "\"" + name + "\" is a list of " + std::to_string(key.length) +
           " flags, each 0 (locked) or 1 (open), in the game";
}

}  // namespace progress_limits
