#include "game/rail/Spline.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders.h"

namespace {

// A probe may pass through this many trigger volumes (speed boards, zones, goal areas) on its way
// down: they mark places, they are not ground.
constexpr int kMostTriggersPassed = 16;

// An object's layer while the terrain probe looks through it, and what to put back.
struct LookedThrough {
    engine::Ref<engine::GameObject> object;
    int layer = 0;
};

void LookThrough(engine::GameObject* object, std::vector<LookedThrough>& out) {
    if (!object || object->layer == engine::layers::IgnoreRaycast) return;
    out.push_back({engine::Ref<engine::GameObject>(object), object->layer});
    object->layer = engine::layers::IgnoreRaycast;
}

void LookThroughSubtree(engine::GameObject* root, std::vector<LookedThrough>& out) {
    if (!root) return;
    LookThrough(root, out);
    for (const auto& child : root->children()) LookThroughSubtree(child.get(), out);
}

}  // namespace

// --- shape -------------------------------------------------------------------------------------

void Spline::EnsureControlPoints() {
    if (!_controlPointsPositions.empty()) return;
    rail::DefaultChain chain = rail::MakeDefaultChain(_newCurveLength);
    _controlPointsPositions = std::move(chain.positions);
    _controlPointsRotations = std::move(chain.rotations);
    _modes = std::move(chain.modes);
    _controlPointsNormals = std::move(chain.normals);
    _loop = chain.loop;
}

rail::SplineShape Spline::ShapeAsItStands() const {
    const engine::Transform* t = transform();
    return rail::SplineShape{_controlPointsPositions, _controlPointsRotations, _controlPointsNormals,
                             rail::PieceFrame::FromMatrix(t->localToWorldMatrix(), t->rotation())};
}

rail::SplineShape Spline::Shape() {
    EnsureControlPoints();
    return ShapeAsItStands();
}

// Hand-written pieces usually give only their points: the per-node arrays are then made to fit, so
// that authored normals survive the check below instead of being replaced for want of modes.
void Spline::CheckNormals() {
    const int nodes = CurveCount() + 1;
    if (_modes.empty() && CurveCount() > 0) _modes.assign(nodes, BezierHandlesAlignment::Aligned);
    if (rail::NormalsNeedRebuild(_controlPointsNormals.size(), _modes.size())) {
        _controlPointsNormals = rail::RebuildNormals(_modes.size());
    }
}

void Spline::OnEnable() {
    const engine::Transform* t = transform();
    _lastTransformPosition = t->position();
    _lastTransformRotation = t->rotation();
    CheckNormals();
}

void Spline::SetControlPoints(std::vector<glm::vec3> positions, std::vector<glm::quat> rotations,
                              std::vector<glm::vec3> normals) {
    _controlPointsPositions = std::move(positions);
    _controlPointsRotations = std::move(rotations);
    _controlPointsNormals = std::move(normals);
    _modes.clear();
    CheckNormals();
    DeleteOrientedPoints();
    _lastSampling.valid = false;
}

glm::vec3 Spline::GetControlPointPosition(int i) {
    EnsureControlPoints();
    return i >= 0 && i < ControlPointCount() ? _controlPointsPositions[i] : glm::vec3(0.0f);
}

glm::quat Spline::GetControlPointRotation(int i) { return Shape().ControlPointRotation(i); }
glm::vec3 Spline::GetControlPointNormal(int i) { return Shape().ControlPointNormal(i); }

// --- evaluation --------------------------------------------------------------------------------

glm::vec3 Spline::GetPoint(float t) { return rail::GetPoint(Shape(), t); }
glm::vec3 Spline::GetVelocity(float t) { return rail::GetVelocity(Shape(), t); }
glm::vec3 Spline::GetDirection(float t) { return rail::GetDirection(Shape(), t); }
glm::quat Spline::GetRotation(float t) { return rail::GetRotation(Shape(), t); }
glm::vec3 Spline::GetNormal(float t) { return rail::GetNormal(Shape(), t); }
OrientedPoint Spline::GetOrientedPoint(float t) { return rail::GetOrientedPoint(Shape(), t); }

int Spline::GetCurveStartingPointIndex(float t) const {
    return rail::GetCurveStartingPointIndex(t, ControlPointCount());
}

int Spline::GetCurveStartingPointIndex(int orientedPointIndex) const {
    return rail::GetCurveStartingPointIndex(orientedPointIndex, static_cast<int>(_orientedPoints.size()),
                                            ControlPointCount());
}

float Spline::GetTotalDistance(bool realDistance) {
    if (!realDistance) return rail::CoarseLength(Shape());
    if (_orientedPoints.empty()) CalculateOrientedPoints(1.0f, true, 10.0f);
    return rail::RealLength(_orientedPoints);
}

// --- sampling ----------------------------------------------------------------------------------

