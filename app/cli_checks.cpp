/*
 * Validates the text of command-line numbers, returning an empty string or a sentence with the
 * refused text and the accepted range. Parsing goes through std::from_chars, which ignores the
 * locale and takes no leading space or plus sign.
 */
#include "app/cli_checks.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace cli_checks {
namespace {

// The whole text is a number; nothing before or after it.
bool ParseDouble(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// An out-of-range number fails instead of wrapping. An unsigned T accepts no minus sign, so "-1"
// is refused here as a seed, while for int it parses.
template <typename T>
bool ParseWhole(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

std::string SecondsWithin(const std::string& text, double most, const std::string& allowed) {
    double value = 0;
    // from_chars also reads "nan" and "inf" as numbers. The test is written !(value > 0.0) because
    // NaN fails every comparison, so value <= 0.0 would let it through.
    if (!ParseDouble(text, value) || !std::isfinite(value) || !(value > 0.0) || value > most)
        return "\"" + text + "\" is not allowed: " + allowed;
    return {};
}

}  // namespace

std::string FrameTime(const std::string& text) {
    return SecondsWithin(text, 1.0, "a frame time is a number of seconds above 0 and at most 1");
}

std::string Seconds(const std::string& text) {
    return SecondsWithin(text, 86400.0, "a number of seconds above 0 and at most 86400");
}

std::string Seed(const std::string& text) {
    std::uint64_t value = 0;
    if (!ParseWhole(text, value))
        return "\"" + text + "\" is not allowed: a seed is a whole number from 0 to " +
               std::to_string(std::numeric_limits<std::uint64_t>::max());
    return {};
}

std::string FrameCount(const std::string& text) {
    int value = 0;
    // "-1" is a valid int, hence the separate test for negatives.
    if (!ParseWhole(text, value) || value < 0)
        return "\"" + text + "\" is not allowed: a number of frames is a whole number from 0 to " +
               std::to_string(std::numeric_limits<int>::max());
    return {};
}

}  // namespace cli_checks
