// The renderer drawn for real: SDL's offscreen video driver with Mesa's software OpenGL, pixels
// read back and checked where the scene's parts project.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <imgui.h>
#include <stb_image.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/imgui_layer.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "tests/support/temp_dir.h"

namespace engine::render {
namespace {

namespace fs = std::filesystem;

// The size of both the window and the frames' viewports. The tests also read fixed columns and
// rows, such as column 634, that assume it.
constexpr glm::ivec2 kSize{640, 360};

// A pixel's colour with channels from 0 to 1, the scale that scene colours use, so the two can be
// compared directly.
struct Rgb {
    float r, g, b;
    float Max() const { return std::max({r, g, b}); }
    float Min() const { return std::min({r, g, b}); }
};

// Coordinates outside the image are clamped to its border, so a point projected off screen reads
// the nearest edge pixel and not memory beyond the buffer. Alpha is dropped.
Rgb PixelAt(const Image& image, int x, int y) {
    const std::uint8_t* p = image.At(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1));
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

// Whether any pixel within `radius` of the point passes the test.
template <typename Test>
bool AnyNear(const Image& image, glm::vec2 at, int radius, Test test) {
    // Covers a square of 2 * radius + 1 pixels a side: radius 1 tries 9 pixels, which absorbs a
    // projection that lands one pixel off.
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            if (test(PixelAt(image, static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy))) return true;
        }
    }
    return false;
}

// Mostly compares channels with one another, so the test holds over a range of brightness. The
// strip's (0.9, 0.8, 0.1) at 60% is (0.54, 0.48, 0.06), and 0.06 is well under 0.4 * 0.48.
bool IsStripYellow(const Rgb& c) { return c.r > 0.4f && c.g > 0.3f && c.b < c.g * 0.4f; }
bool IsBandBlue(const Rgb& c) { return c.b > c.r + 0.2f && c.b > c.g + 0.1f; }

// A place on the path and its heading; the rotation's local +X points across the path to the
// right.
struct PathPoint {
    glm::vec3 position;
    glm::quat rotation;
};

// A flat strip along the points, kStripWidth wide in palette entry 0, with a band kBandWidth wide
// down its middle in entry 1 standing a little above it; one chunk, drawn the same near and far.
constexpr float kStripWidth = 3.0f, kBandWidth = 1.0f;

// Lays two layers into one mesh, first the wide strip and then the band. Each point adds a left
// and a right vertex per layer, and each gap between points becomes two triangles.
RibbonMesh StripAlong(const std::vector<PathPoint>& points) {
    RibbonMesh mesh;
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    using Layer = std::tuple<float, float, float>;  // width, height, palette entry
    for (const auto& [width, height, material] : {Layer{kStripWidth, 0.02f, 0.0f}, Layer{kBandWidth, 0.05f, 1.0f}}) {
        // Both layers share one vertex array, so a layer's indices must start from where its own
        // vertices begin. With 81 points the strip takes vertices 0 to 161 and the band starts at
        // 162.
        const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
        for (const PathPoint& p : points) {
            const glm::vec3 right = p.rotation * glm::vec3(1, 0, 0), up(0, 1, 0);
            for (float side : {-0.5f, 0.5f}) {
                const glm::vec3 at = p.position + right * (side * width) + up * height;
                mesh.vertices.push_back({at, up, material});
                lo = glm::min(lo, at);
                hi = glm::max(hi, at);
            }
        }
        // Written as i + 1 < size because the size is unsigned: size - 1 would wrap round for an
        // empty path. 81 points give 80 quads, or 480 indices a layer.
        for (std::uint32_t i = 0; i + 1 < points.size(); ++i) {
            // `a` is the left vertex at this point and a + 1 the right one; a + 2 and a + 3 are
            // the same pair at the next point.
            const std::uint32_t a = first + 2 * i;
            // Counter-clockwise seen from above.
            for (std::uint32_t index : {a, a + 2, a + 1, a + 1, a + 2, a + 3}) mesh.indices.push_back(index);
        }
    }
    // The sphere goes round the bounding box of both layers: its centre is the box's middle and
    // its radius half the diagonal, so every vertex lies within it.
    RibbonChunk chunk;
    chunk.centre = (lo + hi) * 0.5f;
    chunk.radius = glm::distance(lo, hi) * 0.5f;
    chunk.baseIndexCount = static_cast<std::uint32_t>(mesh.indices.size());
    chunk.farIndexCount = chunk.baseIndexCount;
    mesh.chunks.push_back(chunk);
    return mesh;
}