std::vector<OrientedPoint> Spline::CalculateOrientedPoints(float spacing, bool overrideSplineOrientedPoints,
                                                           float resolution) {
    EnsureControlPoints();
    const glm::mat4 placement = transform()->localToWorldMatrix();
    if (!_followTerrain && _lastSampling.valid && _lastSampling.spacing == spacing &&
        _lastSampling.resolution == resolution && _lastSampling.placement == placement) {
        if (overrideSplineOrientedPoints) SetOrientedPoints(_lastSampling.samples);
        return _lastSampling.samples;
    }
    const rail::SplineShape shape = ShapeAsItStands();
    std::vector<OrientedPoint> samples = rail::SampleLocal(shape, spacing, resolution);
    rail::CarryToWorld(samples, shape.frame);
    if (_followTerrain) {
        ProbeTerrain(samples);
    } else {
        _lastSampling = LastSampling{true, spacing, resolution, placement, samples};
    }
    if (overrideSplineOrientedPoints) SetOrientedPoints(samples);
    return samples;
}

void Spline::ProbeTerrain(std::vector<OrientedPoint>& samples) {
    // The piece's own colliders and every marked object are put on the ignore-raycast layer for the
    // duration of the probe, which the probe's default mask skips, and get their layers back
    // afterwards. Layers rather than switching the colliders off: a collider switched off and on
    // again would end and restart every trigger contact it has.
    std::vector<LookedThrough> lookedThrough;
    for (engine::Collider* collider : gameObject()->GetComponentsInChildren<engine::Collider>(true)) {
        LookThrough(collider->gameObject(), lookedThrough);
    }
    for (TerrainProbeIgnore* marked : TerrainProbeIgnore::Live()) {
        LookThroughSubtree(marked->gameObject(), lookedThrough);
    }

    const glm::vec3 down(0.0f, -1.0f, 0.0f);
    auto probe = [&](const glm::vec3& origin, float maxDistance) -> std::optional<glm::vec3> {
        glm::vec3 from = origin;
        float left = maxDistance;
        for (int passed = 0; passed <= kMostTriggersPassed && left >= 0.0f; ++passed) {
            engine::RaycastHit hit;
            if (!engine::Physics::Raycast(from, down, hit, left)) return std::nullopt;
            if (!hit.collider || !hit.collider->isTrigger) return hit.point;
            // Through the trigger: on from just below where it was met.
            const float advance = hit.distance + 1e-3f;
            from += down * advance;
            left -= advance;
        }
        return std::nullopt;
    };
    rail::DropOntoTerrain(std::span<OrientedPoint>(samples), transform()->forward(), _terrainCheckDistance, probe);

    for (auto it = lookedThrough.rbegin(); it != lookedThrough.rend(); ++it) {
        if (engine::GameObject* object = it->object.Get()) object->layer = it->layer;
    }
}

void Spline::SetOrientedPoints(std::vector<OrientedPoint> points) {
    _orientedPoints = std::move(points);
    ++_version;
}

void Spline::DeleteOrientedPoints() {
    if (_orientedPoints.empty()) return;
    _orientedPoints.clear();
    ++_version;
}

bool Spline::CheckChanges() {
    const engine::Transform* t = transform();
    const glm::vec3 position = t->position();
    const glm::quat rotation = t->rotation();
    if (!rail::PoseChanged(_lastTransformPosition, _lastTransformRotation, position, rotation)) return false;
    _lastTransformPosition = position;
    _lastTransformRotation = rotation;
    return true;
}

void Spline::PolylinePoints(std::vector<engine::PolylineDrawable::Point>& out) const {
    out.clear();
    // A piece nobody has sampled yet is drawn from a one-metre sampling of its curves (without the
    // terrain probe, which would touch the scene); the cache replaces it once it is made.
    std::vector<OrientedPoint> drawn;
    const std::vector<OrientedPoint>* points = &_orientedPoints;
    if (points->empty() && ControlPointCount() >= 4) {
        drawn = rail::CalculateOrientedPoints(ShapeAsItStands(), 1.0f, 10.0f);
        points = &drawn;
    }
    out.reserve(points->size());
    for (const OrientedPoint& p : *points) out.push_back({p.Position(), p.Rotation()});
}

// --- probe marking -----------------------------------------------------------------------------

namespace {
std::vector<engine::Ref<TerrainProbeIgnore>>& LiveMarks() {
    static std::vector<engine::Ref<TerrainProbeIgnore>> marks;
    return marks;
}
}  // namespace

std::vector<TerrainProbeIgnore*> TerrainProbeIgnore::Live() {
    auto& marks = LiveMarks();
    std::erase_if(marks, [](const engine::Ref<TerrainProbeIgnore>& mark) { return !mark; });
    std::vector<TerrainProbeIgnore*> live;
    for (const auto& mark : marks) live.push_back(mark.Get());
    return live;
}

void TerrainProbeIgnore::OnEnable() { LiveMarks().emplace_back(this); }

void TerrainProbeIgnore::OnDisable() {
    std::erase_if(LiveMarks(),
                  [this](const engine::Ref<TerrainProbeIgnore>& mark) { return !mark || mark.Get() == this; });
}
