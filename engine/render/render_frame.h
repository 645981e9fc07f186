#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

// What the renderer draws in one frame, as plain data. The front end walks the scene into this
// list; the renderer never sees scene objects.
//
// World space is the engine's: Y up, and a rotation's forward, right and up are its +Z, +X and +Y
// axes (the same as Transform::forward/right/up). A camera looks along its forward. Lengths are
// metres, angles degrees, colours linear RGB(A) in 0..1 as they are to appear on screen.
namespace engine::render {

struct CameraMatrices {
    glm::mat4 view{1.0f};        // world to OpenGL eye space (looking down -Z)
    glm::mat4 projection{1.0f};  // eye to clip space
};

struct Camera {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float verticalFov = 60.0f;
    float nearPlane = 0.3f;
    float farPlane = 6000.0f;
    // When set, these are used as they stand and the fields above are ignored.
    std::optional<CameraMatrices> matrices;
};

struct Sky {
    glm::vec3 zenith{0.27f, 0.50f, 0.86f};
    glm::vec3 horizon{0.76f, 0.85f, 0.94f};
    // Distance at which fog has all but hidden an object (fog colour is the horizon's).
    // Zero or less turns fog off.
    float visibility = 2500.0f;
};

struct Sun {
    glm::vec3 direction{0.45f, 0.75f, -0.35f};  // from the scene toward the sun; need not be unit
    glm::vec3 colour{1.0f, 0.95f, 0.85f};
    glm::vec3 ambient{0.42f, 0.46f, 0.52f};        // light from the sky on upward faces
    glm::vec3 groundAmbient{0.30f, 0.28f, 0.24f};  // bounce light on downward faces
    bool showDisc = true;                          // draw the sun in the sky
};

// A coarse terrain: heights on a regular grid in the XZ plane, row-major with `columns` values
// per row, the first at `origin` (x, z). Cached by the renderer per id until `version` changes.
struct Heightfield {
    std::uint64_t id = 0;
    std::uint64_t version = 0;
    int columns = 0;
    int rows = 0;
    float cellSize = 10.0f;
    glm::vec2 origin{0.0f};
    std::shared_ptr<const std::vector<float>> heights;
};

struct Ground {
    bool visible = true;
    float height = 0.0f;  // a plane out to the horizon at this height
    glm::vec3 colour{0.36f, 0.43f, 0.22f};
    glm::vec3 detailColour{0.45f, 0.39f, 0.26f};  // brown patches mixed in for a sense of motion
    std::optional<Heightfield> heightfield;       // drawn with the same colours, over the plane
};

enum class Primitive {
    Box,       // size = full extents
    Cylinder,  // axis Y; size = (diameter x, height, diameter z)
    Sphere,    // size = diameters
    Capsule,   // axis Y; size = (diameter x, total height, diameter z); the caps stay round
    Quad,      // in the local XY plane, facing -Z; size = (width, height, -); two-sided
    Plane,     // in the local XZ plane, facing +Y; size = (width, -, depth); two-sided
};

struct MeshItem {
    Primitive primitive = Primitive::Box;
    glm::mat4 world{1.0f};  // object to world; may carry scale as well as `size`
    glm::vec3 size{1.0f};
    glm::vec4 colour{0.8f, 0.8f, 0.8f, 1.0f};  // alpha is ignored: meshes are opaque
    bool emissive = false;                     // drawn at full colour, unlit (a lamp that is on)
};

// A vertex of a ribbon: its colour is one of the piece's palette entries, so colours can change
// without a rebuild.
struct RibbonVertex {
    glm::vec3 position;
    glm::vec3 normal;
    float material;  // 0, 1 or 2: the palette entry
};

// A run of a ribbon, culled and drawn as one. Near the camera it is drawn whole (the base, then
// straight after it the detail); beyond Renderer::kRibbonDetailDistance only its far range, a
// coarser stand-in where fine detail would be under a pixel and only shimmer.
struct RibbonChunk {
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
    std::uint32_t firstIndex = 0;
    std::uint32_t baseIndexCount = 0;
    std::uint32_t detailIndexCount = 0;  // straight after the base
    std::uint32_t farFirstIndex = 0;
    std::uint32_t farIndexCount = 0;
};

struct RibbonMesh {
    std::vector<RibbonVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<RibbonChunk> chunks;
};

// A long static mesh along a path, in world space. The renderer calls `build` once per
// (id, version) and keeps the result: give each piece a stable id, unique in the frame, and bump
// `version` whenever what `build` makes would change (the palette may change freely).
struct RibbonPiece {
    std::uint64_t id = 0;
    std::uint64_t version = 0;
    std::function<RibbonMesh()> build;
    glm::vec3 palette[3] = {glm::vec3(0.8f), glm::vec3(0.5f), glm::vec3(0.3f)};
};

enum class ParticleBlend { Alpha, Additive };

// A camera-facing soft disc: smoke (alpha-blended) or sparks (additive).
struct Particle {
    glm::vec3 position{0.0f};
    float size = 1.0f;  // diameter
    glm::vec4 colour{1.0f};
    ParticleBlend blend = ParticleBlend::Alpha;
};

enum class LightKind { Point, Spot };

// A lamp. When enabled it lights meshes, ribbons and ground within `range`, and shows a glow at
// its position; when off it does nothing. The eight enabled lights nearest the camera count.
struct Light {
    LightKind kind = LightKind::Point;
    bool enabled = true;
    glm::vec3 position{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // spot only
    float spotAngle = 45.0f;                // spot only: full cone angle
    glm::vec3 colour{1.0f, 0.9f, 0.7f};
    float intensity = 1.0f;
    float range = 10.0f;
    float glowSize = 0.6f;  // diameter of the glow; zero for none
};

// Text in the world, for boards: the text lies in the label's local XY plane, centred on its
// origin, reading along +X with +Y up, seen from the -Z side (a label with the camera's rotation
// reads straight on). Printable ASCII in a built-in segment font; '\n' breaks lines.
struct TextLabel {
    std::string text;
    glm::mat4 world{1.0f};
    float height = 0.5f;  // of a capital letter, in metres
    glm::vec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    bool faceCamera = false;  // turn toward the camera, keeping the position
};

struct RenderFrame {
    Camera camera;
    glm::ivec2 viewport{1280, 720};
    Sky sky;
    Sun sun;
    Ground ground;
    std::vector<MeshItem> meshes;
    std::vector<RibbonPiece> ribbons;
    std::vector<Particle> particles;
    std::vector<Light> lights;
    std::vector<TextLabel> labels;
};

// The matrices the renderer uses for a camera, so that the front end can place things on screen
// (ImGui overlays) exactly where the renderer draws them.
glm::mat4 ViewMatrix(const Camera& camera);
glm::mat4 ProjectionMatrix(const Camera& camera, glm::ivec2 viewport);
// Pixel of a world point, origin top left, y down; empty when the point is behind the camera.
std::optional<glm::vec2> ProjectToPixel(const Camera& camera, glm::ivec2 viewport, const glm::vec3& world);

}  // namespace engine::render
