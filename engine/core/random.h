#pragma once
#include <cstdint>

namespace engine {

// The one seeded source of random numbers, so that headless runs repeat exactly. The mapping to
// ranges is our own (not the standard library's distributions), so results are the same on every
// compiler.
class Random {
public:
    static void InitState(std::uint64_t seed);
    // An integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    static float value();  // [0, 1]
    static std::uint32_t NextBits();
};

}  // namespace engine
