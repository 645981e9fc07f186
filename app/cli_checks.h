#pragma once
#include <string>

// Checks of command-line values, run on the text before CLI11 converts it, so that a value out of
// range is refused with what is allowed instead of being clamped, and NaN or infinity never
// becomes game time. Each returns the problem, empty when the text is fine.
namespace cli_checks {

std::string FrameTime(const std::string& text);   // seconds, above 0 and at most 1
std::string Seconds(const std::string& text);     // seconds, above 0 and at most a day
std::string Seed(const std::string& text);        // a whole number from 0 to 2^64-1
std::string FrameCount(const std::string& text);  // a whole number from 0 to 2^31-1

}  // namespace cli_checks
