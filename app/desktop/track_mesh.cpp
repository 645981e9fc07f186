/*
 * Builds the triangles of a piece of track by sweeping a cross-section along its points. FramesOf
 * turns the points into local axes, ProfileOf gives the rail and ballast faces, and BuildTrackMesh
 * joins them segment by segment, then adds sleepers and a flat strip for the far view. Vertices go
 * into one shared array through MeshWriter, while indices are gathered in separate lists per chunk
 * and joined at the end, so that each chunk owns contiguous ranges. ToRibbon wraps this work in a
 * callback for the renderer.
 */
#include "app/desktop/track_mesh.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace desktop {

namespace {

struct PointFrame {
    glm::vec3 position;
    glm::vec3 right;
    glm::vec3 up;
    glm::vec3 forward;
};

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The comparison is written as a negation so that a NaN length also falls back to world up.
// Dividing by the length lets callers pass rotations that are not quite unit.
glm::vec3 UpOf(const glm::quat& rotation) {
    const float length = glm::length(rotation);
    if (!(length > 1e-6f) || !std::isfinite(length)) return {0.0f, 1.0f, 0.0f};
    return (rotation / length) * glm::vec3(0.0f, 1.0f, 0.0f);
}

// Forward from the neighbouring points, up from the point's rotation made square to it.
std::vector<PointFrame> FramesOf(const std::vector<TrackPoint>& points) {
    std::vector<const TrackPoint*> kept;
    for (const TrackPoint& point : points) {
        if (!Finite(point.position)) continue;
        // Points closer than 0.1 mm to the last one kept are dropped, because two neighbours at
        // the same place give no direction to normalise.
        if (!kept.empty() && glm::distance(kept.back()->position, point.position) < 1e-4f) continue;
        kept.push_back(&point);
    }
    std::vector<PointFrame> frames;
    if (kept.size() < 2) return frames;
    frames.reserve(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // Inner points take their direction from the point before to the point after, which
        // smooths the bend; the two ends have one neighbour and use the single segment there.
        const glm::vec3 ahead = kept[std::min(i + 1, kept.size() - 1)]->position;
        const glm::vec3 behind = kept[i == 0 ? 0 : i - 1]->position;
        const glm::vec3 forward = glm::normalize(ahead - behind);
        glm::vec3 up = UpOf(kept[i]->rotation);
        // Each candidate loses its part along forward, and the first with something left is taken.
        // For a point climbing straight up, its own up and world Y may both vanish, and X is then
        // used. The braced list holds copies, so overwriting up inside the loop does not alter the
        // candidates.
        for (const glm::vec3& candidate : {up, glm::vec3(0, 1, 0), glm::vec3(1, 0, 0)}) {
            up = candidate - forward * glm::dot(candidate, forward);
            if (glm::dot(up, up) > 1e-6f) break;
        }
        up = glm::normalize(up);
        // With up along Y and forward along Z, this product gives right along +X, the sense the
        // profile's x coordinates count on.
        frames.push_back({kept[i]->position, glm::normalize(glm::cross(up, forward)), up, forward});
    }
    return frames;
}

class MeshWriter {
public:
    explicit MeshWriter(TrackMesh& mesh) : mesh_(mesh) {}

    // The material travels as a float in the vertex and is the index into the palette that
    // ToRibbon fills.
    std::uint32_t Vertex(const glm::vec3& position, const glm::vec3& normal, TrackMaterial material) {
        mesh_.vertices.push_back({position, normal, static_cast<float>(material)});
        return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
    }

    // Two triangles wound counter-clockwise about the vertices' normal.
    void Quad(std::vector<std::uint32_t>& out, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        const auto& v = mesh_.vertices;
        // The sum of both triangles' cross products points to the side from which the quad runs
        // counter-clockwise. If that opposes the normal, exchanging b and d reverses the turn, so
        // callers need only list corners in order round the quad, in either direction.
        const glm::vec3 area = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position) +
                               glm::cross(v[c].position - v[a].position, v[d].position - v[a].position);
        if (glm::dot(area, v[a].normal) < 0.0f) std::swap(b, d);
        out.insert(out.end(), {a, b, c, a, c, d});
    }

private:
    TrackMesh& mesh_;
};

// A face of the rail or ballast profile: two corners across the track (right, up) with a normal.
struct ProfileFace {
    glm::vec2 from;
    glm::vec2 to;
    glm::vec2 normal;
    TrackMaterial material;
    bool detail = false;
};