// Opens one window and one renderer for the whole suite and shares them between its tests.
// Renderer state therefore carries over from test to test: geometry cached under an id and version
// stays for later frames, and the build counter keeps running, so tests use ids of their own or
// compare with a count taken at their start.
class OffscreenRender : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // A developer may point these elsewhere (say, at an X server); tests default to no display.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // Both variables must be in place before Window::Open, as they are read when the video
        // driver and the OpenGL library start up.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        outputDir_ = std::make_unique<test_support::TempDir>("render");

        auto window = Window::Open({.width = kSize.x, .height = kSize.y, .vsync = false});
        // No window means that the machine cannot run these tests. The reason is kept for SetUp,
        // which skips each test with it, and renderer_ stays null.
        if (!window) {
            skipReason_ = "no OpenGL window here: " + window.error;
            return;
        }
        window_ = std::move(window.object);
        auto renderer = Renderer::Create();
        // A failed assertion here only leaves this function. It is the null check in SetUp that
        // then stops each test from using the missing renderer.
        ASSERT_TRUE(renderer) << renderer.error;  // a context without a renderer is a fault, not a skip
        renderer_ = std::move(renderer.object);
    }

    static void TearDownTestSuite() {
        renderer_.reset();  // its GL objects go while the context lives
        window_.reset();
        outputDir_.reset();
    }

    void SetUp() override {
        // The skip has to come before the null check, because renderer_ is null in that case as
        // well and the test would fail instead of being skipped.
        if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
        ASSERT_NE(renderer_, nullptr);
    }

    // Hands back a copy of the pixels, so a test can draw several frames and compare them
    // afterwards.
    static Image Render(const RenderFrame& frame) {
        renderer_->Draw(frame);
        return window_->ReadPixelsRGBA();
    }

    // The reference layout: the camera 2.5 m up, looking ahead and a little down, a strip that
    // starts just ahead and curves to the right, a red box on the left, fog off so colours are
    // the shaded ones.
    static RenderFrame ReferenceFrame() {
        RenderFrame frame;
        frame.viewport = kSize;
        frame.camera.position = {0.0f, 2.5f, 0.0f};
        // A positive turn about +X tips the forward axis +Z toward -Y, which is down.
        frame.camera.rotation = glm::angleAxis(glm::radians(8.0f), glm::vec3(1, 0, 0));
        frame.sky.visibility = 0.0f;
        // Id 7 and version 1 stand for this exact curve in the renderer's cache. Changing the
        // radius or length in one test only would need another id or version, or the cached shape
        // would be drawn.
        frame.ribbons.push_back(CurvedPiece(7, 150.0f, 80.0f));
        MeshItem box;
        box.primitive = Primitive::Box;
        box.world = glm::translate(glm::mat4(1.0f), kBoxCentre);
        box.size = {2.0f, 2.0f, 2.0f};
        box.colour = {0.85f, 0.10f, 0.10f, 1.0f};
        frame.meshes.push_back(box);
        return frame;
    }

    // The point `s` metres along a curve that starts at (0, 0, 3) heading for +Z and bends toward
    // +X. At radius 150 and s = 16 the yaw is 0.107 rad, and the point is about (0.85, 0, 18.97).
    static PathPoint CurvePoint(float radius, float s) {
        const float yaw = s / radius;
        return {{radius - radius * std::cos(yaw), 0.0f, 3.0f + radius * std::sin(yaw)},
                glm::angleAxis(yaw, glm::vec3(0, 1, 0))};
    }

    // Samples the curve once a metre with both ends included, so a length of 80 gives 81 points. A
    // fraction of a metre in the length is dropped.
    static RibbonPiece CurvedPiece(std::uint64_t id, float radius, float length) {
        std::vector<PathPoint> points;
        for (int s = 0; s <= static_cast<int>(length); ++s) points.push_back(CurvePoint(radius, static_cast<float>(s)));
        RibbonPiece piece;
        piece.id = id;
        piece.version = 1;
        // The points are captured by value because the renderer calls the builder later, while
        // drawing, when the local vector is gone.
        piece.build = [points] { return StripAlong(points); };
        piece.palette[0] = {0.9f, 0.8f, 0.1f};
        piece.palette[1] = {0.1f, 0.2f, 0.9f};
        return piece;
    }

    // With its size of 2, a box centred 1 m up stands exactly on y = 0.
    static constexpr glm::vec3 kBoxCentre{-6.0f, 1.0f, 20.0f};
    static inline std::unique_ptr<Window> window_;
    static inline std::unique_ptr<Renderer> renderer_;
    static inline std::unique_ptr<test_support::TempDir> outputDir_;  // for the PNGs tests write
    // Empty as long as the window opened.
    static inline std::string skipReason_;
};

