/*
 * Lays evenly spaced points on the straight line between two ends taken into world space, all
 * turned to face along it.
 */
#include "tests/app/test_behaviours.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/transform.h"

void TestTrackPiece::PolylinePoints(std::vector<Point>& out) const {
    ++reads;
    out.clear();
    const glm::vec3 start = transform()->TransformPoint(from);
    const glm::vec3 end = transform()->TransformPoint(to);
    const glm::vec3 direction = glm::normalize(end - start);
    const glm::quat rotation = glm::quatLookAtLH(direction, glm::vec3(0.0f, 1.0f, 0.0f));
    for (int i = 0; i < count; ++i) {
        // With 10 points, t runs from 0/9 to 9/9, so both ends are included.
        const float t = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        out.push_back({start + (end - start) * t, rotation});
    }
}
