#pragma once
#include <string>

// The numeric format "0" of the cab's readouts: to the nearest whole number, halves away from
// zero, no decimals.
std::string FormatWhole(float value);

// "{0:00}:{1:00}" of whole minutes and seconds: whole seconds are the value truncated towards
// zero, so 75.9 gives "01:15" and 6000 gives "100:00". Negative values count as 0.
std::string FormatMinutesSeconds(float seconds);