TEST_F(OffscreenRender, ReferenceSceneShowsSkyBoxGroundAndRibbonWhereTheyProject) {
    const RenderFrame frame = ReferenceFrame();
    const Image image = Render(frame);
    ASSERT_EQ(image.width, kSize.x);
    ASSERT_EQ(image.height, kSize.y);

    // Samples close to the left edge, the middle and close to the right edge, so a sky that fills
    // only part of the width is noticed.
    for (int x : {5, 320, 634}) {
        const Rgb sky = PixelAt(image, x, 4);
        EXPECT_GT(sky.b, sky.r + 0.2f) << "blue sky at the top, column " << x;
        EXPECT_GT(sky.b, 0.75f) << "column " << x;
    }
    const Rgb high = PixelAt(image, 320, 2), low = PixelAt(image, 320, 60);
    EXPECT_LT(high.r, low.r) << "the sky pales toward the horizon";

    const auto box = ProjectToPixel(frame.camera, kSize, kBoxCentre);
    ASSERT_TRUE(box);
    // Judged by ratio, not by exact value, as the shading scales the colour: 0.10 / 0.85 is about
    // 0.12, well under the 0.3 allowed.
    const Rgb red = PixelAt(image, static_cast<int>(box->x), static_cast<int>(box->y));
    EXPECT_GT(red.r, 0.45f);
    EXPECT_LT(red.g, red.r * 0.3f);
    EXPECT_LT(red.b, red.r * 0.3f);

    const Rgb grass = PixelAt(image, 20, kSize.y - 10);
    EXPECT_GT(grass.g, grass.b) << "ground in the bottom corner";
    EXPECT_GT(grass.g + grass.r, 2.0f * grass.b + 0.2f);

    int edgesSeen = 0, bandsSeen = 0;
    for (float s = 8.0f; s <= 16.0f; s += 1.0f) {
        const PathPoint p = CurvePoint(150.0f, s);
        const glm::vec3 right = p.rotation * glm::vec3(1, 0, 0);
        for (float side : {-1.0f, 1.0f}) {
            // (3 + 1) * 0.25 puts the sample 1 m from the centre line, halfway between the band's
            // edge at 0.5 m and the strip's edge at 1.5 m.
            const glm::vec3 edge = p.position + right * side * (kStripWidth + kBandWidth) * 0.25f;
            if (AnyNear(image, *ProjectToPixel(frame.camera, kSize, edge), 1, IsStripYellow)) ++edgesSeen;
        }
        if (AnyNear(image, *ProjectToPixel(frame.camera, kSize, p.position), 1, IsBandBlue)) ++bandsSeen;
    }
    EXPECT_EQ(edgesSeen, 18) << "the strip's first colour on both sides at each of 9 places along the curve";
    EXPECT_EQ(bandsSeen, 9) << "its second colour down the middle at each of 9 places";

    const fs::path png = outputDir_->path() / "reference.png";
    // No other frame may be drawn between Render and this call, since the file is compared with
    // the image read above.
    ASSERT_TRUE(window_->WritePng(png.string())) << "writing " << png;
    int width = 0, height = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, which the factor of 4 in
    // the offset below depends on. The deleter frees the pixels even when an assertion returns
    // early.
    std::unique_ptr<stbi_uc, void (*)(void*)> decoded(stbi_load(png.c_str(), &width, &height, &channels, 4),
                                                      stbi_image_free);
    ASSERT_NE(decoded, nullptr) << stbi_failure_reason();
    EXPECT_EQ(width, kSize.x);
    EXPECT_EQ(height, kSize.y);
    const std::size_t at = (static_cast<std::size_t>(box->y) * width + static_cast<std::size_t>(box->x)) * 4;
    EXPECT_EQ(decoded.get()[at], image.rgba[at]) << "the file holds the frame, rows from the top";
}

