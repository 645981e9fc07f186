/*
 * Checks the two cab text formatters against tables of edge values, one rounding to whole numbers
 * and the other cutting seconds down to a clock reading.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/cab/cab_format.h"

namespace {

TEST(CabFormat, WholeNumbersRoundHalvesAwayFromZero) {
    struct Case {
        float value;
        const char* shown;
    };
    const Case cases[] = {
        {19.0f, "19"},   {18.8f, "19"},    {18.5f, "19"},                 // halves go up, as the readout's format does
        {18.49f, "18"},  {0.0f, "0"},      {0.4f, "0"},    {-0.4f, "0"},  // no "-0"
        {-18.5f, "-19"}, {999.6f, "1000"}, {33.33f, "33"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatWhole(c.value), c.shown) << c.value;
}

TEST(CabFormat, MinutesAndSecondsTruncateAndPadToTwoDigits) {
    struct Case {
        float seconds;
        const char* shown;
    };
    // Fractions are dropped, not rounded: 75.9 becomes 75 seconds, or 01:15. Minutes do not roll
    // over into hours, so 6000 seconds give 100 minutes and the field widens to three digits.
    const Case cases[] = {
        {0.0f, "00:00"},
        {0.99f, "00:00"},
        {59.9f, "00:59"},
        {60.0f, "01:00"},
        {75.9f, "01:15"},
        {3599.9f, "59:59"},
        {3600.0f, "60:00"},
        {6000.0f, "100:00"},
        {-3.0f, "00:00"},  // a clock never reads negative
        {std::numeric_limits<float>::quiet_NaN(), "00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatMinutesSeconds(c.seconds), c.shown) << c.seconds;
}

}  // namespace
