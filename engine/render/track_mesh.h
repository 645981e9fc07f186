#pragma once
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/render_frame.h"

namespace engine::render {

// Cross-section of the track above its points, in metres. The rail tops are kRailTopHeight up.
inline constexpr float kBallastTop = 0.05f;
inline constexpr float kBallastFoot = -0.10f;  // below the points, so the bed meets sunken ground
inline constexpr float kSleeperTop = 0.17f;
inline constexpr float kSleeperWidth = 0.24f;     // along the track
inline constexpr float kSleeperOverhang = 0.58f;  // beyond each rail's inner face
inline constexpr float kRailHeadWidth = 0.07f;

enum class TrackMaterial : std::uint8_t { Rail = 0, Sleeper = 1, Ballast = 2 };

struct TrackVertex {
    glm::vec3 position;
    glm::vec3 normal;
    float material;  // a TrackMaterial, so that colours can change without a rebuild
};

// A run of consecutive segments, culled and drawn as one. Near the camera it is drawn whole:
// the bed and rail tops, then straight after them the rail sides and sleepers. Far away, where
// rails and sleepers are under a pixel and would only shimmer, a flat strip the width of the
// bed stands in, on every kFarStride-th point.
struct TrackChunk {
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
    std::uint32_t firstIndex = 0;
    std::uint32_t baseIndexCount = 0;
    std::uint32_t detailIndexCount = 0;  // straight after the base
    std::uint32_t farFirstIndex = 0;
    std::uint32_t farIndexCount = 0;
};

inline constexpr int kFarStride = 4;

struct TrackMesh {
    std::vector<TrackVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<TrackChunk> chunks;
    int sleeperCount = 0;
    float length = 0.0f;  // along the points
};

inline constexpr int kSegmentsPerTrackChunk = 96;  // a multiple of kFarStride

// The rails run along the points' forward direction as given by the points themselves (so that a
// piece with plain rotations still lies straight), banked by each point's up.
TrackMesh BuildTrackMesh(const TrackPiece& piece);

}  // namespace engine::render
