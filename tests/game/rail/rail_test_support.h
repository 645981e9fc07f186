#pragma once
#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "game/rail/follower_math.h"
#include "game/rail/spline_math.h"

namespace rail_test {

// A piece's stored arrays, owned, with the view the math reads.
struct TestPiece {
    std::vector<glm::vec3> positions;
    std::vector<glm::quat> rotations;
    std::vector<glm::vec3> normals;
    rail::PieceFrame frame;

    rail::SplineShape Shape() const { return rail::SplineShape{positions, rotations, normals, frame}; }

    void Append(const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3) {
        positions.insert(positions.end(), {p1, p2, p3});
        rotations.resize(positions.size(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        normals.resize(positions.size() / 3 + 1, glm::vec3(0.0f, 1.0f, 0.0f));
    }
};

inline TestPiece Straight(const glm::vec3& from, const glm::vec3& to) {
    TestPiece piece;
    piece.positions = {from};
    piece.Append(from + (to - from) / 3.0f, from + (to - from) * (2.0f / 3.0f), to);
    return piece;
}

// A circular arc in the horizontal plane about `centre`, one cubic per quarter turn or less,
// counter-clockwise seen from above for a positive sweep. Angles in radians from +X toward +Z.
inline TestPiece Arc(const glm::vec3& centre, float radius, float fromAngle, float sweep) {
    const int curves = static_cast<int>(std::ceil(std::abs(sweep) / 1.5707964f - 1e-4f));
    const float part = sweep / static_cast<float>(curves);
    const float handle = 4.0f / 3.0f * std::tan(part / 4.0f) * radius;
    auto at = [&](float angle) { return centre + radius * glm::vec3(std::cos(angle), 0.0f, std::sin(angle)); };
    auto tangent = [&](float angle) { return glm::vec3(-std::sin(angle), 0.0f, std::cos(angle)); };
    TestPiece piece;
    piece.positions = {at(fromAngle)};
    for (int k = 0; k < curves; ++k) {
        const float a0 = fromAngle + part * static_cast<float>(k);
        const float a1 = a0 + part;
        piece.Append(at(a0) + tangent(a0) * handle, at(a1) - tangent(a1) * handle, at(a1));
    }
    return piece;
}

// A follower's chain prepared as route preparation does it: real length from the one-metre
// cache, then samples at the follower spacing.
struct TestRoute {
    std::vector<rail::PieceSamples> pieces;
    std::vector<float> lengths;

    explicit TestRoute(const std::vector<TestPiece>& shapes) {
        for (const TestPiece& piece : shapes) {
            const float length = rail::RealLength(rail::CalculateOrientedPoints(piece.Shape(), 1.0f, 10.0f));
            lengths.push_back(length);
            pieces.push_back(rail::CalculateOrientedPoints(piece.Shape(), rail::FollowerSpacing(length), 10.0f));
        }
    }
    rail::StaticTrack Track() const { return rail::StaticTrack{pieces, lengths}; }
};

// Straight pieces laid end to end along +Z, so that a position is its z coordinate.
inline TestRoute StraightRoute(const std::vector<float>& lengths) {
    std::vector<TestPiece> shapes;
    float z = 0.0f;
    for (float length : lengths) {
        shapes.push_back(Straight(glm::vec3(0.0f, 0.0f, z), glm::vec3(0.0f, 0.0f, z + length)));
        z += length;
    }
    return TestRoute(shapes);
}

inline bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(const glm::quat& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// The angle between two rotations, in radians, whatever their signs; worked out from the
// relative rotation in double precision, so that nearly equal rotations still measure truly.
inline float AngleBetween(const glm::quat& a, const glm::quat& b) {
    const glm::dquat da = glm::normalize(glm::dquat(a.w, a.x, a.y, a.z));
    const glm::dquat db = glm::normalize(glm::dquat(b.w, b.x, b.y, b.z));
    const glm::dquat relative = da * glm::conjugate(db);
    return static_cast<float>(
        2.0 * std::atan2(glm::length(glm::dvec3(relative.x, relative.y, relative.z)), std::abs(relative.w)));
}

}  // namespace rail_test
