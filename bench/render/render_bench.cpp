// Frames per second of a heavy scene at 1280x720, drawn offscreen with Mesa's software OpenGL
// unless SDL_VIDEODRIVER says otherwise. Figures are in docs/performance-render.md.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "app/desktop/track_mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace {

using namespace engine::render;
using desktop::BuildTrackMesh;
using desktop::TrackMesh;
using desktop::TrackPiece;
using desktop::TrackPoint;

// Times two jobs: drawing a fixed, heavy scene through the renderer, and building the mesh of one
// track piece without a window. One generated route feeds both, and its points also place the
// train, lineside objects, particles, lamps, boards and camera. Nothing is random, so repeated
// runs draw the same input. The window must be open before a renderer is created and is kept for
// the whole process, while scene and renderer are built anew on each call of the drawing
// benchmark.
constexpr glm::ivec2 kViewport{1280, 720};
// Must stay a whole multiple of kPieceMetres, or the last piece's range would run past the end of
// the route. The lineside items need at least 1,417 m, as the last one stands at 40 + 459 * 3.
constexpr int kTrackMetres = 10000;
constexpr int kPieceMetres = 1000;

// A meandering route sampled every metre: curvature swings between left and right bends of
// about 400 m radius.
std::vector<TrackPoint> Route() {
    std::vector<TrackPoint> points;
    glm::vec3 position(0.0f);
    float heading = 0.0f;
    for (int s = 0; s <= kTrackMetres; ++s) {
        points.push_back({position, glm::angleAxis(heading, glm::vec3(0, 1, 0))});
        // A turn of at most 1/400 rad per 1 m step gives the 400 m radius. The sine changes sign
        // about every 2,200 m (700 * pi). Turning before stepping makes each later point face
        // along the step that led to it.
        heading += std::sin(static_cast<float>(s) / 700.0f) / 400.0f;
        position += glm::vec3(std::sin(heading), 0.0f, std::cos(heading));
    }
    return points;
}

struct HeavyScene {
    std::vector<TrackPoint> route = Route();
    RenderFrame frame;

    explicit HeavyScene(bool overview) {
        frame.viewport = kViewport;
        for (int piece = 0; piece * kPieceMetres < kTrackMetres; ++piece) {
            TrackPiece p;
            p.id = static_cast<std::uint64_t>(piece + 1);
            p.version = 1;
            // Neighbours share an end point: piece 0 holds points 0 to 1000 and piece 1 holds 1000
            // to 2000. Without the + 1 there would be a 1 m gap at each joint.
            p.points = std::make_shared<std::vector<TrackPoint>>(route.begin() + piece * kPieceMetres,
                                                                 route.begin() + (piece + 1) * kPieceMetres + 1);
            frame.ribbons.push_back(desktop::ToRibbon(p));
        }
        // 500 meshes along the first 1.5 km: a train of 40 boxes, then lineside things.
        const Primitive kinds[] = {Primitive::Box, Primitive::Cylinder, Primitive::Sphere, Primitive::Capsule,
                                   Primitive::Quad};
        for (int i = 0; i < 500; ++i) {
            MeshItem item;
            if (i < 40) {
                // Boxes 13 m long every 14 m leave gaps of about 1 m.
                const TrackPoint& at = route[static_cast<std::size_t>(60 + i * 14)];
                item.world =
                    glm::translate(glm::mat4(1.0f), at.position + glm::vec3(0, 2.2f, 0)) * glm::mat4_cast(at.rotation);
                item.size = {3.0f, 3.8f, 13.0f};
                item.colour = {0.2f, 0.3f, 0.6f, 1.0f};
            } else {
                const TrackPoint& at = route[static_cast<std::size_t>(40 + (i - 40) * 3)];
                const float side = (i % 2 == 0) ? 1.0f : -1.0f;
                // Turning the offset by the track's rotation keeps it square to the line in bends,
                // 4 to 10 m out on alternating sides.
                const glm::vec3 place = at.position + (at.rotation * glm::vec3(side * (4.0f + (i % 7)), 0, 0));
                item.primitive = kinds[i % 5];
                item.size = item.primitive == Primitive::Quad ? glm::vec3(1.0f, 1.0f, 0.0f)
                                                              : glm::vec3(1.0f, 2.0f + (i % 3), 1.0f);
                // The lift of half the height stands the item at track level: one 3 m tall is
                // centred at 1.5 m.
                item.world = glm::translate(glm::mat4(1.0f), place + glm::vec3(0, item.size.y * 0.5f, 0)) *
                             glm::mat4_cast(at.rotation);
                item.colour = {0.3f + 0.1f * (i % 5), 0.5f, 0.3f + 0.1f * (i % 3), 1.0f};
                item.emissive = i % 50 == 0;
            }
            frame.meshes.push_back(item);
        }
        // 200 particles: a smoke plume over the locomotive and sparks at its wheels.
        const glm::vec3 chimney = route[60].position + glm::vec3(0, 4.5f, 0);
        for (int i = 0; i < 200; ++i) {
            Particle p;
            if (i < 150) {
                // These offsets are in world axes, which trails the smoke back along the line
                // because the route still runs almost along +Z at metre 60. The last puff is about
                // 22 m up and 30 m back.
                p.position = chimney + glm::vec3(0.1f * (i % 5), 0.15f * i, -0.2f * i);
                p.size = 0.8f + 0.04f * i;
                p.colour = {0.35f, 0.35f, 0.35f, 0.5f};
            } else {
                p.position = route[60].position + glm::vec3(0.8f * ((i % 2) * 2 - 1), 0.35f, 0.1f * (i % 10));
                p.size = 0.12f;
                p.colour = {1.0f, 0.7f, 0.25f, 1.0f};
                p.blend = ParticleBlend::Additive;
            }
            frame.particles.push_back(p);
        }
        for (int i = 0; i < 12; ++i) {
            Light lamp;
            lamp.position = route[static_cast<std::size_t>(100 + i * 60)].position + glm::vec3(3.0f, 4.0f, 0.0f);
            // Lamps 0, 3, 6 and 9 are off, so eight of the twelve are lit.
            lamp.enabled = i % 3 != 0;
            frame.lights.push_back(lamp);
            TextLabel board;
            board.text = std::to_string(40 + 10 * i);
            board.world = glm::translate(glm::mat4(1.0f), lamp.position - glm::vec3(0, 1.0f, 0));
            frame.labels.push_back(board);
        }
        if (overview) {
            // High above the line looking down along it: far more track and meshes in view.
            frame.camera.position = route[0].position + glm::vec3(-150.0f, 250.0f, -150.0f);
            // The pitch is applied first and the yaw about the world's vertical second; swapped,
            // the horizon would tilt.
            frame.camera.rotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)) *
                                    glm::angleAxis(glm::radians(35.0f), glm::vec3(1, 0, 0));
        } else {
            // In the cab: 3 m over the track, looking along it.
            frame.camera.position = route[30].position + glm::vec3(0, 3.0f, 0);
            frame.camera.rotation = route[30].rotation * glm::angleAxis(glm::radians(4.0f), glm::vec3(1, 0, 0));
        }
    }
};