// Faces share no vertices even where they meet, since each needs its own normal for a hard edge.
// Rail sides are marked as detail and end up in a separate index list from the rail tops and the
// bed.
std::vector<ProfileFace> ProfileOf(const TrackPiece& piece, float gauge) {
    std::vector<ProfileFace> faces;
    const float rail = kRailHeadWidth;
    for (float side : {-1.0f, 1.0f}) {
        // The gauge is measured between inner faces, so a rail's centre lies half a head further
        // out. At 1.435 m the right rail's centre is at 0.7525 and its head runs from 0.7175 to
        // 0.7875.
        const float centre = side * (gauge + rail) * 0.5f;
        const float x0 = centre - rail * 0.5f, x1 = centre + rail * 0.5f;
        faces.push_back({{x0, kRailTopHeight}, {x1, kRailTopHeight}, {0, 1}, TrackMaterial::Rail});
        faces.push_back({{x0, kSleeperTop}, {x0, kRailTopHeight}, {-1, 0}, TrackMaterial::Rail, true});
        faces.push_back({{x1, kSleeperTop}, {x1, kRailTopHeight}, {1, 0}, TrackMaterial::Rail, true});
    }
    if (piece.ballast) {
        const float top = gauge * 0.5f + kSleeperOverhang + 0.2f;
        // The 0.2 m shoulder and this 0.6 m slope together make the 0.8 m that BuildTrackMesh adds
        // for the far strip; change them together or the bed changes width with distance.
        const float foot = top + 0.6f;
        // The slope runs 0.6 out and 0.15 down, so its normal is (0.15, 0.6) scaled to unit
        // length, about (0.24, 0.97).
        const glm::vec2 slope = glm::normalize(glm::vec2(kBallastTop - kBallastFoot, foot - top));
        faces.push_back({{-top, kBallastTop}, {top, kBallastTop}, {0, 1}, TrackMaterial::Ballast});
        faces.push_back({{-foot, kBallastFoot}, {-top, kBallastTop}, {-slope.x, slope.y}, TrackMaterial::Ballast});
        faces.push_back({{top, kBallastTop}, {foot, kBallastFoot}, {slope.x, slope.y}, TrackMaterial::Ballast});
    }
    return faces;
}

glm::vec3 Across(const PointFrame& f, glm::vec2 p) { return f.position + f.right * p.x + f.up * p.y; }

// Makes a box without its underside, which rests on the bed or the ground. Each face gets four
// vertices of its own for a flat normal, 20 per sleeper, and Quad settles the winding.
void AddSleeper(MeshWriter& writer, std::vector<std::uint32_t>& out, const PointFrame& f, float halfLength,
                float bottom) {
    const float halfWidth = kSleeperWidth * 0.5f;
    auto corner = [&](float x, float y, float z) { return f.position + f.right * x + f.up * y + f.forward * z; };
    struct Face {
        glm::vec3 normal;
        glm::vec3 a, b, c, d;
    };
    const float lo = bottom, hi = kSleeperTop, hl = halfLength, hw = halfWidth;
    const Face faces[] = {
        {f.up, corner(-hl, hi, -hw), corner(hl, hi, -hw), corner(hl, hi, hw), corner(-hl, hi, hw)},
        {-f.forward, corner(-hl, lo, -hw), corner(hl, lo, -hw), corner(hl, hi, -hw), corner(-hl, hi, -hw)},
        {f.forward, corner(-hl, lo, hw), corner(hl, lo, hw), corner(hl, hi, hw), corner(-hl, hi, hw)},
        {-f.right, corner(-hl, lo, -hw), corner(-hl, lo, hw), corner(-hl, hi, hw), corner(-hl, hi, -hw)},
        {f.right, corner(hl, lo, -hw), corner(hl, lo, hw), corner(hl, hi, hw), corner(hl, hi, -hw)},
    };
    for (const Face& face : faces) {
        writer.Quad(out, writer.Vertex(face.a, face.normal, TrackMaterial::Sleeper),
                    writer.Vertex(face.b, face.normal, TrackMaterial::Sleeper),
                    writer.Vertex(face.c, face.normal, TrackMaterial::Sleeper),
                    writer.Vertex(face.d, face.normal, TrackMaterial::Sleeper));
    }
}

