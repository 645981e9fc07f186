#pragma once
// A track piece: a chain of cubic Bezier curves in its object's local space, and its evenly spaced
// samples (OrientedPoint), which everything that runs on track interpolates between.
//
// Content form (every key optional; a piece without points gets one straight 15 m curve along +Z):
//
//   {"type": "Spline",
//    "points":    [[0,0,0], [0,0,5], [0,0,10], [0,0,15], [5,0,20], [10,0,25], [15,0,30]],
//    "rotations": [[0,0,0], ...],          // one per point, Euler degrees: banking; missing = none
//    "normals":   [[0,1,0], [0,1,0], ...], // one per node (points 0, 3, 6, ...); missing = straight up
//    "modes":     ["Aligned", "Free", ...],// one per node, editing only
//    "staticSpline": true,                 // the piece never moves at run time
//    "followTerrain": false,               // drop the samples onto the colliders below
//    "terrainCheckDistance": 20}
//
// "points" holds 3 x curves + 1 control points: curve k runs from node 3k through the handles
// 3k + 1 and 3k + 2 to node 3k + 3. A straight curve has its handles a third and two thirds of the
// way along.
#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/media/media.h"
#include "game/rail/FollowerEnumNames.h"
#include "game/rail/OrientedPoint.h"
#include "game/rail/spline_math.h"

class Spline final : public engine::Behaviour, public engine::PolylineDrawable {
    RAILDUTY_REFLECT(Spline);

public:
    int ControlPointCount() const { return static_cast<int>(_controlPointsPositions.size()); }
    int CurveCount() const { return rail::CurveCount(ControlPointCount()); }

    // Local space; the default chain is built first when the piece has no control points.
    glm::vec3 GetControlPointPosition(int i);
    glm::quat GetControlPointRotation(int i);
    glm::vec3 GetControlPointNormal(int i);

    // t runs over the whole chain: 0 at the first node, 1 (and beyond) at the last.
    glm::vec3 GetPoint(float t);      // world
    glm::vec3 GetVelocity(float t);   // world
    glm::vec3 GetDirection(float t);  // world, unit or zero
    glm::quat GetRotation(float t);   // local: the control points' tilt
    glm::vec3 GetNormal(float t);     // world, unit or zero
    OrientedPoint GetOrientedPoint(float t);
    int GetCurveStartingPointIndex(float t) const;
    int GetCurveStartingPointIndex(int orientedPointIndex) const;

    // Real: summed gaps of the one-metre samples (made and cached on first request). Coarse: ten
    // chords, shorter wherever the piece bends.
    float GetTotalDistance(bool realDistance);
    float Length() { return GetTotalDistance(false); }

    // World-space samples `spacing` apart, first on the first node, last on the last; dropped onto
    // the terrain when the piece follows it. With override the result also becomes the cache.
    std::vector<OrientedPoint> CalculateOrientedPoints(float spacing, bool overrideSplineOrientedPoints,
                                                       float resolution);
    const std::vector<OrientedPoint>& OrientedPoints() const { return _orientedPoints; }
    void SetOrientedPoints(std::vector<OrientedPoint> points);
    void DeleteOrientedPoints();

    // True once after the piece has moved or turned since the last check.
    bool CheckChanges();

    // Editor-set values, for code that builds pieces (tools, tests). Changing the shape drops the
    // sample cache.
    const std::vector<glm::vec3>& ControlPointsPositions() const { return _controlPointsPositions; }
    void SetControlPoints(std::vector<glm::vec3> positions, std::vector<glm::quat> rotations = {},
                          std::vector<glm::vec3> normals = {});
    bool StaticSpline() const { return _staticSpline; }
    void SetStaticSpline(bool value) { _staticSpline = value; }
    bool FollowTerrain() const { return _followTerrain; }
    void SetFollowTerrain(bool value) { _followTerrain = value; }
    float TerrainCheckDistance() const { return _terrainCheckDistance; }
    void SetTerrainCheckDistance(float value) { _terrainCheckDistance = value; }

    // engine::PolylineDrawable
    std::uint64_t PolylineVersion() const override { return _version; }
    void PolylinePoints(std::vector<engine::PolylineDrawable::Point>& out) const override;

protected:
    void OnEnable() override;

private:
    rail::SplineShape Shape();
    rail::SplineShape ShapeAsItStands() const;
    void EnsureControlPoints();
    void CheckNormals();
    void ProbeTerrain(std::vector<OrientedPoint>& samples);

    std::vector<glm::vec3> _controlPointsPositions;
    std::vector<glm::quat> _controlPointsRotations;
    std::vector<BezierHandlesAlignment> _modes;
    std::vector<glm::vec3> _controlPointsNormals;
    bool _loop = false;
    bool _staticSpline = true;
    bool _followTerrain = false;
    float _terrainCheckDistance = 20.0f;
    float _newCurveLength = 15.0f;
    float _newCurveAngle = 90.0f;

    glm::vec3 _lastTransformPosition{0.0f};
    glm::quat _lastTransformRotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<OrientedPoint> _orientedPoints;
    std::uint64_t _version = 1;

    // The last sampling asked for, kept for the next caller asking for the same spacing at the same
    // placement: every route holder and every follower on a piece samples it at its follower
    // spacing, and a locomotive again at each placement of its wagons. Not kept for pieces that
    // follow the terrain, whose result depends on the colliders below at the time.
    struct LastSampling {
        bool valid = false;
        float spacing = 0.0f;
        float resolution = 0.0f;
        glm::mat4 placement{1.0f};
        std::vector<OrientedPoint> samples;
    };
    LastSampling _lastSampling;
};

RAILDUTY_BEHAVIOUR(Spline, FIELD_AS("points", _controlPointsPositions), FIELD_AS("rotations", _controlPointsRotations),
                   FIELD_AS("modes", _modes), FIELD_AS("normals", _controlPointsNormals), FIELD_AS("loop", _loop),
                   FIELD_AS("staticSpline", _staticSpline), FIELD_AS("followTerrain", _followTerrain),
                   FIELD_AS("terrainCheckDistance", _terrainCheckDistance), FIELD_AS("newCurveLength", _newCurveLength),
                   FIELD_AS("newCurveAngle", _newCurveAngle), OPERATION(DeleteOrientedPoints));

// Marks an object (and everything under it) as something the terrain probe of followTerrain
// pieces looks through: bridges, buildings, the train itself. The piece's own colliders are looked
// through without a mark.
class TerrainProbeIgnore final : public engine::Behaviour {
public:
    // The marks on active objects. References, so that a world torn down without deactivating its
    // objects leaves nothing dangling here.
    static std::vector<TerrainProbeIgnore*> Live();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

RAILDUTY_BEHAVIOUR(TerrainProbeIgnore);