// The benchmark library may call a benchmark function several times, so the window is opened once
// and shared. A failed attempt is remembered too: later calls get the same error back without
// trying again.
std::unique_ptr<Window>& SharedWindow(std::string& error) {
    static std::unique_ptr<Window> window;
    static std::string openError;
    static bool tried = false;
    if (!tried) {
        tried = true;
        // The final 0 keeps a value the user has already set. This has to come before the window
        // is opened, since SDL reads the variable when video starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("XDG_RUNTIME_DIR", "/tmp", 0);
        auto opened = Window::Open({.width = kViewport.x, .height = kViewport.y, .vsync = false});
        window = std::move(opened.object);
        openError = opened.error;
    }
    error = openError;
    return window;
}

void BM_RenderFrame(benchmark::State& state) {
    std::string error;
    auto& window = SharedWindow(error);
    if (!window) {
        state.SkipWithError(("no OpenGL window: " + error).c_str());
        return;
    }
    auto renderer = Renderer::Create();
    if (!renderer) {
        state.SkipWithError(renderer.error.c_str());
        return;
    }
    const HeavyScene scene(state.range(0) == 1);
    renderer.object->Draw(scene.frame);  // builds the track cache outside the timing
    window->Finish();
    for (auto _ : state) {
        renderer.object->Draw(scene.frame);
        // Waiting inside the loop charges each frame's drawing to its own iteration instead of
        // leaving it queued.
        window->Finish();
    }
    const RenderStats& stats = renderer.object->stats();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = stats.drawCalls;
    state.counters["meshes"] = stats.meshesDrawn;
    state.counters["chunks"] = stats.ribbonChunksDrawn;
    state.SetLabel(state.range(0) == 1 ? "overview" : "cab view");
    // Taken after the loop, so writing the image costs no measured time. Repeated calls for the
    // same view write to the same name.
    if (const char* shot = std::getenv("RAILDUTY_BENCH_SCREENSHOT")) {
        (void)window->WritePng(std::string(shot) + (state.range(0) == 1 ? "-overview.png" : "-cab.png"));
    }
}
BENCHMARK(BM_RenderFrame)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Building one 1 km piece's rails, sleepers and bed: the cost of a new or changed piece.
void BM_TrackPieceBuild(benchmark::State& state) {
    // The route is made once outside the loop; an iteration covers building the mesh and freeing
    // it.
    const std::vector<TrackPoint> route = Route();
    TrackPiece piece;
    piece.points = std::make_shared<std::vector<TrackPoint>>(route.begin(), route.begin() + kPieceMetres + 1);
    for (auto _ : state) {
        TrackMesh mesh = BuildTrackMesh(piece);
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
}
BENCHMARK(BM_TrackPieceBuild)->Unit(benchmark::kMillisecond);

}  // namespace
