/*
 * Computes the train's sounds from oscillators and filtered noise, with no recordings. Most loops
 * start as a noise bed from NoiseLoop, get tones that complete whole cycles in the loop, and have
 * their knocks mixed in with wrap-around; one-shots are layered into a silent buffer. MakeClip
 * finishes either kind with its name and peak level. A clip that uses noise has a generator with a
 * fixed seed, passed by reference to its helpers, so adding or reordering draws changes the sounds
 * that follow. SynthesiseTrainClips collects the clips and TrainClipLibrary hands them over.
 */
#include "app/desktop/train_clips.h"

#include <array>
#include <cmath>
#include <string>

#include "engine/audio/dsp.h"
#include "game/cab/clip_names.h"

namespace desktop {
namespace {

using engine::audio::Clip;
namespace dsp = engine::audio::dsp;

using dsp::AddCircular;
using dsp::AddNoiseBurst;
using dsp::AddPartial;
using dsp::Biquad;
using dsp::kTwoPi;
using dsp::Rng;
using dsp::SampleCount;
using dsp::Sine;

// Long enough for the noise filters to settle and for a fade that hides the seam.
constexpr double kWarmUpSeconds = 0.05;
constexpr double kLoopFadeSeconds = 0.04;

// Loops skip the end fade, as it would be heard as a dip on each pass.
Clip MakeClip(std::string_view name, int sampleRate, std::vector<float> samples, bool loopable, float peak) {
    if (!loopable) {
        // Whatever still rings at the end of a one-shot is faded rather than cut off.
        const std::size_t fade = std::min(samples.size(), SampleCount(0.02, sampleRate));
        // k counts back from the end: the last sample is multiplied by 0 and earlier ones by
        // steadily more. At 48000 Hz the fade covers 960 samples, or the whole clip if that is
        // shorter.
        for (std::size_t k = 0; k < fade; ++k)
            samples[samples.size() - 1 - k] *= static_cast<float>(k) / static_cast<float>(fade);
    }
    // Runs after the fade, so the level is set from the samples as they will be played. The mixing
    // gains in the clip builders therefore matter relative to one another, not as final loudness.
    dsp::Normalise(samples, peak);
    Clip clip;
    clip.name = std::string(name);
    clip.sampleRate = sampleRate;
    clip.samples = std::move(samples);
    clip.loopable = loopable;
    return clip;
}

// 0 before `start`, rising along half a cosine to 1 at start + length.
double RiseAt(double t, double start, double length) {
    // Callers also use this for the way down, by passing the time left: RiseAt(length - t, 0, 0.1)
    // falls to 0 over the last 0.1 s. The curve is flat at both ends, so it starts and stops
    // without a click.
    if (t <= start) return 0.0;
    // A length of zero makes a plain step and never reaches the division below.
    if (length <= 0.0 || t >= start + length) return 1.0;
    return 0.5 - 0.5 * std::cos((t - start) / length * (kTwoPi / 2.0));
}

// Filtered noise as a seamless loop: `sample(i)` gives raw sample i; the filters it uses run over
// a warm-up first, so the loop does not open with their transient.
template <class SampleFn>
std::vector<float> NoiseLoop(std::size_t loopLength, int sampleRate, SampleFn sample) {
    const std::size_t warmUp = SampleCount(kWarmUpSeconds, sampleRate);
    const std::size_t fade = SampleCount(kLoopFadeSeconds, sampleRate);
    // The results are thrown away; what counts is the state left in the filters. The index starts
    // again at 0 afterwards, so anything sample computes from i is lined up with the start of the
    // loop.
    for (std::size_t i = 0; i < warmUp; ++i) (void)sample(i);
    // The extra samples run on past the loop's end and give CrossfadeLoop material to blend across
    // the seam. A sample function that depends on i should therefore repeat with the loop's
    // length, or the two sides of the blend will not match.
    std::vector<float> raw(loopLength + fade);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = sample(i);
    return dsp::CrossfadeLoop(raw, loopLength);
}

// The engine's firing tone: a buzzy harmonic series on the firing rate with an uneven beat at half
// of it, plus combustion noise that pulses with the firing. Every component repeats exactly in
// the loop, so pitching the whole clip reads as the engine running faster.
Clip EngineDiesel(int sampleRate) {
    constexpr double seconds = 1.0;
    const std::size_t length = SampleCount(seconds, sampleRate);
    // Keep this an even number of cycles per loop. The lope below runs at half of it, 18 cycles in
    // one second; with 37 it would stop at 18.5 and jump at the seam.
    const double firing = dsp::LoopFrequency(36.0, seconds);
    Rng rng(0xD1E5E1ull);

    Biquad combustion = Biquad::BandPass(420.0, 0.9, sampleRate);
    Biquad rumble = Biquad::LowPass(90.0, 0.7, sampleRate);
    Biquad air = Biquad::BandPass(1800.0, 0.7, sampleRate);
    std::vector<float> out = NoiseLoop(length, sampleRate, [&](std::size_t i) {
        const double t = static_cast<double>(i) / sampleRate;
        // The sixth power narrows the cosine into short bursts: 1 at the moment of firing, but
        // only 0.5 to the sixth, about 0.016, a quarter of a cycle later.
        const double pulse = std::pow(0.5 + 0.5 * std::cos(kTwoPi * firing * t), 6.0);
        return combustion.Process(rng.Uniform()) * static_cast<float>(1.4 * pulse) +
               rumble.Process(rng.Uniform()) * 0.6f + air.Process(rng.Uniform()) * 0.05f;
    });

    std::vector<Sine> harmonics;
    std::vector<double> amps;
    for (int n = 1; n <= 18; ++n) {
        // Random starting phases keep the 18 harmonics from peaking together in one spike, which
        // would take up the clip's headroom when it is scaled.
        harmonics.emplace_back(firing * n, sampleRate, rng.Unit() * kTwoPi);
        // Harmonics 2 to 4 are lifted above the natural slope. The second gets 1.5 / 1.80 = 0.83
        // where the slope alone would give 0.55.
        const double emphasis = (n >= 2 && n <= 4) ? 1.5 : 1.0;
        amps.push_back(emphasis / std::pow(static_cast<double>(n), 0.85));
    }
    Sine lope(firing / 2.0, sampleRate);
    Sine swell(dsp::LoopFrequency(1.0, seconds), sampleRate);
    for (std::size_t i = 0; i < length; ++i) {
        double tone = 0.0;
        for (std::size_t h = 0; h < harmonics.size(); ++h) tone += amps[h] * harmonics[h].Next();
        // Together the two swings move the level between 0.82 * 0.95 = 0.78 and 1.18 * 1.05 =
        // 1.24.
        const double beat = (1.0 + 0.18 * lope.Next()) * (1.0 + 0.05 * swell.Next());
        out[i] += static_cast<float>(0.22 * tone * beat);
    }
    // The noise bed already holds samples when the tone is added, so both are scaled together here
    // and keep their balance.
    return MakeClip(clip_names::EngineDiesel, sampleRate, std::move(out), true, 0.5f);
}

// Traction motor whine over the transformer's hum and the cooling fans.
Clip EngineElectric(int sampleRate) {
    constexpr double seconds = 1.0;
    const std::size_t length = SampleCount(seconds, sampleRate);
    Rng rng(0xE1EC7ull);

    Biquad fan = Biquad::BandPass(700.0, 0.6, sampleRate);
    Biquad low = Biquad::LowPass(150.0, 0.7, sampleRate);
    Biquad hiss = Biquad::HighPass(3000.0, 0.7, sampleRate);
    std::vector<float> out = NoiseLoop(length, sampleRate, [&](std::size_t) {
        return fan.Process(rng.Uniform()) * 0.3f + low.Process(rng.Uniform()) * 0.35f +
               hiss.Process(rng.Uniform()) * 0.03f;
    });

    struct Tone {
        double freq;
        double amp;
    };
    // Order matters for the last entry: the mixing loop stops before it and gives it the flutter.
    // A new steady tone belongs further up.
    const std::array<Tone, 8> tones = {
        {{50, 0.25}, {100, 0.5}, {150, 0.15}, {300, 0.12}, {330, 0.55}, {660, 0.2}, {990, 0.12}, {1320, 0.1}}};
    std::vector<Sine> oscs;
    for (const Tone& tone : tones)
        oscs.emplace_back(dsp::LoopFrequency(tone.freq, seconds), sampleRate, rng.Unit() * kTwoPi);
    Sine flutter(dsp::LoopFrequency(4.0, seconds), sampleRate);
    for (std::size_t i = 0; i < length; ++i) {
        double sum = 0.0;
        for (std::size_t k = 0; k + 1 < tones.size(); ++k) sum += tones[k].amp * oscs[k].Next();
        // The flutter swings this tone between half and full amplitude four times a second, so a
        // whole number of swings fits the loop.
        sum += tones.back().amp * (0.75 + 0.25 * flutter.Next()) * oscs.back().Next();  // inverter
        out[i] += static_cast<float>(0.5 * sum);
    }
    return MakeClip(clip_names::EngineElectric, sampleRate, std::move(out), true, 0.45f);
}

// One wheel striking a rail joint: a ringing crack over a low thump.
std::vector<float> JointImpact(int sampleRate, Rng& rng, double ring, double amp) {
    std::vector<float> hit(SampleCount(0.25, sampleRate), 0.0f);
    AddNoiseBurst(hit, 0, Biquad::BandPass(ring, 4.0, sampleRate), 2.2 * amp, 0.02, sampleRate, rng);
    AddPartial(hit, 0, 85.0, amp, 0.045, sampleRate, 0.002);
    AddPartial(hit, 0, ring, 0.12 * amp, 0.03, sampleRate, 0.0005, rng.Unit() * kTwoPi);
    return hit;
}

// Rolling rumble with the two axles of each bogie crossing a joint: clickety ... clack.
Clip Wheels(int sampleRate) {
    constexpr double seconds = 2.0;
    const std::size_t length = SampleCount(seconds, sampleRate);
    Rng rng(0x3EE15ull);

    Biquad rumble = Biquad::LowPass(350.0, 0.7, sampleRate);
    Biquad ring = Biquad::BandPass(1100.0, 2.0, sampleRate);
    std::vector<float> out = NoiseLoop(length, sampleRate, [&](std::size_t) {
        return rumble.Process(rng.Uniform()) * 0.5f + ring.Process(rng.Uniform()) * 0.06f;
    });
    struct Strike {
        double at;
        double ring;
        double amp;
    };
    // The pairs are 1 s apart in a 2 s loop, so the gap over the seam equals the gap inside it.
    // Within a pair the second axle follows after 0.12 s and strikes more softly; the second pair
    // also rings lower.
    const std::array<Strike, 4> strikes = {
        {{0.25, 1800, 1.0}, {0.37, 1800, 0.85}, {1.25, 1650, 0.9}, {1.37, 1650, 0.8}}};
    for (const Strike& s : strikes)
        AddCircular(out, JointImpact(sampleRate, rng, s.ring, s.amp), SampleCount(s.at, sampleRate), 0.5f);
    return MakeClip(clip_names::Wheels, sampleRate, std::move(out), true, 0.4f);
}

// A brake block squeal: a wavering high tone and its octave over grinding noise.
Clip Brakes(int sampleRate) {
    constexpr double seconds = 2.0;
    const std::size_t length = SampleCount(seconds, sampleRate);
    Rng rng(0xB4A6Eull);

    Biquad grind = Biquad::BandPass(2600.0, 0.8, sampleRate);
    Biquad rumble = Biquad::LowPass(250.0, 0.7, sampleRate);
    std::vector<float> out = NoiseLoop(length, sampleRate, [&](std::size_t) {
        return grind.Process(rng.Uniform()) * 0.3f + rumble.Process(rng.Uniform()) * 0.25f;
    });

    // Rounded to the loop like the modulators below, because the phase is computed from t and has
    // to come round to the same point at the seam.
    const double squeal = dsp::LoopFrequency(3150.0, seconds);
    Sine vibrato(dsp::LoopFrequency(5.0, seconds), sampleRate);
    Sine waver(dsp::LoopFrequency(1.5, seconds), sampleRate);
    Sine throb(dsp::LoopFrequency(2.0, seconds), sampleRate);
    Sine second(dsp::LoopFrequency(4410.0, seconds), sampleRate);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // Swinging the phase by 7 radians at 5 Hz bends the pitch by up to 7 * 5 = 35 Hz either
        // way, about 3115 to 3185 Hz.
        const double phase = kTwoPi * squeal * t + 7.0 * vibrato.Next();
        const double s = std::sin(phase);
        // By the double-angle formula this is the sine of twice the phase, so the octave follows
        // the vibrato exactly without an oscillator of its own.
        const double octave = 2.0 * s * std::cos(phase);
        const double level = 0.75 + 0.25 * waver.Next();
        // The second tone has a steady pitch and is faded in and out by the throb, between 0 and
        // 0.25.
        const double tone = level * (s + 0.3 * octave) + 0.25 * (0.5 + 0.5 * throb.Next()) * second.Next();
        out[i] += static_cast<float>(0.6 * tone);
    }
    return MakeClip(clip_names::Brakes, sampleRate, std::move(out), true, 0.3f);
}

// A reed tone of a horn: a brassy harmonic series played by two slightly detuned reeds, scooping up
// to pitch as the air comes on. The fundamental is a rotating unit vector and the harmonics come
// from it by the Chebyshev recurrence, so a long tone costs no sin or cos a sample.
void AddReedTone(std::vector<float>& out, double start, double length, double freq, double amp, int sampleRate) {
    constexpr std::size_t kRetuneEvery = 32;  // the scoop changes the rotation this often
    const std::size_t first = SampleCount(start, sampleRate);
    const std::size_t count = SampleCount(length, sampleRate);
    // Harmonics stop at 45% of the sample rate, under the half at which they would alias; the 1.01
    // leaves room for the sharper reed. For 349.23 Hz, 48000 Hz would allow 61 and is capped at
    // 14, while 8000 Hz allows 10.
    const int harmonicCount = std::max(1, std::min(14, static_cast<int>(0.45 * sampleRate / (freq * 1.01))));
    // Indexed by harmonic number, so slot 0 is unused and the 14 harmonics need 15 slots. Raising
    // the cap above means enlarging this too.
    std::array<double, 15> weights{};
    for (int n = 1; n <= harmonicCount; ++n)
        weights[static_cast<std::size_t>(n)] = (n % 2 ? 1.0 : 0.6) / std::pow(static_cast<double>(n), 1.1);
    // The second reed is 0.35% sharp and quieter, so the two beat slowly: about 1.2 times a second
    // at 349 Hz.
    for (const double detune : {1.0, 1.0035}) {
        const double level = amp * (detune == 1.0 ? 1.0 : 0.6);
        // (c, s) is the fundamental's cosine and sine, and (wc, ws) the turn per sample. The turn
        // is a placeholder until the retune block, which runs at k = 0, sets it.
        double c = 1.0, s = 0.0, wc = 1.0, ws = 0.0;
        for (std::size_t k = 0; k < count && first + k < out.size(); ++k) {
            const double t = static_cast<double>(k) / sampleRate;
            if (k % kRetuneEvery == 0) {
                // The pitch starts 3% flat and closes in with a time constant of 0.03 s, so after
                // 30 ms it is still about 1.1% low.
                const double scoop = 1.0 - 0.03 * std::exp(-t / 0.03);
                const double step = kTwoPi * freq * detune * scoop / sampleRate;
                wc = std::cos(step);
                ws = std::sin(step);
                // Repeated rotation lets rounding errors change the vector's length bit by bit;
                // scaling it back to 1 here keeps the volume from drifting.
                const double norm = 1.0 / std::sqrt(c * c + s * s);
                c *= norm;
                s *= norm;
            }
            const double envelope = RiseAt(t, 0.0, 0.04) * RiseAt(length - t, 0.0, 0.1);
            const double c2 = 2.0 * c;
            // Starts the recurrence from sin(0) = 0 and the fundamental's sine. Each step gives
            // the next harmonic as 2c times the current one minus the one before.
            double previous = 0.0, current = s, sum = 0.0;
            for (int n = 1; n <= harmonicCount; ++n) {
                sum += weights[static_cast<std::size_t>(n)] * current;
                const double next = c2 * current - previous;
                previous = current;
                current = next;
            }
            out[first + k] += static_cast<float>(level * envelope * sum);
            // The old c is needed for both halves of the rotation, so the new cosine waits in a
            // temporary until s has been updated.
            const double rotated = c * wc - s * ws;
            s = c * ws + s * wc;
            c = rotated;
        }
    }
}

// Two notes, high then low. The second begins at 0.72 s while the first is still dying away until
// 0.78, so no gap opens between them. It ends at 1.58 s, just before MakeClip's 20 ms fade begins.
Clip Horn(int sampleRate) {
    std::vector<float> out(SampleCount(1.6, sampleRate), 0.0f);
    AddReedTone(out, 0.0, 0.78, 349.23, 1.0, sampleRate);
    AddReedTone(out, 0.72, 0.86, 277.18, 1.0, sampleRate);
    return MakeClip(clip_names::Horn, sampleRate, std::move(out), false, 0.7f);
}

// Both notes sound together here, a chord about a fourth wide, with the upper one quieter.
Clip HornSecond(int sampleRate) {
    std::vector<float> out(SampleCount(1.3, sampleRate), 0.0f);
    AddReedTone(out, 0.0, 1.25, 311.13, 1.0, sampleRate);
    AddReedTone(out, 0.0, 1.25, 415.30, 0.8, sampleRate);
    return MakeClip(clip_names::HornSecond, sampleRate, std::move(out), false, 0.65f);
}

// A bell struck once a second. The stroke rings longer than the loop; its tail is wrapped round
// so each stroke sounds over the dying previous ones, as a bell rung steadily does.
Clip Bell(int sampleRate) {
    constexpr double seconds = 1.0;
    // The ratios below multiply this pitch, so 0.5 sounds at 370 Hz and 5.433 at about 4020 Hz.
    // They need not fit the loop in whole cycles, because the wrapped tail carries each partial
    // across the seam.
    const double strike = 740.0;
    Rng rng(0xBE11ull);
    struct Partial {
        double ratio;
        double amp;
        double tau;
    };
    const std::array<Partial, 10> partials = {{{0.5, 0.35, 1.6},
                                               {1.0, 1.0, 1.1},
                                               {1.183, 0.55, 0.8},
                                               {1.506, 0.4, 0.6},
                                               {2.0, 0.5, 0.5},
                                               {2.514, 0.28, 0.35},
                                               {2.662, 0.2, 0.3},
                                               {3.011, 0.18, 0.25},
                                               {4.166, 0.1, 0.15},
                                               {5.433, 0.06, 0.1}}};
    std::vector<float> stroke(SampleCount(3.2, sampleRate), 0.0f);
    for (const Partial& p : partials)
        AddPartial(stroke, 0, strike * p.ratio, p.amp, p.tau, sampleRate, 0.0015, rng.Unit() * kTwoPi);
    AddNoiseBurst(stroke, 0, Biquad::HighPass(2500.0, 0.7, sampleRate), 0.8, 0.003, sampleRate, rng);

    std::vector<float> out(SampleCount(seconds, sampleRate), 0.0f);
    // A 3.2 s stroke laid into a 1 s loop passes round more than three times, so up to four
    // strokes overlap at any moment. A shorter stroke buffer would cut the ring off sooner.
    AddCircular(out, stroke, 0);
    return MakeClip(clip_names::Bell, sampleRate, std::move(out), true, 0.5f);
}

// Metal on metal: the coupler's knuckle closes, then the buffer answers a little higher.
void AddClank(std::vector<float>& out, std::size_t at, double amp, double detune, int sampleRate, Rng& rng) {
    struct Partial {
        double freq;
        double amp;
        double tau;
    };
    const std::array<Partial, 6> partials = {{{340, 1.0, 0.22},
                                              {905, 0.7, 0.12},
                                              {1570, 0.55, 0.08},
                                              {2480, 0.4, 0.06},
                                              {3720, 0.25, 0.04},
                                              {5210, 0.15, 0.03}}};
    for (const Partial& p : partials)
        AddPartial(out, at, p.freq * detune, amp * p.amp, p.tau, sampleRate, 0.0003, rng.Unit() * kTwoPi);
    AddNoiseBurst(out, at, Biquad::HighPass(1500.0, 0.7, sampleRate), amp * 1.5, 0.004, sampleRate, rng);
    AddPartial(out, at, 55.0, amp * 0.8, 0.06, sampleRate, 0.002);
}

Clip CouplingClank(int sampleRate) {
    Rng rng(0xC1A4Cull);
    std::vector<float> out(SampleCount(1.0, sampleRate), 0.0f);
    // The second blow follows 85 ms after the first at 55% strength and 4% higher, which moves the
    // lowest partial from 340 to about 354 Hz.
    AddClank(out, SampleCount(0.002, sampleRate), 1.0, 1.0, sampleRate, rng);
    AddClank(out, SampleCount(0.087, sampleRate), 0.55, 1.04, sampleRate, rng);
    return MakeClip(clip_names::CouplingClank, sampleRate, std::move(out), false, 0.75f);
}

// Air through the door engine's valve: a bright hiss and the softer sound of the leaf sliding.
void AddPneumaticHiss(std::vector<float>& out, double start, double end, double tau, double amp, int sampleRate,
                      Rng& rng) {
    Biquad high = Biquad::HighPass(1200.0, 0.7, sampleRate);
    Biquad band = Biquad::BandPass(3500.0, 0.6, sampleRate);
    Biquad slide = Biquad::LowPass(190.0, 0.7, sampleRate);
    const std::size_t first = SampleCount(start, sampleRate);
    // Clipped to the buffer, so an end time past the clip shortens the sound instead of writing
    // beyond it. The envelope still works from the full length.
    const std::size_t last = std::min(out.size(), SampleCount(end, sampleRate));
    const double length = end - start;
    for (std::size_t i = first; i < last; ++i) {
        const double t = static_cast<double>(i - first) / sampleRate;
        // Three shapes multiplied: a 15 ms attack, a 60 ms release, and a burst that settles to
        // 35%. Once tau has passed, the last factor is 0.35 + 0.65 * 0.37, about 0.59.
        const double envelope =
            RiseAt(t, 0.0, 0.015) * RiseAt(length - t, 0.0, 0.06) * (0.35 + 0.65 * std::exp(-t / tau));
        // Hiss passes through two filters in a row, while the leaf has its own noise and filter,
        // so the two layers do not move in step.
        const float hiss = band.Process(high.Process(rng.Uniform()));
        const float leaf = slide.Process(rng.Uniform());
        out[i] += static_cast<float>(amp * envelope) * (hiss * 1.6f + leaf * 0.5f);
    }
}

// The leaf reaching its stop: a low thump with a short rattle.
void AddThump(std::vector<float>& out, double at, double amp, int sampleRate, Rng& rng) {
    const std::size_t start = SampleCount(at, sampleRate);
    AddPartial(out, start, 62.0, amp, 0.08, sampleRate, 0.002);
    AddPartial(out, start, 240.0, 0.3 * amp, 0.04, sampleRate, 0.001, rng.Unit() * kTwoPi);
    AddNoiseBurst(out, start, Biquad::LowPass(600.0, 0.7, sampleRate), 1.2 * amp, 0.015, sampleRate, rng);
}

Clip DoorOpen(int sampleRate) {
    Rng rng(0xD0035ull);
    std::vector<float> out(SampleCount(1.5, sampleRate), 0.0f);
    // The air runs on to 1.08 s, so the leaf's thump at 1.0 falls inside its release instead of
    // after a silence.
    AddPneumaticHiss(out, 0.0, 1.08, 0.35, 0.6, sampleRate, rng);
    AddThump(out, 1.0, 0.8, sampleRate, rng);
    return MakeClip(clip_names::DoorOpen, sampleRate, std::move(out), false, 0.55f);
}

Clip DoorClose(int sampleRate) {
    Rng rng(0xD0C105ull);
    std::vector<float> out(SampleCount(1.3, sampleRate), 0.0f);
    // When closing, the air stops at 0.78 s, just ahead of the leaf landing at 0.8; the weaker
    // thump 60 ms later is its bounce.
    AddPneumaticHiss(out, 0.0, 0.78, 0.3, 0.65, sampleRate, rng);
    AddThump(out, 0.8, 1.2, sampleRate, rng);
    AddThump(out, 0.86, 0.35, sampleRate, rng);
    AddPneumaticHiss(out, 0.85, 1.25, 0.12, 0.2, sampleRate, rng);  // the cylinder venting
    return MakeClip(clip_names::DoorClose, sampleRate, std::move(out), false, 0.6f);
}

Clip DoorWarning(int sampleRate) {
    std::vector<float> out(SampleCount(1.6, sampleRate), 0.0f);
    const double length = 0.22;
    // Three beeps of 0.22 s, 0.4 s apart. The last ends at 1.02 s and the rest of the 1.6 s buffer
    // stays silent, which leaves a pause if the clip is played repeatedly.
    for (const double start : {0.0, 0.4, 0.8}) {
        // Made anew for each beep so that all three start in the same phase. The overtones are 3
        // and 5 times 1175 Hz, and the fading odd series gives a hollow, electronic tone.
        Sine fundamental(1175.0, sampleRate), third(3525.0, sampleRate), fifth(5875.0, sampleRate);
        const std::size_t first = SampleCount(start, sampleRate);
        const std::size_t count = SampleCount(length, sampleRate);
        for (std::size_t k = 0; k < count && first + k < out.size(); ++k) {
            const double t = static_cast<double>(k) / sampleRate;
            const double envelope = RiseAt(t, 0.0, 0.008) * RiseAt(length - t, 0.0, 0.008);
            out[first + k] +=
                static_cast<float>(envelope) * (fundamental.Next() + 0.25f * third.Next() + 0.1f * fifth.Next());
        }
    }
    return MakeClip(clip_names::DoorWarning, sampleRate, std::move(out), false, 0.45f);
}

// A cab door's latch: a bright click with a short metallic ring.
void AddLatch(std::vector<float>& out, double at, double amp, int sampleRate, Rng& rng) {
    const std::size_t start = SampleCount(at, sampleRate);
    AddNoiseBurst(out, start, Biquad::BandPass(3500.0, 3.0, sampleRate), 2.0 * amp, 0.004, sampleRate, rng);
    AddPartial(out, start, 1900.0, 0.3 * amp, 0.015, sampleRate, 0.0003, rng.Unit() * kTwoPi);
}

Clip CabDoorOpen(int sampleRate) {
    Rng rng(0xCAB0ull);
    std::vector<float> out(SampleCount(0.6, sampleRate), 0.0f);
    AddLatch(out, 0.01, 0.7, sampleRate, rng);
    // The latch is heard at 0.01 s and the dull knock only at 0.35 s, once the door has swung
    // open.
    const std::size_t swing = SampleCount(0.35, sampleRate);
    AddPartial(out, swing, 95.0, 0.45, 0.05, sampleRate, 0.003);
    AddNoiseBurst(out, swing, Biquad::LowPass(400.0, 0.7, sampleRate), 0.5, 0.02, sampleRate, rng);
    return MakeClip(clip_names::CabDoorOpen, sampleRate, std::move(out), false, 0.5f);
}

Clip CabDoorClose(int sampleRate) {
    Rng rng(0xCABCull);
    std::vector<float> out(SampleCount(0.5, sampleRate), 0.0f);
    // The order is reversed from opening: the door's thud comes first and the latch catches 35 ms
    // later.
    const std::size_t shut = SampleCount(0.01, sampleRate);
    AddPartial(out, shut, 80.0, 1.0, 0.07, sampleRate, 0.002);
    AddNoiseBurst(out, shut, Biquad::LowPass(500.0, 0.7, sampleRate), 1.0, 0.025, sampleRate, rng);
    AddLatch(out, 0.045, 0.6, sampleRate, rng);
    return MakeClip(clip_names::CabDoorClose, sampleRate, std::move(out), false, 0.55f);
}

// Wheel-on-rail noise at the middle of a speed band. Faster means brighter, louder rumble, joints
// passing more often but struck more softly (faster lines are welded), and wind from 120 km/h up.
// A loop holds a whole number of joint passes, so the rhythm does not stumble at the seam.
Clip RollingBand(int band, int sampleRate) {
    constexpr std::array<double, clip_names::RollingBandCount> bandSpeedsKph = {20,  50,  70,  90,  110,
                                                                                130, 150, 170, 190, 240};
    constexpr double jointSpacingMetres = 18.0;
    constexpr double axleSpacingMetres = 2.5;
    // There is no range check: band must lie between 0 and RollingBandCount - 1, as it does in the
    // loop of SynthesiseTrainClips.
    const double kph = bandSpeedsKph[static_cast<std::size_t>(band)];
    const double mps = kph / 3.6;
    const double jointPeriod = jointSpacingMetres / mps;
    // Takes as many joint passes as are needed to fill 1.6 s, and at least one. At 20 km/h a pass
    // lasts 3.24 s, so one is enough; at 240 km/h it lasts 0.27 s and six make 1.62 s.
    const double seconds = jointPeriod * std::max(1.0, std::ceil(1.6 / jointPeriod));
    const std::size_t length = SampleCount(seconds, sampleRate);
    // Each band gets its own seed, so two neighbouring bands heard together do not share the same
    // noise.
    Rng rng(0x5EED0000ull + 7919ull * static_cast<uint64_t>(band));

    // The cutoff climbs with speed, from 430 Hz at 20 km/h to 3510 Hz at 240, and this is what
    // makes faster bands brighter.
    Biquad rumble = Biquad::LowPass(150.0 + 14.0 * kph, 0.7, sampleRate);
    Biquad roar = Biquad::BandPass(700.0 + 6.0 * kph, 0.9, sampleRate);
    Biquad wind = Biquad::HighPass(2500.0, 0.7, sampleRate);
    const float rumbleLevel = static_cast<float>(0.5 + kph / 200.0);
    const float roarLevel = static_cast<float>(0.2 * kph / 100.0);
    // Grows with the square of the speed, from about 0.07 at 130 km/h to 0.25 at 240.
    const float windLevel = kph > 120.0 ? static_cast<float>(0.25 * (kph / 240.0) * (kph / 240.0)) : 0.0f;
    std::vector<float> out = NoiseLoop(length, sampleRate, [&](std::size_t) {
        return rumble.Process(rng.Uniform()) * rumbleLevel + roar.Process(rng.Uniform()) * roarLevel +
               wind.Process(rng.Uniform()) * windLevel;
    });

    // Fitted to the length after rounding to whole samples, not to seconds; the small difference
    // could otherwise leave the hum out of step at the seam.
    Sine hum(dsp::LoopFrequency(30.0 + 0.9 * kph, static_cast<double>(length) / sampleRate), sampleRate);
    for (float& s : out) s += 0.12f * hum.Next();

    // Falls from 1.0 in the first band to 0.325 in the tenth. More than 13 bands would turn it
    // negative.
    const double strike = 1.0 - 0.075 * band;
    const double ring = 1600.0 + 40.0 * band;
    // Recovers the whole number chosen above; rounding matters because the division may come out
    // just under it and a plain cast would lose a pass.
    const std::size_t passes = static_cast<std::size_t>(std::llround(seconds / jointPeriod));
    for (std::size_t pass = 0; pass < passes; ++pass) {
        const double at = 0.1 + pass * jointPeriod;
        // Hits near the end run past the loop and are wrapped to its start. At 240 km/h the last
        // one begins at about 1.49 s and lasts 0.25 s in a loop of 1.62.
        AddCircular(out, JointImpact(sampleRate, rng, ring, strike), SampleCount(at, sampleRate), 0.6f);
        // The second axle follows after 2.5 m of travel, 0.45 s at 20 km/h and under 0.04 s at
        // 240, a little lower and softer so the pair does not sound like one hit repeated.
        AddCircular(out, JointImpact(sampleRate, rng, ring * 0.96, 0.85 * strike),
                    SampleCount(at + axleSpacingMetres / mps, sampleRate), 0.6f);
    }
    return MakeClip(clip_names::RollingBands[static_cast<std::size_t>(band)], sampleRate, std::move(out), true,
                    static_cast<float>(0.3 + 0.035 * band));
}

}  // namespace

