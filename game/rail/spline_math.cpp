#include "game/rail/spline_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/vec4.hpp>

namespace rail {
namespace {

const glm::quat kNoRotation(1.0f, 0.0f, 0.0f, 0.0f);
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// The smallest parameter step that still moves t below 1 in single precision; without it a curve
// long enough to make the step vanish would be walked for ever.
constexpr float kSmallestStep = 1.0f / 8388608.0f;  // 2^-23

// Rotation, up and forward of a sample; the position is worked out separately.
struct SampleFrame {
    glm::quat rotation;
    glm::vec3 up;
    glm::vec3 forward;
};

// One curve set up for walking: positions relative to its first point (so that single precision
// keeps the curve's own scale wherever the piece lies), derivative terms already in world space,
// and its control rotations brought into one hemisphere. q and -q are the same rotation, but their
// component blend passes through zero, so a curve whose stored rotations merely differ in sign
// would otherwise turn the track inside out halfway along.
struct PreparedCurve {
    glm::vec3 origin{0.0f};
    glm::vec3 a{0.0f}, b{0.0f}, c{0.0f};  // p1 - p0, p2 - p0, p3 - p0
    // The world velocity 3u^2 (p1 - p0) + 6ut (p2 - p1) + 3t^2 (p3 - p2) as v0 + t (v1 + t v2).
    glm::vec3 v0{0.0f}, v1{0.0f}, v2{0.0f};
    glm::quat r0{kNoRotation}, r1{kNoRotation}, r2{kNoRotation}, r3{kNoRotation};
    // The control rotations' cubic blend in the same form: k0 + t (k1 + t (k2 + t k3)).
    glm::vec4 k0{0.0f}, k1{0.0f}, k2{0.0f}, k3{0.0f};
    bool constantRotation = true;
    bool noRotation = true;
    glm::vec3 n0{kUp}, n1{kUp};  // world normals of the curve's two nodes
    bool constantNormal = true;
    float estimate = 0.0f;

    glm::quat Tilt(float t) const {
        if (constantRotation) return r0;
        const glm::vec4 q = k0 + t * (k1 + t * (k2 + t * k3));
        return glm::quat(q.w, q.x, q.y, q.z);
    }