TEST_F(OffscreenRender, FacesAreShadedByTheSunWithEitherCameraConvention) {
    // Seen from above at 45 degrees, a box's top is lit by ambient plus sun at its angle; a wrong
    // front-face choice would show the box's inner bottom instead, in shadow.
    RenderFrame frame;
    frame.viewport = kSize;
    frame.sky.visibility = 0.0f;
    frame.ground.visible = false;
    // The sun stands straight overhead, in line with the top face's normal, so that face receives
    // its full colour.
    frame.sun.direction = {0.0f, 1.0f, 0.0f};
    frame.sun.colour = {0.5f, 0.5f, 0.5f};
    frame.sun.ambient = {0.3f, 0.3f, 0.3f};
    frame.sun.groundAmbient = {0.1f, 0.1f, 0.1f};
    frame.camera.position = {0.0f, 10.0f, -10.0f};
    // From (0, 10, -10), 45 degrees down is exactly toward the origin, where the box sits.
    frame.camera.rotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(1, 0, 0));
    MeshItem box;
    box.size = {6.0f, 1.0f, 6.0f};
    box.colour = {0.2f, 0.8f, 0.4f, 1.0f};
    frame.meshes.push_back(box);
    // Ambient plus full sun is 0.8, so the top should read (0.16, 0.64, 0.32). Those values are
    // far enough apart to show swapped channels.
    const glm::vec3 expected = glm::vec3(box.colour) * (0.3f + 0.5f);

    // The same view as a ready right-handed view matrix: eye looking down -Z toward the box.
    RenderFrame ready = frame;
    // lookAt builds a right-handed view in which +X falls on the left here, while the engine
    // camera has it on the right. The box's triangles therefore wind the opposite way on screen,
    // and the renderer must choose the front face to match.
    ready.camera.matrices =
        CameraMatrices{glm::lookAt(glm::vec3(0, 10, -10), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0)),
                       glm::perspective(glm::radians(60.0f), static_cast<float>(kSize.x) / kSize.y, 0.3f, 100.0f)};

    for (const RenderFrame* f : {&frame, &ready}) {
        const Image image = Render(*f);
        // The middle of the top face: the box is 1 m high and centred on the origin.
        const auto top = ProjectToPixel(f->camera, kSize, {0.0f, 0.5f, 0.0f});
        ASSERT_TRUE(top);
        const Rgb c = PixelAt(image, static_cast<int>(top->x), static_cast<int>(top->y));
        const bool readyMatrices = f->camera.matrices.has_value();
        EXPECT_NEAR(c.r, expected.r, 0.02f) << (readyMatrices ? "ready matrices" : "engine camera");
        EXPECT_NEAR(c.g, expected.g, 0.02f) << (readyMatrices ? "ready matrices" : "engine camera");
        EXPECT_NEAR(c.b, expected.b, 0.02f) << (readyMatrices ? "ready matrices" : "engine camera");
    }
}

