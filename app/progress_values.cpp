/*
 * Turns typed text into integers and prints integer lists back in the same form. ParseArray splits
 * at commas and hands each piece to ParseInt, so both accept the same numbers, and one bad piece
 * rejects the whole list. Bad input gives an empty optional, not an exception.
 */
#include "app/progress_values.h"

#include <charconv>

namespace progress_values {

std::string FormatArray(const std::vector<int>& values) {
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i) text += (i ? ", " : "") + std::to_string(values[i]);
    return text + "]";
}

std::optional<int> ParseInt(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts a leading minus but no plus, so the plus is taken off by hand.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;  // "+-5" is no number
    }
    // Parsing stops at the first unusable character: "12x" leaves ptr before end and is refused. A
    // number too large for int sets ec.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// "1,0,0", "[1, 0, 0]" and "[]" are all arrays.
std::optional<std::vector<int>> ParseArray(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    std::vector<int> values;
    if (text.find_first_not_of(' ') == std::string_view::npos) return values;
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::optional<int> value = ParseInt(text.substr(0, comma));
        if (!value) return std::nullopt;
        values.push_back(*value);
        if (comma == std::string_view::npos) return values;
        // For "1," the rest is now empty, which ParseInt refuses, so a trailing comma is an error.
        text.remove_prefix(comma + 1);
    }
}

}  // namespace progress_values
