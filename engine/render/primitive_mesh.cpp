/*
 * Builds unit-size triangle meshes for the primitives, in a fine or a coarse tessellation.
 * BuildPrimitive picks the shape; the Add functions emit vertices through Builder and hand the
 * returned indices back as triangles and quads. Builder alone decides the winding, so the shape
 * code may list corners in either direction as long as its normals point outward.
 */
#include "engine/render/primitive_mesh.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace engine::render {

namespace {

class Builder {
public:
    explicit Builder(MeshData& mesh) : mesh_(mesh) {}

    // The normal must not be zero, since it is normalised here. The returned index is what
    // Triangle and Quad take.
    std::uint32_t Vertex(glm::vec3 position, glm::vec3 normal, float stretch = 0.0f) {
        mesh_.vertices.push_back({position, glm::normalize(normal), stretch});
        return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
    }

    // Winds the triangle about the mean of its vertex normals; a triangle without area (at a
    // pole) is dropped. Capsule halves are judged pulled apart, where the side band has area.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const glm::vec3 pa = Placed(a), pb = Placed(b), pc = Placed(c);
        // Twice the triangle's area as a vector. The test below compares its squared length, so
        // anything shorter than 1e-6 counts as having no area.
        const glm::vec3 area = glm::cross(pb - pa, pc - pa);
        if (glm::dot(area, area) < 1e-12f) return;
        const glm::vec3 outward = mesh_.vertices[a].normal + mesh_.vertices[b].normal + mesh_.vertices[c].normal;
        if (glm::dot(area, outward) < 0.0f) std::swap(b, c);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }

    // The corners must follow the outline, since the split runs along the diagonal a-c. Where two
    // neighbouring corners coincide, as at a sphere's pole, one half is dropped and the other
    // remains.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

private:
    // Both equator rings of a capsule lie at y = 0. Here they move to +0.5 and -0.5, which gives
    // the band between them a height of 1 and so a usable winding test.
    glm::vec3 Placed(std::uint32_t i) const {
        const MeshVertex& v = mesh_.vertices[i];
        return v.position + glm::vec3(0.0f, 0.5f * v.stretch, 0.0f);
    }

    MeshData& mesh_;
};

void AddBox(Builder& b) {
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            const glm::vec3 n = axes[axis] * sign;
            const glm::vec3 u = axes[(axis + 1) % 3] * 0.5f;
            const glm::vec3 v = axes[(axis + 2) % 3] * 0.5f;
            const glm::vec3 c = n * 0.5f;
            // Faces share no vertices, so that the edges stay sharp: 6 faces of 4 vertices make 24
            // vertices and 36 indices.
            b.Quad(b.Vertex(c - u - v, n), b.Vertex(c + u - v, n), b.Vertex(c + u + v, n), b.Vertex(c - u + v, n));
        }
    }
}

glm::vec3 Around(int i, int segments) {
    const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
    return {std::cos(a), 0.0f, std::sin(a)};
}

// The side has radial normals and the caps vertical ones, so the rims need separate vertices for
// the two.
void AddCylinder(Builder& b, int segments) {
    for (int i = 0; i < segments; ++i) {
        const glm::vec3 d0 = Around(i, segments), d1 = Around(i + 1, segments);
        b.Quad(b.Vertex(d0 * 0.5f + glm::vec3(0, -0.5f, 0), d0), b.Vertex(d1 * 0.5f + glm::vec3(0, -0.5f, 0), d1),
               b.Vertex(d1 * 0.5f + glm::vec3(0, 0.5f, 0), d1), b.Vertex(d0 * 0.5f + glm::vec3(0, 0.5f, 0), d0));
    }
    for (float sign : {1.0f, -1.0f}) {
        const glm::vec3 n{0.0f, sign, 0.0f};
        const std::uint32_t centre = b.Vertex(n * 0.5f, n);
        for (int i = 0; i < segments; ++i) {
            b.Triangle(centre, b.Vertex(Around(i, segments) * 0.5f + n * 0.5f, n),
                       b.Vertex(Around(i + 1, segments) * 0.5f + n * 0.5f, n));
        }
    }
}

// Rings of a sphere of diameter 1 from the top pole down; a capsule splits it at the equator
// into two halves that the shader can pull apart, joined by a band of side quads.
void AddSphere(Builder& b, bool capsule, int segments, int rings) {
    std::vector<std::vector<std::uint32_t>> circles;
    for (int r = 0; r <= rings; ++r) {
        const float theta = glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
        const bool equator = 2 * r == rings;
        // With 12 rings the equator is r = 6. A capsule emits it twice, first with stretch +1 and
        // then with -1, giving 14 circles where a sphere has 13.
        const int copies = capsule && equator ? 2 : 1;
        for (int copy = 0; copy < copies; ++copy) {
            float stretch = 0.0f;
            if (capsule) stretch = (2 * r < rings || (equator && copy == 0)) ? 1.0f : -1.0f;
            std::vector<std::uint32_t> circle;
            // The last point repeats the first, so the seam closes through i + 1 without wrapping
            // the index.
            for (int i = 0; i <= segments; ++i) {
                const glm::vec3 n = Around(i, segments) * std::sin(theta) + glm::vec3(0.0f, std::cos(theta), 0.0f);
                circle.push_back(b.Vertex(n * 0.5f, n, stretch));
            }
            circles.push_back(std::move(circle));
        }
    }
    for (std::size_t r = 0; r + 1 < circles.size(); ++r) {
        for (int i = 0; i < segments; ++i) {
            b.Quad(circles[r][i], circles[r][i + 1], circles[r + 1][i + 1], circles[r + 1][i]);
        }
    }
}

}  // namespace

MeshData BuildPrimitive(Primitive primitive, MeshDetail detail) {
    MeshData mesh;
    Builder b(mesh);
    // Rings must be even so that a capsule splits at a ring.
    const int segments = detail == MeshDetail::High ? 20 : 8;
    const int rings = detail == MeshDetail::High ? 12 : 6;
    switch (primitive) {
        case Primitive::Box: AddBox(b); break;
        case Primitive::Cylinder: AddCylinder(b, segments); break;
        case Primitive::Sphere: AddSphere(b, false, segments, rings); break;
        case Primitive::Capsule: AddSphere(b, true, segments, rings); break;
        case Primitive::Quad: {
            const glm::vec3 n{0, 0, -1};
            b.Quad(b.Vertex({-0.5f, -0.5f, 0}, n), b.Vertex({0.5f, -0.5f, 0}, n), b.Vertex({0.5f, 0.5f, 0}, n),
                   b.Vertex({-0.5f, 0.5f, 0}, n));
            break;
        }
        case Primitive::Plane: {
            const glm::vec3 n{0, 1, 0};
            b.Quad(b.Vertex({-0.5f, 0, -0.5f}, n), b.Vertex({0.5f, 0, -0.5f}, n), b.Vertex({0.5f, 0, 0.5f}, n),
                   b.Vertex({-0.5f, 0, 0.5f}, n));
            break;
        }
    }
    return mesh;
}

}  // namespace engine::render