// All the work happens here and at once, with each clip rendered in full at the given sample rate.
// A new clip has to be added to this list, or it will not reach the library.
std::vector<Clip> SynthesiseTrainClips(int sampleRate) {
    std::vector<Clip> clips;
    clips.reserve(clip_names::All.size());
    clips.push_back(EngineDiesel(sampleRate));
    clips.push_back(EngineElectric(sampleRate));
    clips.push_back(Wheels(sampleRate));
    clips.push_back(Brakes(sampleRate));
    clips.push_back(Horn(sampleRate));
    clips.push_back(HornSecond(sampleRate));
    clips.push_back(Bell(sampleRate));
    clips.push_back(CouplingClank(sampleRate));
    clips.push_back(DoorOpen(sampleRate));
    clips.push_back(DoorClose(sampleRate));
    clips.push_back(DoorWarning(sampleRate));
    clips.push_back(CabDoorOpen(sampleRate));
    clips.push_back(CabDoorClose(sampleRate));
    for (int band = 0; band < clip_names::RollingBandCount; ++band) clips.push_back(RollingBand(band, sampleRate));
    return clips;
}

engine::audio::ClipLibrary TrainClipLibrary(int sampleRate) {
    engine::audio::ClipLibrary library;
    // The temporary vector lives until the loop ends, so its clips can be moved out and their
    // sample buffers need not be copied here.
    for (Clip& clip : SynthesiseTrainClips(sampleRate)) library.Add(std::move(clip));
    return library;
}

}  // namespace desktop
