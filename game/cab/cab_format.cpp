#include "game/cab/cab_format.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

std::string FormatWhole(float value) {
    const double rounded = std::round(static_cast<double>(value));
    // A small negative value rounds to zero and is shown without its sign.
    if (rounded == 0.0) return "0";
    return fmt::format("{:.0f}", rounded);
}

std::string FormatMinutesSeconds(float seconds) {
    // Clamped before the conversion so that no stored value can overflow it (a year of play is
    // far inside the range).
    // NaN would pass through the clamp into an undefined conversion: it reads as no time.
    if (std::isnan(seconds)) seconds = 0.0f;
    const double whole = std::clamp(std::trunc(static_cast<double>(seconds)), 0.0, 9.0e15);
    const auto total = static_cast<long long>(whole);
    return fmt::format("{:02}:{:02}", total / 60, total % 60);
}
