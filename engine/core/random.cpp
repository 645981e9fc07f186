/*
 * All draws come from one PCG32 generator, built on first use with seed 0 and restarted by
 * InitState. Results therefore depend on the seed and on the order of calls; a range takes one
 * draw, except an empty integer range, which takes none.
 */
#include "engine/core/random.h"

namespace engine {
namespace {

// PCG32 (XSH RR): small, fast and well distributed.
struct Pcg32 {
    std::uint64_t state = 0x853c49e6748fea9bULL;
    std::uint64_t increment = 0xda3e39cb94b95bdbULL;

    void Seed(std::uint64_t seed) {
        state = 0;
        // The increment must be odd for the state to run through its full period.
        increment = (0x14057b7ef767814fULL << 1u) | 1u;
        Next();
        state += seed;
        Next();
    }
    std::uint32_t Next() {
        std::uint64_t old = state;
        state = old * 6364136223846793005ULL + increment;
        auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        auto rot = static_cast<std::uint32_t>(old >> 59u);
        // With rot 0 the mask turns a shift by 32, which is undefined, into a shift by 0.
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }
};

Pcg32& generator() {
    static Pcg32 instance = [] {
        Pcg32 g;
        g.Seed(0);
        return g;
    }();
    return instance;
}

}  // namespace

void Random::InitState(std::uint64_t seed) { generator().Seed(seed); }

std::uint32_t Random::NextBits() { return generator().Next(); }

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first, as INT_MIN to INT_MAX overflows int. With span 6, bits 0x80000000 scale to 3.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Multiply-shift maps 32 random bits onto the span without the modulo bias of small spans.
    const std::uint64_t scaled = (static_cast<std::uint64_t>(NextBits()) * span) >> 32;
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(scaled));
}

float Random::value() { return static_cast<float>(NextBits() / 4294967295.0); }

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace engine
