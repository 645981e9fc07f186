#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The values `railduty progress set` takes: a 32-bit integer ("12", " +3 ") or an array of them
// ("1,0,0", "[1, 0, 0]", "[]"). Anything else, a number out of range included, is nothing.
namespace progress_values {

std::optional<int> ParseInt(std::string_view text);
std::optional<std::vector<int>> ParseArray(std::string_view text);
std::string FormatArray(const std::vector<int>& values);  // "[1, 0, 0]", read back by ParseArray

}  // namespace progress_values