TEST_F(OffscreenRender, RibbonGeometryIsBuiltOncePerPieceVersionAndLetGoWhenUnused) {
    RenderFrame frame = ReferenceFrame();
    frame.ribbons[0].id = 101;  // not cached by another test in this process
    // The counter runs on through the whole suite, so the checks below look only at the increase
    // over this value.
    const std::uint64_t before = renderer_->stats().ribbonBuilds;
    for (int i = 0; i < 3; ++i) renderer_->Draw(frame);
    EXPECT_EQ(renderer_->stats().ribbonBuilds, before + 1) << "the same version is drawn from the cache";

    frame.ribbons[0].palette[0] = {0.9f, 0.2f, 0.2f};
    // Recolouring leaves the id and version alone. Palette entries are looked up by the number
    // stored in the vertices, so the geometry stays valid.
    const Image recoloured = Render(frame);
    EXPECT_EQ(renderer_->stats().ribbonBuilds, before + 1) << "colours need no rebuild";

    frame.ribbons[0].version = 2;
    renderer_->Draw(frame);
    EXPECT_EQ(renderer_->stats().ribbonBuilds, before + 2) << "a new version is rebuilt";

    frame.ribbons.push_back(CurvedPiece(102, 60.0f, 40.0f));
    renderer_->Draw(frame);
    EXPECT_EQ(renderer_->stats().ribbonBuilds, before + 3);
    // At least two, as pieces drawn by earlier tests may still be waiting to be dropped.
    EXPECT_GE(renderer_->stats().ribbonPiecesCached, 2);

    // Removes 102 from the frame while 101 is still drawn, so only 102 grows stale in the loop
    // below.
    frame.ribbons.pop_back();
    for (int i = 0; i < Renderer::kRibbonCacheFrames; ++i) renderer_->Draw(frame);
    // Pieces of earlier tests in this process have gone by now; 102 has not.
    EXPECT_EQ(renderer_->stats().ribbonPiecesCached, 2) << "kept a while for a piece that comes back";
    // This is the first draw past the limit: after exactly kRibbonCacheFrames unused frames the
    // piece is still held, and one more lets it go.
    renderer_->Draw(frame);
    EXPECT_EQ(renderer_->stats().ribbonPiecesCached, 1) << "let go after kRibbonCacheFrames frames unused";
    EXPECT_EQ(renderer_->stats().ribbonBuilds, before + 3);
}

TEST_F(OffscreenRender, LampLightsNearbyFacesAndGlowsOnlyWhenOn) {
    RenderFrame frame = ReferenceFrame();
    frame.ribbons.clear();
    frame.sun.colour = {0.2f, 0.2f, 0.2f};  // dusk, so that the lamp shows
    MeshItem wall;
    wall.primitive = Primitive::Quad;
    // The wall covers x and y from 0 to 4 at z = 12. The lamp hangs 1 m in front of its middle, on
    // the camera's side.
    wall.world = glm::translate(glm::mat4(1.0f), glm::vec3(2.0f, 2.0f, 12.0f));
    wall.size = {4.0f, 4.0f, 0.0f};
    wall.colour = {0.6f, 0.6f, 0.6f, 1.0f};
    frame.meshes.push_back(wall);
    Light lamp;
    lamp.position = {2.0f, 2.0f, 11.0f};
    lamp.colour = {1.0f, 0.8f, 0.4f};
    lamp.intensity = 1.5f;
    lamp.range = 2.5f;
    lamp.glowSize = 0.5f;
    lamp.enabled = false;
    frame.lights.push_back(lamp);

    const Image off = Render(frame);
    EXPECT_EQ(renderer_->stats().lightsUsed, 0);
    frame.lights[0].enabled = true;
    const Image on = Render(frame);
    EXPECT_EQ(renderer_->stats().lightsUsed, 1);

    // sqrt(1.2^2 + 1^2) = 1.56 m from the lamp, inside its 2.5 m range yet to the side of the
    // glow. The far corner sampled later is sqrt(1.9^2 + 1.9^2 + 1^2) = 2.87 m away.
    const glm::vec3 besideLamp{3.2f, 2.0f, 12.0f};
    const auto wallBesideLamp = ProjectToPixel(frame.camera, kSize, besideLamp);
    const auto glow = ProjectToPixel(frame.camera, kSize, lamp.position);
    ASSERT_TRUE(wallBesideLamp && glow);
    const Rgb litOff = PixelAt(off, static_cast<int>(wallBesideLamp->x), static_cast<int>(wallBesideLamp->y));
    const Rgb litOn = PixelAt(on, static_cast<int>(wallBesideLamp->x), static_cast<int>(wallBesideLamp->y));
    EXPECT_GT(litOn.r, litOff.r + 0.15f) << "the wall beside the lamp is lit";
    EXPECT_GT(litOn.r, litOn.b + 0.1f) << "in the lamp's warm colour";
    const Rgb glowOff = PixelAt(off, static_cast<int>(glow->x), static_cast<int>(glow->y));
    const Rgb glowOn = PixelAt(on, static_cast<int>(glow->x), static_cast<int>(glow->y));
    EXPECT_GT(glowOn.r, 0.95f) << "the lamp itself glows";
    EXPECT_LT(glowOff.r, 0.8f);

    const auto farWall = ProjectToPixel(frame.camera, kSize, {0.1f, 0.1f, 12.0f});  // beyond the lamp's range
    ASSERT_TRUE(farWall);
    const Rgb farOff = PixelAt(off, static_cast<int>(farWall->x), static_cast<int>(farWall->y));
    const Rgb farOn = PixelAt(on, static_cast<int>(farWall->x), static_cast<int>(farWall->y));
    // The margin admits a rounding difference of one 8-bit step but not two.
    EXPECT_NEAR(farOn.r, farOff.r, 1.5f / 255.0f) << "out of range stays as it was";

    // A spot light lights the wall only where its cone falls.
    struct Case {
        glm::vec3 direction;
        bool lights;
    };
    // From the lamp, the sampled spot lies about 50 degrees to the right of +Z. The first
    // direction points 45 degrees to the right and misses it by only 5 degrees; the second is 95
    // degrees off, and the third faces back toward the camera.
    const Case spots[] = {{{0.7f, 0.0f, 0.7f}, true}, {{-0.7f, 0.0f, 0.7f}, false}, {{0.0f, 0.0f, -1.0f}, false}};
    for (const Case& c : spots) {
        frame.lights[0].kind = LightKind::Spot;
        frame.lights[0].spotAngle = 40.0f;
        frame.lights[0].direction = c.direction;
        // Without the glow, any brightening at the sampled pixel comes from the light falling on
        // the wall.
        frame.lights[0].glowSize = 0.0f;
        const Image spot = Render(frame);
        const Rgb lit = PixelAt(spot, static_cast<int>(wallBesideLamp->x), static_cast<int>(wallBesideLamp->y));
        if (c.lights) {
            EXPECT_GT(lit.r, litOff.r + 0.15f) << "spot toward " << c.direction.x << ", " << c.direction.z;
        } else {
            EXPECT_NEAR(lit.r, litOff.r, 1.5f / 255.0f) << "spot toward " << c.direction.x << ", " << c.direction.z;
        }
    }
}

