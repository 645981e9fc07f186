#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/render/render_frame.h"

// The track as the renderer draws it: two rails on sleepers over a ballast bed, built as a ribbon.
namespace desktop {

struct TrackPoint {
    glm::vec3 position{0.0f};                    // on the track bed, between the rails
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // forward along the track, up out of the bed
};

// One piece of track. Its geometry is built once per (id, version): bump `version` whenever its
// points or its shape change (colours may change freely). The rail tops stand `kRailTopHeight` above the points.
struct TrackPiece {
    std::uint64_t id = 0;
    std::uint64_t version = 0;
    std::shared_ptr<const std::vector<TrackPoint>> points;  // ordered, world space
    float gauge = 1.435f;                                   // between the inner faces of the rail heads
    float sleeperSpacing = 0.6f;                            // centre to centre, along the track
    glm::vec3 railColour{0.60f, 0.60f, 0.63f};
    glm::vec3 sleeperColour{0.42f, 0.29f, 0.18f};
    glm::vec3 ballastColour{0.47f, 0.44f, 0.40f};
    bool ballast = true;
};

inline constexpr float kRailTopHeight = 0.32f;

// Cross-section of the track above its points, in metres. The rail tops are kRailTopHeight up.
inline constexpr float kBallastTop = 0.05f;
inline constexpr float kBallastFoot = -0.10f;  // below the points, so the bed meets sunken ground
inline constexpr float kSleeperTop = 0.17f;
inline constexpr float kSleeperWidth = 0.24f;     // along the track
inline constexpr float kSleeperOverhang = 0.58f;  // beyond each rail's inner face
inline constexpr float kRailHeadWidth = 0.07f;

enum class TrackMaterial : std::uint8_t { Rail = 0, Sleeper = 1, Ballast = 2 };

// Materials are the ribbon's palette entries.
using TrackVertex = engine::render::RibbonVertex;

// Chunks of kSegmentsPerTrackChunk segments. Near the camera a chunk is drawn whole: the bed and
// rail tops, then straight after them the rail sides and sleepers. Far away, where rails and
// sleepers are under a pixel and would only shimmer, a flat strip the width of the bed stands in,
// on every kFarStride-th point.
using TrackChunk = engine::render::RibbonChunk;

inline constexpr int kFarStride = 4;

struct TrackMesh : engine::render::RibbonMesh {
    int sleeperCount = 0;
    float length = 0.0f;  // along the points
};

inline constexpr int kSegmentsPerTrackChunk = 96;  // a multiple of kFarStride

// The rails run along the points' forward direction as given by the points themselves (so that a
// piece with plain rotations still lies straight), banked by each point's up.
TrackMesh BuildTrackMesh(const TrackPiece& piece);

// The piece as the renderer takes it: built by BuildTrackMesh, coloured rail, sleeper, ballast.
engine::render::RibbonPiece ToRibbon(const TrackPiece& piece);

}  // namespace desktop
