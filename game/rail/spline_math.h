#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "game/rail/Bezier.h"
#include "game/rail/OrientedPoint.h"
#include "game/rail/rotation_math.h"

// How the editor keeps a node's two handles in line; stored per node, read only by editing.
enum class BezierHandlesAlignment { Aligned = 0, Mirrored = 1, Free = 2, Automatic = 3 };

// The geometry of a track piece without its scene object: evaluation of its chain of cubic curves,
// its two lengths and its evenly spaced samples. The `Spline` behaviour hands in its stored arrays
// and its object's world placement and keeps the caches; nothing here touches the scene.
namespace rail {

// A piece object's placement in the world. Points take the whole affine map, velocities its linear
// part (so scale applies and translation does not), normals and directions the world rotation
// only, as object transforms treat them.
struct PieceFrame {
    glm::mat3 linear{1.0f};
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

    static PieceFrame FromMatrix(const glm::mat4& localToWorld, const glm::quat& worldRotation) {
        return PieceFrame{glm::mat3(localToWorld), glm::vec3(localToWorld[3]), worldRotation};
    }
    glm::vec3 TransformPoint(const glm::vec3& local) const { return linear * local + position; }
    glm::vec3 TransformVector(const glm::vec3& local) const { return linear * local; }
    glm::vec3 TransformDirection(const glm::vec3& local) const { return rotation * local; }
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const { return glm::inverse(linear) * (world - position); }
    glm::vec3 Forward() const { return rotation * glm::vec3(0.0f, 0.0f, 1.0f); }
};

// A read-only view of a piece's stored arrays. Curve k uses control points 3k to 3k + 3; node j
// (control point 3j) owns normal j. Entries missing from the rotation or normal arrays read as no
// rotation and as straight up, so short arrays from content cannot index out of bounds.
struct SplineShape {
    std::span<const glm::vec3> positions;  // _controlPointsPositions, local space
    std::span<const glm::quat> rotations;  // _controlPointsRotations
    std::span<const glm::vec3> normals;    // _controlPointsNormals, one per node
    PieceFrame frame;

    int ControlPointCount() const { return static_cast<int>(positions.size()); }
    int CurveCount() const;
    glm::quat ControlPointRotation(int i) const;
    glm::vec3 NodeNormal(int node) const;
    glm::vec3 ControlPointNormal(int i) const { return NodeNormal((i + 1) / 3); }
};

// What a piece without control points is given: one straight curve of newCurveLength along +Z.
struct DefaultChain {
    std::vector<glm::vec3> positions;
    std::vector<glm::quat> rotations;
    std::vector<BezierHandlesAlignment> modes;
    std::vector<glm::vec3> normals;
    bool loop = false;
};
DefaultChain MakeDefaultChain(float newCurveLength = 15.0f);

// The normal array is rebuilt (one up vector per node) when it is not exactly one per node.
bool NormalsNeedRebuild(std::size_t normalCount, std::size_t modeCount);
std::vector<glm::vec3> RebuildNormals(std::size_t modeCount);

// The piece moved: squared distance 1e-10 or more, or rotations whose |dot| is 0.999999 or less.
bool PoseChanged(const glm::vec3& lastPosition, const glm::quat& lastRotation, const glm::vec3& position,
                 const glm::quat& rotation);

int CurveCount(int controlPointCount);
int GetCurveStartingPointIndex(float t, int controlPointCount);
// The same for a sample index, at t = index / (sampleCount - 1).
int GetCurveStartingPointIndex(int orientedPointIndex, int sampleCount, int controlPointCount);

// The curve a chain parameter falls on (its first control point) and the parameter on it.
struct CurveParameter {
    int firstPoint = 0;
    float t = 0.0f;
};
CurveParameter LocateCurve(float t, int controlPointCount);

// Evaluation at a chain parameter t: 0 is the first node, 1 (and beyond) the last.
glm::vec3 GetPoint(const SplineShape& shape, float t);              // world
glm::vec3 GetVelocity(const SplineShape& shape, float t);           // world
glm::vec3 GetDirection(const SplineShape& shape, float t);          // world, unit or zero
glm::quat GetRotation(const SplineShape& shape, float t);           // the control points' tilt, unit
glm::vec3 GetNormal(const SplineShape& shape, float t);             // world, unit or zero
OrientedPoint GetOrientedPoint(const SplineShape& shape, float t);  // world

// Ten chords of the chain at t = 0, 0.1, ... (t advanced in single precision): shorter than the
// real length wherever the piece bends.
float CoarseLength(const SplineShape& shape);
// The summed gaps between consecutive samples; 0 with fewer than two.
float RealLength(std::span<const OrientedPoint> samples);

// Samples spaced `spacing` apart along the chain, in the piece's local space: the first exactly on
// the first node, the last exactly on the last node, the gaps before the end evened out. Each curve
// is walked in 1 / (estimated length x resolution) parameter steps. A piece always gives at least
// two samples when it has a curve (none without), and an unusable spacing (zero, negative, NaN or
// infinite) gives just the two end nodes.
std::vector<OrientedPoint> SampleLocal(const SplineShape& shape, float spacing, float resolution);
void CarryToWorld(std::span<OrientedPoint> samples, const PieceFrame& frame);
// SampleLocal carried to world space: the samples of a piece that does not follow the terrain.
std::vector<OrientedPoint> CalculateOrientedPoints(const SplineShape& shape, float spacing, float resolution);

// The spacing followers and route preparation sample a piece of real length L at: L divided by
// its whole number of units, so the steps fit exactly. A piece shorter than one unit is one step
// long; a piece without length (or a length that is not a number) is sampled at spacing 1, which
// gives its two coincident end nodes.
float FollowerSpacing(float realLength);

// Drops world-space samples onto whatever a straight-down probe finds below them and turns each
// dropped sample along the dropped line (the first one along the piece's forward axis), with world
// up as its up hint. The probe is called as probe(origin, maxDistance) and returns the hit point
// or nothing; the caller switches the piece's own colliders off around this call.
template <class Probe>
void DropOntoTerrain(std::span<OrientedPoint> samples, const glm::vec3& pieceForward, float terrainCheckDistance,
                     Probe&& probe) {
    const glm::vec3 worldUp(0.0f, 1.0f, 0.0f);
    glm::vec3 previous(0.0f);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        OrientedPoint& sample = samples[i];
        const glm::vec3 origin = sample.Position() + worldUp * terrainCheckDistance;
        const std::optional<glm::vec3> hit = probe(origin, terrainCheckDistance * 2.0f);
        if (hit) {
            const glm::vec3 from = i == 0 ? *hit - pieceForward : previous;
            const glm::vec3 forward = NormalizedOrZero(*hit - from);
            const glm::quat rotation = LookRotation(forward, worldUp);
            sample = OrientedPoint(*hit, rotation, rotation * worldUp, forward);
        }
        previous = sample.Position();
    }
}

}  // namespace rail