TEST_F(OffscreenRender, HeightfieldHillHidesTheSkyBehindIt) {
    RenderFrame frame = ReferenceFrame();
    frame.ribbons.clear();
    frame.meshes.clear();
    // A ridge 12 m high, 60 m ahead, across the view.
    Heightfield hill;
    // 41 columns and 21 rows at 5 m spacing cover x from -100 to 100 and z from 20 to 120, wide
    // enough to cross the view.
    hill.id = 5;
    hill.version = 1;
    hill.columns = 41;
    hill.rows = 21;
    hill.cellSize = 5.0f;
    hill.origin = {-100.0f, 20.0f};
    auto heights = std::make_shared<std::vector<float>>();
    // Stored row by row, z outside and x inside. Row 8 is z = 60, where the height is the full 12
    // m; row 10, at z = 70, is down to about 6 m.
    for (int z = 0; z < hill.rows; ++z) {
        for (int x = 0; x < hill.columns; ++x)
            heights->push_back(12.0f * std::exp(-std::pow((20.0f + z * 5.0f - 60.0f) / 12.0f, 2.0f)));
    }
    hill.heights = heights;
    // This point is 9 m up under the 12 m crest, so the line of sight to it meets the near slope
    // first. Without the hill it passes above the ground into the sky.
    const auto ridge = ProjectToPixel(frame.camera, kSize, {0.0f, 9.0f, 60.0f});
    ASSERT_TRUE(ridge);

    const Image flat = Render(frame);
    frame.ground.heightfield = hill;
    const Image hilly = Render(frame);
    const Rgb before = PixelAt(flat, static_cast<int>(ridge->x), static_cast<int>(ridge->y));
    const Rgb after = PixelAt(hilly, static_cast<int>(ridge->x), static_cast<int>(ridge->y));
    EXPECT_GT(before.b, before.g) << "sky there without the hill";
    EXPECT_GT(after.g, after.b) << "grass on the hillside";

    // Sinks the field but leaves id and version alone, so the picture must stay the same byte for
    // byte. A caller that changes heights has to raise the version for them to show.
    frame.ground.heightfield->heights = std::make_shared<std::vector<float>>(heights->size(), -1.0f);
    const Image stale = Render(frame);
    EXPECT_EQ(stale.rgba, hilly.rgba) << "the same id and version are drawn from the cache";
    frame.ground.heightfield->version = 2;
    const Image sunk = Render(frame);
    const Rgb gone = PixelAt(sunk, static_cast<int>(ridge->x), static_cast<int>(ridge->y));
    EXPECT_GT(gone.b, gone.g) << "a new version is rebuilt: the sunken field is under the plane";
}

