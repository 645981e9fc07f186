/*
 * Draws one level as a PNG seen from above. The map subcommand's callback runs DrawLevelMap, which
 * starts the services on a temporary data folder, stores the chosen level there, opens the scene
 * and runs frames until its scenery has loaded. Survey then copies what matters from the live
 * scene into a Level of flat points and boxes, and Draw frames these and paints them onto a
 * PlanCanvas. Failures are written to the error stream and reach the caller as exit code 1.
 */
#include "app/map/map_command.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>
#include <thread>

#include <fmt/format.h>
#include <CLI/CLI.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/game_services.h"
#include "app/map/plan_canvas.h"
#include "app/scene_choice.h"
#include "app/verify/route_gauge.h"
#include "engine/content/type_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/media/media.h"
#include "engine/physics/colliders.h"
#include "engine/runtime/runtime.h"
#include "game/cab/DemoUI_v3.h"
#include "game/cab/SpeedLimitSensor.h"
#include "game/missions/Level_mission.h"
#include "game/modes/level_manager.h"
#include "game/progress/progress.h"
#include "game/progress/progress_keys.h"
#include "game/rail/ILocomotive.h"
#include "game/rail/SplineFollower.h"
#include "platform/assets/asset_loader.h"

namespace {

namespace fs = std::filesystem;
using Colour = PlanCanvas::Colour;

constexpr Colour kGround{226, 232, 214, 255};
constexpr Colour kOtherTrack{140, 140, 140, 255};
constexpr Colour kRoute{40, 40, 48, 255};
constexpr Colour kGoal{46, 160, 67, 110};
constexpr Colour kGoalEdge{27, 110, 44, 255};
constexpr Colour kEnd{211, 47, 47, 110};
constexpr Colour kEndEdge{160, 20, 20, 255};
constexpr Colour kStart{25, 90, 200, 255};
constexpr Colour kBoard{239, 108, 0, 255};
constexpr Colour kSignal{123, 31, 162, 255};
constexpr Colour kInk{30, 30, 30, 255};
// Scenery footprints larger than this (ground, terrain) would hide the rest.
constexpr float kLargestFootprint = 250.0f;

// Drops the height, and world z becomes the second coordinate: (3, 7, 12) gives (3, 12).
glm::vec2 Plan(const glm::vec3& world) { return {world.x, world.z}; }

// The four corners, seen from above, of a box of `size` at `centre` in an object's space.
std::array<glm::vec2, 4> Footprint(const engine::Transform& transform, const glm::vec3& centre, const glm::vec3& size) {
    const glm::vec3 h = size * 0.5f;
    std::array<glm::vec2, 4> corners;
    // The corners go round the rectangle in order, because the canvas joins each one to the next.
    // Their height offset is 0, so a tilted box is shown by the slice through its middle. Corner 2
    // is the +x, +z one, beside which Draw puts the labels.
    const glm::vec3 local[4] = {{-h.x, 0, -h.z}, {h.x, 0, -h.z}, {h.x, 0, h.z}, {-h.x, 0, h.z}};
    for (int i = 0; i < 4; ++i) corners[i] = Plan(transform.TransformPoint(centre + local[i]));
    return corners;
}

// Visits an object before its children. An inactive object ends its whole branch, so nothing below
// it reaches the picture.
void Walk(engine::GameObject* object, const std::function<void(engine::GameObject&)>& visit) {
    if (!object->activeInHierarchy()) return;
    visit(*object);
    for (const auto& child : object->children()) Walk(child.get(), visit);
}

// What Draw needs of a scene, in plan coordinates. It holds copies only, no pointers into the
// scene.
struct Level {
    std::vector<std::vector<glm::vec2>> track;  // every piece of track
    std::vector<glm::vec2> route;               // the player's route
    struct Box {
        std::array<glm::vec2, 4> corners;
        Colour fill;
    };
    std::vector<Box> scenery, goals, ends;
    std::vector<std::pair<glm::vec2, int>> boards;
    std::vector<glm::vec2> signals;
    std::vector<glm::vec2> train;  // locomotive first
};

// Takes the route and the train from the cab display first, then collects everything else in a
// single walk over the active scene. The train has to come first, because the walk uses trainRoot
// to leave out the train's own meshes.
Level Survey(engine::Runtime& runtime) {
    Level level;
    const engine::GameObject* trainRoot = nullptr;
    // Without a display or a locomotive the route and the train stay empty, and Draw frames the
    // picture by the other track instead.
    if (const DemoUI_v3* display = DemoUI_v3::instance.Get()) {
        trainRoot = display->train.Get();
        if (const ILocomotive* locomotive = display->Locomotive()) {
            // The route needs a SplineFollower on the locomotive; the positions of locomotive and
            // wagons are recorded with or without one.
            if (const auto* follower = locomotive->GetSceneObject()->GetComponent<SplineFollower>()) {
                const RouteGauge gauge(follower->OrientedPointsAsTheyStand());
                for (const glm::vec3& p : gauge.Points()) level.route.push_back(Plan(p));
            }
            level.train.push_back(Plan(locomotive->GetSceneObject()->transform()->position()));
            for (engine::GameObject* wagon : locomotive->ConnectedWagons())
                level.train.push_back(Plan(wagon->transform()->position()));
        }
    }
    // One buffer serves all pieces of track and is cleared before each.
    std::vector<engine::PolylineDrawable::Point> points;
    for (engine::GameObject* root : runtime.activeScene()->GetRootGameObjects()) {
        Walk(root, [&](engine::GameObject& object) {
            for (const auto& component : object.components()) {
                if (!component->enabled()) continue;
                if (auto* piece = dynamic_cast<const engine::PolylineDrawable*>(component.get())) {
                    points.clear();
                    piece->PolylinePoints(points);
                    std::vector<glm::vec2>& line = level.track.emplace_back();
                    for (const auto& p : points) line.push_back(Plan(p.position));
                }
            }
            const engine::Transform& at = *object.transform();
            const auto* box = object.GetComponent<engine::BoxCollider>();
            // A sensor counts as a goal only if the same object carries a box collider, as the box
            // gives the area to draw.
            if (box && (engine::GetComponentByTypeName(object, "Winsensor") ||
                        engine::GetComponentByTypeName(object, "WinSensorMissionMode")))
                level.goals.push_back({Footprint(at, box->center, box->size), kGoal});
            if (box && engine::GetComponentByTypeName(object, "endsensor"))
                level.ends.push_back({Footprint(at, box->center, box->size), kEnd});
            if (const auto* board = object.GetComponent<SpeedLimitSensor>())
                level.boards.emplace_back(Plan(at.position()), board->SpeedLimit);
            if (engine::GetComponentByTypeName(object, "SignalPole")) level.signals.push_back(Plan(at.position()));
            bool onTrain = false;
            // Looks for the train's root among the object itself and its parents. With no train,
            // trainRoot is null and matches nothing, since the loop ends before o becomes null.
            for (const engine::GameObject* o = &object; o && !onTrain; o = o->parent()) onTrain = o == trainRoot;
            for (const auto* mesh : object.GetComponents<engine::MeshRenderer>()) {
                if (onTrain || !mesh->enabled()) continue;
                // The limit applies to the scaled size: a mesh 100 wide at scale 3 counts as 300
                // and is skipped. Footprint below gets the unscaled size, because its corners pass
                // through the transform.
                const glm::vec3 size = mesh->size * at.lossyScale();
                if (std::max(size.x, size.z) > kLargestFootprint) continue;
                // A channel of 0.5 becomes 127, as the cast cuts off the fraction. The mesh's own
                // alpha is dropped, so footprints are opaque.
                const glm::vec4 c = mesh->color * 255.0f;
                level.scenery.push_back({Footprint(at, mesh->offset, mesh->size),
                                         {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                          static_cast<std::uint8_t>(c.b), 255}});
            }
        });
    }
    return level;
}

// Paints in layers, each over the ones before. exitCode is set to 1 on failure and otherwise left
// as it was.
void Draw(const Level& level, int size, const std::string& title, const std::string& file, std::ostream& err,
          int& exitCode) {
    // The picture frames the route, the volumes and the boards, with a margin.
    glm::vec2 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    // low starts at the largest float and high at the lowest, so the first point sets both.
    auto include = [&](glm::vec2 p) { low = glm::min(low, p), high = glm::max(high, p); };
    for (const glm::vec2& p : level.route) include(p);
    // Other track counts for the frame only when there is no route; otherwise it may run off the
    // edge of the picture.
    if (level.route.empty())
        for (const auto& line : level.track)
            for (const glm::vec2& p : line) include(p);
    for (const auto& box : level.goals)
        for (const glm::vec2& p : box.corners) include(p);
    for (const auto& box : level.ends)
        for (const glm::vec2& p : box.corners) include(p);
    // Still the starting values, so no point was included. Testing x is enough, because include
    // changes both axes together.
    if (low.x > high.x) {
        err << "railduty map: the scene has no track to draw\n";
        exitCode = 1;
        return;
    }
    // A 2000 m level gets a margin of 100 m, a 300 m level the minimum of 40 m.
    const float margin = std::max(40.0f, 0.05f * std::max(high.x - low.x, high.y - low.y));
    // A straight level would make a sliver: keep the picture at least half as wide as it is tall
    // (and the other way round), so that labels fit beside the track.
    const glm::vec2 extent = high - low;
    // For an extent of 10 by 1000 the formula gives (245, -497.5), cut to (245, 0). Added on both
    // sides, that makes the width 500, half the height.
    const glm::vec2 widen = glm::max(glm::vec2(0.0f), 0.5f * (0.5f * glm::vec2(extent.y, extent.x) - extent));
    low -= widen;
    high += widen;
    PlanCanvas canvas(low - margin, high + margin, size, kGround);
    const float px = 1.0f / canvas.PixelsPerMetre();  // metres per pixel

    // Opaque scenery goes first so that it cannot cover the track. The goal and end volumes are
    // translucent, so the route stays visible through them.
    for (const auto& box : level.scenery) canvas.Polygon(box.corners, box.fill);
    for (const auto& line : level.track) canvas.Polyline(line, 2.0f, kOtherTrack);
    canvas.Polyline(level.route, 4.0f, kRoute);
    for (const auto& box : level.goals)
        canvas.Polygon(box.corners, box.fill), canvas.Outline(box.corners, 2, kGoalEdge);
    for (const auto& box : level.ends) canvas.Polygon(box.corners, box.fill), canvas.Outline(box.corners, 2, kEndEdge);
    for (const glm::vec2& pole : level.signals) canvas.Disc(pole, 5.0f, kInk), canvas.Disc(pole, 3.5f, kSignal);
    for (const auto& [at, limit] : level.boards) {
        canvas.Disc(at, 6.0f, kInk);
        canvas.Disc(at, 4.5f, kBoard);
        canvas.TextAt(at + glm::vec2(8.0f * px, 6.0f * px), std::to_string(limit), 2, kInk);
    }
    // Counts down so that the locomotive, at index 0, is drawn last and lies on top of its wagons.
    // The test comes before the decrement takes effect, so the unsigned index never wraps inside
    // the loop, even for an empty train.
    for (std::size_t i = level.train.size(); i-- > 0;) canvas.Disc(level.train[i], i == 0 ? 7.0f : 4.0f, kStart);
    if (!level.train.empty()) canvas.TextAt(level.train[0] + glm::vec2(10.0f * px, -4.0f * px), "START", 2, kStart);
    // Labels get a pass of their own after all volumes, so no volume drawn later can cover them.
    for (const auto& box : level.goals)
        canvas.TextAt(box.corners[2] + glm::vec2(6.0f * px, -10.0f * px), "GOAL", 2, kGoalEdge);
    for (const auto& box : level.ends)
        canvas.TextAt(box.corners[2] + glm::vec2(6.0f * px, 14.0f * px), "END", 2, kEndEdge);
    canvas.Text({12.0f, 12.0f}, title, 3, kInk);
    // The stated width is that of the whole picture, margins included.
    canvas.Text({12.0f, 40.0f}, fmt::format("{:.0f} m from side to side", canvas.Width() * px), 2, kInk);
    if (!canvas.WritePng(file)) {
        err << "railduty map: cannot write " << file << "\n";
        exitCode = 1;
    }
}

}  // namespace