    SampleFrame FrameAt(float t) const {
        const glm::vec3 velocity = v0 + t * (v1 + t * v2);
        const glm::vec3 forward = NormalizedOrZero(velocity);
        // Only the normal's direction matters to the look rotation, so the blend is not scaled to
        // unit length; a blend too short to have a direction still reads as none.
        glm::vec3 normal = n0;
        if (!constantNormal) {
            normal = n0 + t * (n1 - n0);
            if (!(glm::dot(normal, normal) > 1e-10f)) normal = glm::vec3(0.0f);
        }
        const Look look = LookAlong(velocity, forward, normal);
        if (noRotation) return SampleFrame{look.rotation, look.up, forward};
        const glm::quat r = NormalizedOrIdentity(Tilt(t) * look.rotation);
        const glm::vec3 up(2.0f * (r.x * r.y - r.w * r.z), 1.0f - 2.0f * (r.x * r.x + r.z * r.z),
                           2.0f * (r.y * r.z + r.w * r.x));  // r x (0, 1, 0)
        return SampleFrame{r, up, forward};
    }
};

glm::quat SameHemisphere(const glm::quat& reference, const glm::quat& q) {
    return glm::dot(reference, q) < 0.0f ? -q : q;
}

PreparedCurve Prepare(const SplineShape& shape, int first) {
    PreparedCurve curve;
    const glm::vec3& p0 = shape.positions[first];
    const glm::vec3& p1 = shape.positions[first + 1];
    const glm::vec3& p2 = shape.positions[first + 2];
    const glm::vec3& p3 = shape.positions[first + 3];
    curve.origin = p0;
    curve.a = p1 - p0;
    curve.b = p2 - p0;
    curve.c = p3 - p0;
    const glm::vec3 d1 = shape.frame.TransformVector(p1 - p0);
    const glm::vec3 d2 = shape.frame.TransformVector(p2 - p1);
    const glm::vec3 d3 = shape.frame.TransformVector(p3 - p2);
    curve.v0 = 3.0f * d1;
    curve.v1 = 6.0f * (d2 - d1);
    curve.v2 = 3.0f * (d1 - 2.0f * d2 + d3);
    curve.estimate = glm::length(p0 - p3) + (glm::length(p0 - p1) + glm::length(p1 - p2) + glm::length(p2 - p3)) * 0.5f;

    curve.r0 = shape.ControlPointRotation(first);
    curve.r1 = SameHemisphere(curve.r0, shape.ControlPointRotation(first + 1));
    curve.r2 = SameHemisphere(curve.r1, shape.ControlPointRotation(first + 2));
    curve.r3 = SameHemisphere(curve.r2, shape.ControlPointRotation(first + 3));
    curve.constantRotation = curve.r1 == curve.r0 && curve.r2 == curve.r0 && curve.r3 == curve.r0;
    curve.noRotation = curve.constantRotation && curve.r0 == kNoRotation;
    const glm::vec4 q0(curve.r0.x, curve.r0.y, curve.r0.z, curve.r0.w);
    const glm::vec4 q1(curve.r1.x, curve.r1.y, curve.r1.z, curve.r1.w);
    const glm::vec4 q2(curve.r2.x, curve.r2.y, curve.r2.z, curve.r2.w);
    const glm::vec4 q3(curve.r3.x, curve.r3.y, curve.r3.z, curve.r3.w);
    curve.k0 = q0;
    curve.k1 = 3.0f * (q1 - q0);
    curve.k2 = 3.0f * (q0 - 2.0f * q1 + q2);
    curve.k3 = q3 - q0 + 3.0f * (q1 - q2);

    const int node = first / 3;
    curve.n0 = shape.frame.TransformDirection(shape.NodeNormal(node));
    curve.n1 = shape.frame.TransformDirection(shape.NodeNormal(node + 1));
    curve.constantNormal = curve.n0 == curve.n1;
    if (curve.constantNormal) curve.n0 = NormalizedOrZero(curve.n0);
    return curve;
}

OrientedPoint MakeSample(const glm::vec3& position, const SampleFrame& frame) {
    return OrientedPoint(position, frame.rotation, frame.up, frame.forward);
}

// The cubic about its first point, whose own weight drops out: 0 at t = 0 and exactly p3 - p0 at
// t = 1, so that the walk of each curve ends bit for bit where the next one starts.
inline glm::vec3 CubicAbout(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float t) {
    const float u = 1.0f - t;
    return (3.0f * u * u * t) * a + (3.0f * u * t * t) * b + (t * t * t) * c;
}

// A sample made by the walk, before its rotation: where it lies (relative to the curve's first
// point) and the parameter of the step it was made at.
struct Crossing {
    glm::vec3 position;
    float at;
};

// Walks one curve from t = 0 in steps of `step` (the last step past 1, evaluated at 1), the distance
// carried since the last sample running on from the curve before, and records a sample wherever
// the carried distance reaches the spacing: backed off from the step's point q toward the previous
// point by what is left over. Every further sample of the same step lies on the same chord, so
// they share its direction. Returns the distance carried at the end. The previous point starts at
// the curve's first point, where the walk of the curve before ended.
float WalkCurve(const PreparedCurve& curve, float step, float spacing, float carried,
                std::vector<Crossing>& crossings) {
    const float threshold = spacing > 0.0f && std::isfinite(spacing) ? spacing : std::numeric_limits<float>::infinity();
    const glm::vec3 a = curve.a, b = curve.b, c = curve.c;
    crossings.clear();
    glm::vec3 prev(0.0f), q(0.0f), back(0.0f);
    float t = 0.0f, at = 0.0f, chord = 0.0f;
    for (;;) {
        // From one sample to the next. Nothing in this loop calls out, so that its values stay in
        // registers; the step that closes a gap leaves it.
        bool closes = false;
        do {
            t += step;
            at = t < 1.0f ? t : 1.0f;
            q = CubicAbout(a, b, c, at);
            back = prev - q;
            chord = std::sqrt(glm::dot(back, back));
            carried += chord;
            prev = q;
            if (carried >= threshold) {
                closes = true;
                break;
            }
        } while (t <= 1.0f);
        if (!closes) return carried;
        const glm::vec3 direction = chord > 1e-5f ? back * (1.0f / chord) : glm::vec3(0.0f);
        do {
            carried -= spacing;
            crossings.push_back(Crossing{q + direction * carried, at});
        } while (carried >= threshold);
        if (!(t <= 1.0f)) return carried;
    }
}

// The samples of one curve's walk, each with the rotation of the step it was made at. Worked out
// only for those steps, and apart from the walk, so that the samples' long chains of square roots
// do not wait for one another.
void MakeSamples(const PreparedCurve& curve, std::span<const Crossing> crossings, std::vector<OrientedPoint>& samples,
                 glm::vec3& lastSample) {
    SampleFrame frame{};
    float frameAt = -1.0f;
    for (const Crossing& crossing : crossings) {
        if (crossing.at != frameAt) {
            frame = curve.FrameAt(crossing.at);
            frameAt = crossing.at;
        }
        samples.push_back(MakeSample(curve.origin + crossing.position, frame));
    }
    if (!crossings.empty()) lastSample = crossings.back().position;
}

// The last five gaps before the end and the short final gap share what is left: d past the last
// regular sample plus the five full gaps. With fewer samples fewer gaps share it. Sample j has
// already been moved when sample j + 1 is placed from it.
void EvenOutLastGaps(std::vector<OrientedPoint>& samples, float d, float spacing) {
    const int n = static_cast<int>(samples.size());
    int sharing = 5;
    for (int j = n - 7; j <= n - 3; ++j) {
        const int k = j + 1;
        if (k <= 0) {
            --sharing;
            continue;
        }
        const glm::vec3 from = samples[j].Position();
        const glm::vec3 direction = NormalizedOrZero(samples[k].Position() - from);
        samples[k].SetPosition(from + direction * ((d + sharing * spacing) / (sharing + 1)));
    }
}

// A chain parameter as a curve's first point and the offset from it, in local space.
struct LocalOffset {
    int firstPoint;
    glm::vec3 offset;
};

LocalOffset LocalOffsetAt(const SplineShape& shape, float t) {
    const CurveParameter at = LocateCurve(t, shape.ControlPointCount());
    const glm::vec3& p0 = shape.positions[at.firstPoint];
    const glm::vec3 point =
        Bezier::GetPoint(glm::vec3(0.0f), shape.positions[at.firstPoint + 1] - p0,
                         shape.positions[at.firstPoint + 2] - p0, shape.positions[at.firstPoint + 3] - p0, at.t);
    return LocalOffset{at.firstPoint, point};
}

}  // namespace

int SplineShape::CurveCount() const { return rail::CurveCount(ControlPointCount()); }

glm::quat SplineShape::ControlPointRotation(int i) const {
    return i >= 0 && i < static_cast<int>(rotations.size()) ? rotations[i] : kNoRotation;
}

glm::vec3 SplineShape::NodeNormal(int node) const {
    return node >= 0 && node < static_cast<int>(normals.size()) ? normals[node] : kUp;
}

DefaultChain MakeDefaultChain(float newCurveLength) {
    const float handle = newCurveLength / 3.0f;
    DefaultChain chain;
    chain.positions = {glm::vec3(0.0f, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, handle), glm::vec3(0.0f, 0.0f, 2.0f * handle),
                       glm::vec3(0.0f, 0.0f, 3.0f * handle)};
    chain.rotations.assign(4, kNoRotation);
    chain.modes.assign(2, BezierHandlesAlignment::Aligned);
    chain.normals.assign(2, kUp);
    chain.loop = false;
    return chain;
}

bool NormalsNeedRebuild(std::size_t normalCount, std::size_t modeCount) {
    return normalCount == 0 || normalCount != modeCount;
}

std::vector<glm::vec3> RebuildNormals(std::size_t modeCount) { return std::vector<glm::vec3>(modeCount, kUp); }

bool PoseChanged(const glm::vec3& lastPosition, const glm::quat& lastRotation, const glm::vec3& position,
                 const glm::quat& rotation) {
    const glm::vec3 moved = position - lastPosition;
    if (glm::dot(moved, moved) >= 1e-10f) return true;
    return std::abs(glm::dot(lastRotation, rotation)) <= 0.999999f;
}

int CurveCount(int controlPointCount) { return controlPointCount >= 4 ? (controlPointCount - 1) / 3 : 0; }

CurveParameter LocateCurve(float t, int controlPointCount) {
    const int curves = CurveCount(controlPointCount);
    if (curves == 0) return CurveParameter{};
    // The last curve is addressed by its own count rather than ControlPointCount - 4: the two
    // agree for every well-formed chain, and a miscounted array cannot then yield a curve that
    // starts off a node.
    if (t >= 1.0f) return CurveParameter{3 * (curves - 1), 1.0f};
    const float scaled = Bezier::Clamp01(t) * static_cast<float>(curves);
    const int curve = std::min(static_cast<int>(scaled), curves - 1);
    return CurveParameter{3 * curve, scaled - static_cast<float>(curve)};
}

int GetCurveStartingPointIndex(float t, int controlPointCount) { return LocateCurve(t, controlPointCount).firstPoint; }

int GetCurveStartingPointIndex(int orientedPointIndex, int sampleCount, int controlPointCount) {
    const float t =
        sampleCount > 1 ? static_cast<float>(orientedPointIndex) / static_cast<float>(sampleCount - 1) : 0.0f;
    return GetCurveStartingPointIndex(t, controlPointCount);
}

glm::vec3 GetPoint(const SplineShape& shape, float t) {
    if (shape.CurveCount() == 0) {
        return shape.positions.empty() ? shape.frame.position : shape.frame.TransformPoint(shape.positions[0]);
    }
    const CurveParameter at = LocateCurve(t, shape.ControlPointCount());
    const auto& p = shape.positions;
    const int i = at.firstPoint;
    return shape.frame.TransformPoint(Bezier::GetPoint(p[i], p[i + 1], p[i + 2], p[i + 3], at.t));
}

glm::vec3 GetVelocity(const SplineShape& shape, float t) {
    if (shape.CurveCount() == 0) return glm::vec3(0.0f);
    const CurveParameter at = LocateCurve(t, shape.ControlPointCount());
    const auto& p = shape.positions;
    const int i = at.firstPoint;
    return shape.frame.TransformVector(Bezier::GetFirstDerivative(p[i], p[i + 1], p[i + 2], p[i + 3], at.t));
}

glm::vec3 GetDirection(const SplineShape& shape, float t) { return NormalizedOrZero(GetVelocity(shape, t)); }

glm::quat GetRotation(const SplineShape& shape, float t) {
    if (shape.CurveCount() == 0) return shape.ControlPointRotation(0);
    const CurveParameter at = LocateCurve(t, shape.ControlPointCount());
    return NormalizedOrIdentity(Prepare(shape, at.firstPoint).Tilt(at.t));
}

// The curve's two node normals are blended by the chain parameter, not the curve's own: the
// normal is a whole-piece reading, and only the sampler works curve by curve.
glm::vec3 GetNormal(const SplineShape& shape, float t) {
    const CurveParameter at = LocateCurve(t, shape.ControlPointCount());
    const int node = at.firstPoint / 3;
    const float weight = t >= 1.0f ? 1.0f : (t > 0.0f ? t : 0.0f);  // NaN reads as 0
    const glm::vec3 blend = glm::mix(shape.NodeNormal(node), shape.NodeNormal(node + 1), weight);
    return shape.frame.TransformDirection(NormalizedOrZero(blend));
}

OrientedPoint GetOrientedPoint(const SplineShape& shape, float t) {
    const glm::vec3 position = GetPoint(shape, t);
    const glm::vec3 forward = GetDirection(shape, t);
    const glm::quat rotation = NormalizedOrIdentity(GetRotation(shape, t) * LookRotation(forward, GetNormal(shape, t)));
    return OrientedPoint(position, rotation, rotation * kUp, forward);
}

float CoarseLength(const SplineShape& shape) {
    if (shape.CurveCount() == 0) return 0.0f;
    // Chords are taken between curve-relative offsets, so that a piece far from the origin does
    // not lose its length to the rounding of its position.
    float length = 0.0f;
    for (float t = 0.0f; t < 1.0f; t += 0.1f) {
        const LocalOffset from = LocalOffsetAt(shape, t);
        const LocalOffset to = LocalOffsetAt(shape, t + 0.1f);
        const glm::vec3 chord =
            (shape.positions[to.firstPoint] - shape.positions[from.firstPoint]) + (to.offset - from.offset);
        length += glm::length(shape.frame.TransformVector(chord));
    }
    return length;
}

float RealLength(std::span<const OrientedPoint> samples) {
    double length = 0.0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        length += glm::length(samples[i].Position() - samples[i - 1].Position());
    }
    return static_cast<float>(length);
}