TEST_F(OffscreenRender, BoardLabelAndParticlesShowWhereTheyStand) {
    RenderFrame frame = ReferenceFrame();
    frame.ribbons.clear();
    // The board spans x from 2.2 to 3.8 and y from 2.0 to 3.0, and its centre is level with the
    // camera's 2.5 m.
    MeshItem board;
    board.primitive = Primitive::Quad;
    board.world = glm::translate(glm::mat4(1.0f), glm::vec3(3.0f, 2.5f, 10.0f));
    board.size = {1.6f, 1.0f, 0.0f};
    board.colour = {1.0f, 1.0f, 1.0f, 1.0f};
    frame.meshes.push_back(board);
    TextLabel label;
    label.text = "80";
    label.world = board.world;  // on the board's face: the polygon offset must win
    label.height = 0.6f;
    label.colour = {0.0f, 0.0f, 0.0f, 1.0f};
    frame.labels.push_back(label);
    Particle smoke;
    smoke.position = {-3.0f, 5.0f, 12.0f};
    smoke.size = 2.0f;
    smoke.colour = {0.2f, 0.2f, 0.2f, 0.9f};
    frame.particles.push_back(smoke);

    const Image image = Render(frame);
    EXPECT_EQ(renderer_->stats().labelsDrawn, 1);
    EXPECT_EQ(renderer_->stats().particlesDrawn, 1);

    // Count dark pixels over the board's face: digits are there, the board's rim is not.
    const auto lo = ProjectToPixel(frame.camera, kSize, {2.3f, 2.9f, 10.0f});
    // `lo` is the upper left corner and `hi` the lower right, because rows count downward. Both
    // lie 0.1 m inside the board, so the count leaves out its rim.
    const auto hi = ProjectToPixel(frame.camera, kSize, {3.7f, 2.1f, 10.0f});
    ASSERT_TRUE(lo && hi);
    int dark = 0, light = 0;
    for (int y = static_cast<int>(lo->y); y <= static_cast<int>(hi->y); ++y) {
        for (int x = static_cast<int>(lo->x); x <= static_cast<int>(hi->x); ++x) {
            const Rgb c = PixelAt(image, x, y);
            // Greys between the two limits, such as the smoothed borders of the digits, count as
            // neither dark nor light.
            if (c.Max() < 0.15f) ++dark;
            if (c.Min() > 0.6f) ++light;
        }
    }
    EXPECT_GT(dark, 150) << "the digits";
    EXPECT_GT(light, dark) << "on a white board";

    // Turned edge-on to the camera, a board's text vanishes unless it faces the camera.
    for (bool faceCamera : {false, true}) {
        RenderFrame edgeOn = frame;
        // The board was added last, so this removes it and keeps the box; only the label is then
        // left in the counted area.
        edgeOn.meshes.pop_back();
        // The label's reading direction along the line of sight (the board is at eye height).
        const glm::vec3 sight = glm::normalize(glm::vec3(board.world[3]) - frame.camera.position);
        // A turn by phi about +Y sends +X to (cos phi, 0, -sin phi), so atan2(-z, x) lays the
        // text's reading direction along the sight line. For the offset (3, 0, 10) that is about
        // -73 degrees.
        edgeOn.labels[0].world =
            board.world * glm::mat4_cast(glm::angleAxis(std::atan2(-sight.z, sight.x), glm::vec3(0, 1, 0)));
        edgeOn.labels[0].colour = {1.0f, 0.0f, 0.0f, 1.0f};
        edgeOn.labels[0].faceCamera = faceCamera;
        const Image seen = Render(edgeOn);
        int red = 0;
        for (int y = static_cast<int>(lo->y); y <= static_cast<int>(hi->y); ++y) {
            for (int x = static_cast<int>(lo->x); x <= static_cast<int>(hi->x); ++x) {
                const Rgb c = PixelAt(seen, x, y);
                if (c.r > 0.8f && c.g < 0.2f) ++red;
            }
        }
        if (faceCamera) {
            EXPECT_GT(red, 150) << "turned toward the camera";
        } else {
            EXPECT_LT(red, 20) << "edge-on";
        }
    }

    // The puff hangs at 5 m, above the camera, so it is the sky that it has to darken.
    const auto puff = ProjectToPixel(frame.camera, kSize, smoke.position);
    ASSERT_TRUE(puff);
    const Rgb centre = PixelAt(image, static_cast<int>(puff->x), static_cast<int>(puff->y));
    EXPECT_LT(centre.b, 0.35f) << "dark smoke over the sky";
}

