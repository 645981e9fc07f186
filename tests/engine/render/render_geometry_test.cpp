// The renderer's geometry, checked on the CPU: what the GPU would draw, without a context.
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/primitive_mesh.h"
#include "engine/render/render_frame.h"
#include "engine/render/text_mesh.h"

namespace engine::render {
namespace {

// The capsule's halves as the shader places them for a capsule twice as tall as wide.
glm::vec3 Placed(const MeshVertex& v) { return v.position + glm::vec3(0.0f, 0.5f * v.stretch, 0.0f); }

// The bounds are folded onto the positive side with abs, so one number per axis covers both
// directions. The winding is then judged from the positions alone for closed shapes, and against
// the stored normal for flat ones.
TEST(PrimitiveMesh, EveryTriangleFacesOutwardAndFitsTheUnitSize) {
    struct Case {
        Primitive primitive;
        const char* name;
        glm::vec3 extent;  // half size of the bounds at unit size
        // Selects how outward is found: from the triangle's centroid for a solid round the origin,
        // from the vertex normal for a flat sheet, whose centroid lies in its own plane and tells
        // nothing.
        bool closed;
    };
    // The capsule is checked as Placed leaves it: caps of radius 0.5 moved 0.5 away from the
    // middle by their stretch reach y = 1.0.
    const Case cases[] = {
        {Primitive::Box, "box", {0.5f, 0.5f, 0.5f}, true},
        {Primitive::Cylinder, "cylinder", {0.5f, 0.5f, 0.5f}, true},
        {Primitive::Sphere, "sphere", {0.5f, 0.5f, 0.5f}, true},
        {Primitive::Capsule, "capsule", {0.5f, 1.0f, 0.5f}, true},
        {Primitive::Quad, "quad", {0.5f, 0.5f, 0.0f}, false},
        {Primitive::Plane, "plane", {0.5f, 0.0f, 0.5f}, false},
    };
    for (const Case& c : cases) {
        const MeshData mesh = BuildPrimitive(c.primitive);
        // An empty mesh would pass the winding loop without checking anything, and that loop reads
        // indices three at a time, so both conditions are fatal.
        ASSERT_FALSE(mesh.indices.empty()) << c.name;
        ASSERT_EQ(mesh.indices.size() % 3, 0u) << c.name;
        glm::vec3 hi(0.0f);
        for (const MeshVertex& v : mesh.vertices) hi = glm::max(hi, glm::abs(Placed(v)));
        EXPECT_NEAR(hi.x, c.extent.x, 1e-4f) << c.name;
        EXPECT_NEAR(hi.y, c.extent.y, 1e-4f) << c.name;
        EXPECT_NEAR(hi.z, c.extent.z, 1e-4f) << c.name;

        int inward = 0;
        for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
            const glm::vec3 a = Placed(mesh.vertices[mesh.indices[i]]);
            const glm::vec3 b = Placed(mesh.vertices[mesh.indices[i + 1]]);
            const glm::vec3 d = Placed(mesh.vertices[mesh.indices[i + 2]]);
            // The order of the corners decides the sign: (0,0,0), (1,0,0), (0,1,0) give (0,0,1),
            // and swapping the last two gives (0,0,-1).
            const glm::vec3 facing = glm::cross(b - a, d - a);
            // Convex shapes about the origin: outward is away from the centre. The flat ones
            // face the way their normal says.
            const glm::vec3 outward = c.closed ? (a + b + d) / 3.0f : mesh.vertices[mesh.indices[i]].normal;
            // Zero counts as wrong too, so a degenerate triangle with no area is reported along
            // with a reversed one.
            if (glm::dot(facing, outward) <= 0.0f) ++inward;
        }
        EXPECT_EQ(inward, 0) << c.name << ": triangles wound inward would be culled as back faces";
    }
}

TEST(PrimitiveMesh, FlatPrimitivesFaceTheirDocumentedWay) {
    // Looks at the normal of every vertex, whereas the winding check reads only the first one of
    // each triangle.
    for (const MeshVertex& v : BuildPrimitive(Primitive::Quad).vertices) EXPECT_EQ(v.normal, glm::vec3(0, 0, -1));
    for (const MeshVertex& v : BuildPrimitive(Primitive::Plane).vertices) EXPECT_EQ(v.normal, glm::vec3(0, 1, 0));
}

TEST(TextMesh, LabelIsCentredAtCapitalHeightInItsPlane) {
    TextLabel label;
    label.text = "80";
    label.height = 0.5f;
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), glm::vec3(10, 2, 30));
    std::vector<LabelVertex> triangles;
    AppendLabelTriangles(label, world, triangles);
    ASSERT_FALSE(triangles.empty());
    ASSERT_EQ(triangles.size() % 3, 0u);
    // Starting from inverted limits lets the first vertex set both bounds.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const LabelVertex& v : triangles) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    EXPECT_NEAR(hi.y - lo.y, 0.5f, 0.02f);
    EXPECT_NEAR((lo.x + hi.x) * 0.5f, 10.0f, 1e-4f);
    EXPECT_NEAR((lo.y + hi.y) * 0.5f, 2.0f, 1e-4f);
    // The transform only moves the label, so a flat label keeps one depth exactly: the 30 of the
    // translation.
    EXPECT_FLOAT_EQ(lo.z, 30.0f);
    EXPECT_FLOAT_EQ(hi.z, 30.0f);
    EXPECT_GT(hi.x - lo.x, hi.y - lo.y) << "two digits side by side";

    // Empty text and zero height must each add nothing. Both calls append to the same vector, so
    // one check at the end covers the two.
    std::vector<LabelVertex> none;
    AppendLabelTriangles({.text = "", .world = world}, world, none);
    AppendLabelTriangles({.text = "5", .world = world, .height = 0.0f}, world, none);
    EXPECT_TRUE(none.empty());
}

TEST(Projection, EngineCameraLooksAlongForwardWithRightOnTheRight) {
    const glm::ivec2 viewport{640, 360};
    // With its default rotation the camera looks along +Z, so a point straight ahead lands in the
    // middle of the 640 by 360 viewport, at (320, 180).
    Camera camera;
    camera.position = {0, 0, 0};
    const auto ahead = ProjectToPixel(camera, viewport, {0, 0, 10});
    ASSERT_TRUE(ahead);
    EXPECT_NEAR(ahead->x, 320.0f, 1e-3f);
    EXPECT_NEAR(ahead->y, 180.0f, 1e-3f);
    EXPECT_GT(ProjectToPixel(camera, viewport, {1, 0, 10})->x, 320.0f) << "+X is to the right: no mirror image";
    EXPECT_LT(ProjectToPixel(camera, viewport, {0, 1, 10})->y, 180.0f) << "+Y is up, rows count down";
    // A point behind must give no pixel at all. Dividing by its negative depth would otherwise put
    // it at the image centre, as if it were ahead.
    EXPECT_FALSE(ProjectToPixel(camera, viewport, {0, 0, -10})) << "behind the camera";

    // Turned a quarter to the right (about +Y), the camera looks along +X.
    camera.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    // The turn takes the forward axis +Z to +X, so this point is now straight ahead and must
    // return to the middle column.
    const auto turned = ProjectToPixel(camera, viewport, {10, 0, 0});
    ASSERT_TRUE(turned);
    EXPECT_NEAR(turned->x, 320.0f, 1e-2f);
}

}  // namespace
}  // namespace engine::render