// The callback keeps references to options, exitCode and err, so all three must outlive the
// parsing of app. It runs during that parse, once the options have been filled in.
CLI::App* AddMapCommand(CLI::App& app, MapOptions& options, int& exitCode, std::ostream& err) {
    CLI::App* map =
        app.add_subcommand("map", "Draw a level from above into a PNG: track, start, goal, boards, signals");
    map->add_option("scene", options.scene, "Scene: a number of the scene table, or a scene file")
        ->required()
        ->check(CheckSceneChoice);
    map->add_option("--level", options.level, "Level to draw (0-based, as the \"level\" key stores it)")
        ->check(CLI::NonNegativeNumber);
    map->add_option("--out", options.out, "PNG file to write")->required();
    map->add_flag("--mission", options.mission, "The level is a mission slot (as the mission menu stores it)");
    map->add_option("--train", options.train, "Mission train (with --mission)")->check(CLI::NonNegativeNumber);
    map->add_option("--size", options.size, "Pixels along the longer side")->check(CLI::Range(64, 8192));
    map->callback([&options, &exitCode, &err] { exitCode = DrawLevelMap(options, err); });
    return map;
}

int DrawLevelMap(const MapOptions& options, std::ostream& err) {
    // The level is set up as the level selection starts it, in a data folder of its own, so the
    // player's progress is neither read nor changed.
    std::string pattern = (fs::temp_directory_path() / "railduty-map-XXXXXX").string();
    // mkdtemp creates the folder and writes its final name over the X characters in pattern, so
    // the path may only be taken from pattern afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        err << "railduty map: cannot make a temporary folder\n";
        return 1;
    }
    const fs::path data = pattern;
    // Set inside the block below and returned after it. At the block's end the runtime goes first,
    // then the session, which closes the store, then the log recorder; only after that is the data
    // folder deleted.
    int exitCode = 0;
    {
        engine::LogRecorder quiet;  // the scene's own chatter has no place in a picture command
        // Starts the engine's random numbers from the same state on each run.
        engine::Random::InitState(1);
        ServiceOptions services;
        services.dataDir = data;
        const ServicesSession session(services);
        if (!session.ok()) {
            err << "railduty map: " << session.error() << "\n";
            exitCode = 1;
        } else {
            // The choice must be in the store before OpenScene, so that the scene finds it when it
            // starts. The mission flag selects game mode 2, otherwise mode 0; the train number is
            // stored in both cases.
            progress::Set(progress::keys::GameMode, options.mission ? 2 : 0);
            progress::Set(progress::keys::Level, options.level);
            progress::Set(progress::keys::Train, options.train);
            engine::Runtime runtime({.contentRoot = services.contentDir});
            if (const engine::LoadResult loaded = OpenScene(runtime, options.scene); !loaded.ok()) {
                err << "railduty map: " << loaded.error << "\n";
                exitCode = 1;
            } else {
                // Until every segment of the level's scenery is in: they are read on worker threads, so
                // frames give them time; at most 30 s.
                runtime.Frame(1.0 / 60.0);
                // These handles serve only to tell when the segments are loaded. Both kinds of
                // script that list segments are asked, inactive level or not being left to the
                // scene itself.
                std::vector<std::shared_ptr<platform::AssetLoadHandle>> segments;
                for (engine::GameObject* root : runtime.activeScene()->GetRootGameObjects()) {
                    for (const level_manager* streamer : root->GetComponentsInChildren<level_manager>())
                        for (const engine::AssetReference& segment : streamer->segments)
                            segments.push_back(platform::Assets::LoadAssetAsync(segment));
                    for (const Level_mission* script : root->GetComponentsInChildren<Level_mission>())
                        for (const engine::AssetReference& segment : script->segments)
                            segments.push_back(platform::Assets::LoadAssetAsync(segment));
                }
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                // True at once for an empty list, so a scene without segments does not wait.
                auto arrived = [&] {
                    return std::all_of(segments.begin(), segments.end(), [](const auto& s) { return s->isDone(); });
                };
                // Each turn sleeps briefly for the worker threads and then runs a frame. When the
                // deadline passes, the picture is drawn with whatever has arrived, and no error is
                // reported.
                while (!arrived() && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    runtime.Frame(1.0 / 60.0);
                }
                // The streamer's own completions run in the frames after the loads.
                runtime.RunFrames(2, 1.0 / 60.0);
                const std::string title = fmt::format("{} level {}", runtime.activeScene()->name(), options.level);
                Draw(Survey(runtime), options.size, title, options.out, err, exitCode);
            }
            // Errors recorded from the engine are shown even if the scene failed to open, but they
            // do not change the exit code.
            for (const std::string& line : quiet.Errors()) err << "error: " << line << "\n";
        }
    }
    // With an error code, a folder that cannot be removed neither throws nor changes the result.
    std::error_code ignored;
    fs::remove_all(data, ignored);
    return exitCode;
}