// Blends two frames for a place between points. Forward is rebuilt from right and up instead of
// being blended, so it stays square to both.
PointFrame Between(const PointFrame& a, const PointFrame& b, float t) {
    PointFrame f;
    f.position = a.position + (b.position - a.position) * t;
    f.up = glm::normalize(a.up + (b.up - a.up) * t);
    f.right = glm::normalize(a.right + (b.right - a.right) * t);
    f.forward = glm::normalize(glm::cross(f.right, f.up));
    return f;
}

}  // namespace

TrackMesh BuildTrackMesh(const TrackPiece& piece) {
    TrackMesh mesh;
    // Missing points, or fewer than two usable ones, give an empty mesh with no chunks and zero
    // length.
    if (!piece.points) return mesh;
    const std::vector<PointFrame> frames = FramesOf(*piece.points);
    if (frames.size() < 2) return mesh;
    // Values that are not finite fall back to the defaults before clamping, since clamp does not
    // remove a NaN. The spacing's floor of 0.3 m keeps 0.24 m sleepers from touching.
    const float gauge = std::clamp(std::isfinite(piece.gauge) ? piece.gauge : 1.435f, 0.3f, 5.0f);
    const float spacing =
        std::max(std::isfinite(piece.sleeperSpacing) ? piece.sleeperSpacing : 0.6f, kSleeperWidth * 1.25f);

    const std::vector<ProfileFace> profile = ProfileOf(piece, gauge);
    MeshWriter writer(mesh);
    const std::size_t segments = frames.size() - 1;
    // Rounded up, so 100 segments make two chunks, the second with four.
    const std::size_t chunkCount = (segments + kSegmentsPerTrackChunk - 1) / kSegmentsPerTrackChunk;
    std::vector<std::vector<std::uint32_t>> baseIndices(chunkCount), detailIndices(chunkCount);

    // One pair of vertices per profile face at each point; faces of consecutive points join.
    const std::uint32_t perPoint = static_cast<std::uint32_t>(profile.size() * 2);
    // These must be the first vertices in the mesh: the joining loop below works out their indices
    // as point times perPoint, with no offset.
    for (const PointFrame& f : frames) {
        for (const ProfileFace& face : profile) {
            const glm::vec3 normal = glm::normalize(f.right * face.normal.x + f.up * face.normal.y);
            writer.Vertex(Across(f, face.from), normal, face.material);
            writer.Vertex(Across(f, face.to), normal, face.material);
        }
    }
    std::vector<float> distance(frames.size(), 0.0f);
    for (std::size_t i = 0; i < segments; ++i) {
        distance[i + 1] = distance[i] + glm::distance(frames[i].position, frames[i + 1].position);
        const std::size_t c = i / kSegmentsPerTrackChunk;
        const std::uint32_t a = static_cast<std::uint32_t>(i) * perPoint, b = a + perPoint;
        for (std::uint32_t k = 0; k < perPoint; k += 2) {
            writer.Quad(profile[k / 2].detail ? detailIndices[c] : baseIndices[c], a + k, a + k + 1, b + k + 1, b + k);
        }
    }
    mesh.length = distance.back();

    // Sleepers evenly spaced and centred on the piece, so that pieces laid end to end keep
    // roughly the same spacing across their joints.
    const int count =
        mesh.length >= kSleeperWidth ? std::max(1, static_cast<int>(std::lround(mesh.length / spacing))) : 0;
    // For 10 m at 0.6 m spacing the count is 17 and the first sleeper lies at (10 - 16 * 0.6) / 2
    // = 0.2 m, leaving the same 0.2 m at the other end.
    const float first = (mesh.length - static_cast<float>(count - 1) * spacing) * 0.5f;
    const float halfLength = gauge * 0.5f + kSleeperOverhang;
    // Sleeper distances only increase, so this cursor moves forward through the segments once
    // instead of searching afresh for each sleeper.
    std::size_t segment = 0;
    for (int k = 0; k < count; ++k) {
        const float s = std::clamp(first + static_cast<float>(k) * spacing, 0.0f, mesh.length);
        while (segment + 1 < segments && distance[segment + 1] < s) ++segment;
        const float span = distance[segment + 1] - distance[segment];
        const float t = span > 0.0f ? std::clamp((s - distance[segment]) / span, 0.0f, 1.0f) : 0.0f;
        AddSleeper(writer, detailIndices[segment / kSegmentsPerTrackChunk],
                   Between(frames[segment], frames[segment + 1], t), halfLength,
                   piece.ballast ? kBallastTop : 0.0f);  // without a bed, on the points
    }
    mesh.sleeperCount = count;

    // The far strip: the bed's full width (or the sleepers' without a bed), flat, on every
    // kFarStride-th point and the last.
    const float foot = gauge * 0.5f + kSleeperOverhang + (piece.ballast ? 0.8f : 0.0f);
    const TrackMaterial farMaterial = piece.ballast ? TrackMaterial::Ballast : TrackMaterial::Sleeper;
    const float farHeight = piece.ballast ? kBallastTop : kSleeperTop;
    std::vector<std::vector<std::uint32_t>> farIndices(chunkCount);
    std::vector<std::size_t> farPoints;
    for (std::size_t i = 0; i < frames.size(); i += kFarStride) farPoints.push_back(i);
    // The last point is added when the stride misses it, so the strip reaches the end: 11 points
    // give 0, 4, 8 and 10.
    if (farPoints.back() != frames.size() - 1) farPoints.push_back(frames.size() - 1);
    for (std::size_t k = 0; k < farPoints.size(); ++k) {
        const PointFrame& f = frames[farPoints[k]];
        // Each pair is written left then right, which is why left - 2 and left - 1 below are the
        // previous pair.
        const std::uint32_t left = writer.Vertex(Across(f, {-foot, farHeight}), f.up, farMaterial);
        writer.Vertex(Across(f, {foot, farHeight}), f.up, farMaterial);
        if (k > 0) {
            // Chunks start on multiples of kFarStride, so a far segment lies in one chunk.
            writer.Quad(farIndices[farPoints[k - 1] / kSegmentsPerTrackChunk], left - 2, left - 1, left + 1, left);
        }
    }

    // Widens the bounds from the points to the track's outer edge. With ballast at the default
    // gauge the foot lies 2.0975 m out and this gives 2.2975.
    const float reach = gauge * 0.5f + kSleeperOverhang + 1.0f;
    for (std::size_t c = 0; c < chunkCount; ++c) {
        glm::vec3 lo(frames[c * kSegmentsPerTrackChunk].position), hi(lo);
        // The end is inclusive because a chunk's last segment finishes on the point where the next
        // chunk starts.
        for (std::size_t i = c * kSegmentsPerTrackChunk; i <= std::min((c + 1) * kSegmentsPerTrackChunk, segments);
             ++i) {
            lo = glm::min(lo, frames[i].position);
            hi = glm::max(hi, frames[i].position);
        }
        TrackChunk chunk;
        chunk.centre = (lo + hi) * 0.5f;
        chunk.radius = glm::length(hi - lo) * 0.5f + reach;
        // Base and detail indices are laid back to back, so one range starting here covers the
        // whole chunk and its first baseIndexCount entries leave out the detail.
        chunk.firstIndex = static_cast<std::uint32_t>(mesh.indices.size());
        chunk.baseIndexCount = static_cast<std::uint32_t>(baseIndices[c].size());
        chunk.detailIndexCount = static_cast<std::uint32_t>(detailIndices[c].size());
        mesh.indices.insert(mesh.indices.end(), baseIndices[c].begin(), baseIndices[c].end());
        mesh.indices.insert(mesh.indices.end(), detailIndices[c].begin(), detailIndices[c].end());
        mesh.chunks.push_back(chunk);
    }
    // The far ranges follow those of all chunks, so neighbouring far strips also lie next to each
    // other in the index list.
    for (std::size_t c = 0; c < chunkCount; ++c) {
        mesh.chunks[c].farFirstIndex = static_cast<std::uint32_t>(mesh.indices.size());
        mesh.chunks[c].farIndexCount = static_cast<std::uint32_t>(farIndices[c].size());
        mesh.indices.insert(mesh.indices.end(), farIndices[c].begin(), farIndices[c].end());
    }
    return mesh;
}

engine::render::RibbonPiece ToRibbon(const TrackPiece& piece) {
    engine::render::RibbonPiece ribbon;
    ribbon.id = piece.id;
    ribbon.version = piece.version;
    // The piece is captured by value, so its shared pointer keeps the points alive until the
    // callback has run. The cast keeps only the RibbonMesh part; sleeperCount and length are not
    // passed on.
    ribbon.build = [piece] { return static_cast<engine::render::RibbonMesh>(BuildTrackMesh(piece)); };
    ribbon.palette[static_cast<int>(TrackMaterial::Rail)] = piece.railColour;
    ribbon.palette[static_cast<int>(TrackMaterial::Sleeper)] = piece.sleeperColour;
    ribbon.palette[static_cast<int>(TrackMaterial::Ballast)] = piece.ballastColour;
    return ribbon;
}

}  // namespace desktop