TEST_F(OffscreenRender, ImGuiDrawsOverTheSceneWithoutASettingsFile) {
    auto layer = ImGuiLayer::Create(*window_);
    ASSERT_TRUE(layer) << layer.error;
    EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr);
    EXPECT_FALSE(ImGuiLayer::Create(*window_)) << "one layer at a time";

    int calls = 0;
    // The scene has to be drawn first, since the layer paints over what is already in the window.
    renderer_->Draw(ReferenceFrame());
    layer.object->Frame([&] {
        ++calls;
        // Corners are in pixels from the top left, so (30, 25) falls inside the rectangle and
        // (100, 25) to the right of it. Opaque magenta has no green, which tells it from the blue
        // sky.
        ImGui::GetForegroundDrawList()->AddRectFilled({10, 10}, {60, 40}, IM_COL32(255, 0, 255, 255));
    });
    const Image image = window_->ReadPixelsRGBA();
    EXPECT_EQ(calls, 1);
    const Rgb c = PixelAt(image, 30, 25);
    EXPECT_NEAR(c.r, 1.0f, 0.01f);
    EXPECT_NEAR(c.g, 0.0f, 0.01f);
    EXPECT_NEAR(c.b, 1.0f, 0.01f);
    EXPECT_GT(PixelAt(image, 100, 25).b, 0.7f) << "the sky around the UI is untouched";

    // The first layer must be gone before another can be created. The new one is a temporary that
    // is destroyed at the end of its statement, so nothing is left for later tests.
    layer.object.reset();
    EXPECT_TRUE(ImGuiLayer::Create(*window_)) << "a new layer once the old one is gone";
}

TEST_F(OffscreenRender, WritePngReportsAPathItCannotWrite) {
    // The parent directory does not exist, so the file cannot be opened. The message must name the
    // path, so that the user can tell which one failed.
    const Status status = window_->WritePng((outputDir_->path() / "no-such-dir" / "shot.png").string());
    EXPECT_FALSE(status);
    EXPECT_NE(status.message.find("no-such-dir"), std::string::npos) << status.message;
    // An image without pixels is refused as well, even though its path could be written.
    EXPECT_FALSE(WritePng((outputDir_->path() / "empty.png").string(), Image{}));
}

TEST(Display, AnUnknownVideoDriverIsNoDisplayWithAReason) {
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::string saved = previous != nullptr ? previous : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    std::string reason;
    EXPECT_FALSE(Window::HasDisplay(&reason));
    EXPECT_FALSE(reason.empty());
    auto window = Window::Open();
    EXPECT_FALSE(window);
    EXPECT_NE(window.error.find("video"), std::string::npos) << window.error;
    // The environment belongs to the whole process, so the old state is put back for the tests
    // that follow. A variable that was not set is removed, as an empty value is not the same as
    // none.
    if (previous != nullptr)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");

    // The working driver is tried after the failed one, which shows that the earlier failure does
    // not stick in the process.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_TRUE(Window::HasDisplay(&reason)) << reason;
    if (previous != nullptr)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace engine::render