std::vector<OrientedPoint> SampleLocal(const SplineShape& shape, float spacing, float resolution) {
    std::vector<OrientedPoint> samples;
    const int curves = shape.CurveCount();
    if (curves == 0) return samples;

    // An unusable spacing never closes a gap, so only the two end nodes remain.
    const bool usableSpacing = spacing > 0.0f && std::isfinite(spacing);

    PreparedCurve curve = Prepare(shape, 0);
    if (usableSpacing) {
        float estimate = 0.0f;
        for (int first = 0; first + 3 < shape.ControlPointCount(); first += 3) {
            estimate += glm::length(shape.positions[first + 3] - shape.positions[first]);
        }
        const float expected = estimate / spacing + 8.0f;
        if (expected < 1e6f) samples.reserve(static_cast<std::size_t>(expected) * 5 / 4);
    }
    samples.push_back(MakeSample(curve.origin, curve.FrameAt(0.0f)));

    // The last sample is kept relative to the current curve's first point, and the distance carried
    // since it runs on from one curve to the next.
    glm::vec3 lastSample(0.0f);
    float carried = 0.0f;
    std::vector<Crossing> crossings;
    for (int k = 0; k < curves; ++k) {
        if (k > 0) {
            const glm::vec3 shift = curve.c;
            curve = Prepare(shape, 3 * k);
            lastSample -= shift;
        }
        float step = 1.0f / (curve.estimate * resolution);
        if (!(step > 0.0f)) {
            step = 1.0f;  // a resolution that is not positive: one chord per curve
        } else if (step < kSmallestStep) {
            step = kSmallestStep;
        }
        carried = WalkCurve(curve, step, spacing, carried, crossings);
        MakeSamples(curve, crossings, samples, lastSample);
    }

    const float d = glm::length(curve.c - lastSample);
    const OrientedPoint end = MakeSample(shape.positions[3 * curves], curve.FrameAt(1.0f));  // exactly the last node
    // The first sample is never replaced: the samples must begin on the first node, and a piece
    // needs two of them to be followed.
    if (d <= spacing * 0.1f && samples.size() >= 2) {
        samples.back() = end;
    } else {
        samples.push_back(end);
        if (usableSpacing) EvenOutLastGaps(samples, d, spacing);
    }
    return samples;
}

void CarryToWorld(std::span<OrientedPoint> samples, const PieceFrame& frame) {
    for (OrientedPoint& sample : samples) sample.SetPosition(frame.TransformPoint(sample.Position()));
}

std::vector<OrientedPoint> CalculateOrientedPoints(const SplineShape& shape, float spacing, float resolution) {
    std::vector<OrientedPoint> samples = SampleLocal(shape, spacing, resolution);
    CarryToWorld(samples, shape.frame);
    return samples;
}

float FollowerSpacing(float realLength) {
    if (!(realLength > 0.0f) || !std::isfinite(realLength)) return 1.0f;
    const float steps = std::floor(realLength);
    return steps >= 1.0f ? realLength / steps : realLength;
}

}  // namespace rail
