#pragma once
// Small signal-making parts for the clip synthesis. Everything here is deterministic: the same
// seed and parameters give the same samples on every run, so no std::*_distribution (whose
// output differs between standard libraries).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::audio::dsp {

inline constexpr double kTwoPi = 6.283185307179586476925;

// xorshift64*: cheap, and its sequence is fixed by the seed alone.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 2685821657736338717ull;
    }
    float Uniform() {  // [-1, 1)
        return static_cast<float>(static_cast<double>(Next() >> 11) * (2.0 / 9007199254740992.0) - 1.0);
    }
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }  // [0, 1)

private:
    uint64_t state_;
};

// RBJ biquads, direct form I.
class Biquad {
public:
    static Biquad LowPass(double freq, double q, int sampleRate) { return Make(Kind::Low, freq, q, sampleRate); }
    static Biquad HighPass(double freq, double q, int sampleRate) { return Make(Kind::High, freq, q, sampleRate); }
    static Biquad BandPass(double freq, double q, int sampleRate) { return Make(Kind::Band, freq, q, sampleRate); }

    float Process(float x) {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return static_cast<float>(y);
    }

private:
    enum class Kind { Low, High, Band };
    static Biquad Make(Kind kind, double freq, double q, int sampleRate) {
        const double nyquistSafe = std::min(freq, 0.45 * sampleRate);
        const double w = kTwoPi * nyquistSafe / sampleRate;
        const double cw = std::cos(w);
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        Biquad f;
        switch (kind) {
            case Kind::Low:
                f.b0_ = (1.0 - cw) / 2.0;
                f.b1_ = 1.0 - cw;
                f.b2_ = (1.0 - cw) / 2.0;
                break;
            case Kind::High:
                f.b0_ = (1.0 + cw) / 2.0;
                f.b1_ = -(1.0 + cw);
                f.b2_ = (1.0 + cw) / 2.0;
                break;
            case Kind::Band:  // peak gain 1
                f.b0_ = alpha;
                f.b1_ = 0.0;
                f.b2_ = -alpha;
                break;
        }
        f.a1_ = -2.0 * cw;
        f.a2_ = 1.0 - alpha;
        f.b0_ /= a0;
        f.b1_ /= a0;
        f.b2_ /= a0;
        f.a1_ /= a0;
        f.a2_ /= a0;
        return f;
    }

    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A sine by rotating a unit vector: one complex multiply a sample instead of a call to sin, and
// steady enough in double over the few seconds a clip lasts.
class Sine {
public:
    Sine(double freq, int sampleRate, double phase = 0.0)
        : c_(std::cos(phase)),
          s_(std::sin(phase)),
          wc_(std::cos(kTwoPi * freq / sampleRate)),
          ws_(std::sin(kTwoPi * freq / sampleRate)) {}
    float Next() {
        const float out = static_cast<float>(s_);
        const double c = c_ * wc_ - s_ * ws_;
        s_ = c_ * ws_ + s_ * wc_;
        c_ = c;
        return out;
    }

private:
    double c_, s_, wc_, ws_;
};

inline std::size_t SampleCount(double seconds, int sampleRate) {
    return static_cast<std::size_t>(std::llround(std::max(0.0, seconds) * sampleRate));
}

// Adds a decaying sine (a struck partial) at `start`, with a short linear attack so that it does
// not begin with a step. Stops once it has fallen below hearing.
inline void AddPartial(std::vector<float>& out, std::size_t start, double freq, double amp, double tau, int sampleRate,
                       double attack = 0.001, double phase = 0.0) {
    if (freq <= 0.0 || freq >= 0.5 * sampleRate || tau <= 0.0) return;
    Sine osc(freq, sampleRate, phase);
    const double decay = std::exp(-1.0 / (tau * sampleRate));
    const std::size_t attackSamples = std::max<std::size_t>(1, SampleCount(attack, sampleRate));
    double level = amp;
    for (std::size_t i = start, k = 0; i < out.size(); ++i, ++k) {
        const double ramp = k < attackSamples ? static_cast<double>(k) / attackSamples : 1.0;
        out[i] += static_cast<float>(level * ramp) * osc.Next();
        level *= decay;
        if (level < 1e-5 * amp && k > attackSamples) break;
    }
}

// Adds a filtered noise burst with a linear attack and an exponential decay.
inline void AddNoiseBurst(std::vector<float>& out, std::size_t start, Biquad filter, double amp, double tau,
                          int sampleRate, Rng& rng, double attack = 0.0005) {
    const double decay = std::exp(-1.0 / (tau * sampleRate));
    const std::size_t attackSamples = std::max<std::size_t>(1, SampleCount(attack, sampleRate));
    double level = amp;
    for (std::size_t i = start, k = 0; i < out.size(); ++i, ++k) {
        const double ramp = k < attackSamples ? static_cast<double>(k) / attackSamples : 1.0;
        out[i] += static_cast<float>(level * ramp) * filter.Process(rng.Uniform());
        level *= decay;
        if (level < 1e-5 * amp && k > attackSamples) break;
    }
}

// Turns noise `raw` (loopLength plus a tail) into a loop of loopLength samples: the tail is faded
// into the head, so the last sample runs on into the first. The weights keep the power of
// uncorrelated noise level through the fade; they would swell a periodic tone, so tones are made to
// repeat exactly in the loop and added afterwards.
inline std::vector<float> CrossfadeLoop(const std::vector<float>& raw, std::size_t loopLength) {
    std::vector<float> loop(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(loopLength));
    const std::size_t fade = std::min(raw.size() - loopLength, loopLength);
    for (std::size_t i = 0; i < fade; ++i) {
        const double w = (static_cast<double>(i) + 0.5) / fade * (kTwoPi / 4.0);
        loop[i] = static_cast<float>(raw[i] * std::sin(w) + raw[loopLength + i] * std::cos(w));
    }
    return loop;
}

// Adds `event` into the loop at `offset`, wrapping its tail round to the start, as the event of the
// previous pass would still be sounding there.
inline void AddCircular(std::vector<float>& loop, const std::vector<float>& event, std::size_t offset,
                        float gain = 1.0f) {
    if (loop.empty()) return;
    for (std::size_t k = 0; k < event.size(); ++k) loop[(offset + k) % loop.size()] += gain * event[k];
}

inline void Normalise(std::vector<float>& samples, float peak) {
    float largest = 0.0f;
    for (float s : samples) largest = std::max(largest, std::abs(s));
    if (largest <= 0.0f) return;
    const float scale = peak / largest;
    for (float& s : samples) s *= scale;
}

// Rounds a frequency to the nearest one that repeats a whole number of times in `seconds`.
inline double LoopFrequency(double freq, double seconds) { return std::max(1.0, std::round(freq * seconds)) / seconds; }

}  // namespace engine::audio::dsp
