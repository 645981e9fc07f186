#pragma once
#include <cstdint>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "app/desktop/track_mesh.h"
#include "engine/render/render_frame.h"

namespace engine {
class Runtime;
class GameObject;
class ParticleSystem;
class Component;
class Transform;
class PolylineDrawable;
class Animator;
class Light;
}  // namespace engine

namespace desktop {

// Turns the running scenes into the renderer's plain frame: the active camera, every enabled
// mesh renderer, the track pieces' rails and sleepers, lights, boards' texts and the particle
// systems' billboards, over a day sky and a ground plane. It keeps what must last between frames:
// each track piece's points until its version changes, and the live particles of each system.
class SceneView {
public:
    // `scaledDeltaTime` moves the particles: they stand still while the game is paused.
    const engine::render::RenderFrame& Extract(engine::Runtime& runtime, glm::ivec2 viewport, double scaledDeltaTime);

    bool hasCamera() const { return hasCamera_; }

    // The camera used when the scene has none active: on the origin, looking along +Z.
    static engine::render::Camera DefaultCamera();

private:
    struct Particle {
        glm::vec3 position;
        glm::vec3 velocity;
        float age;
        float lifetime;
    };
    struct Emitter {
        std::vector<Particle> particles;
        double owed = 0.0;  // fractional particles carried to the next frame
        std::uint64_t lastSeen = 0;
    };
    struct TrackEntry {
        std::uint64_t version = 0;
        std::shared_ptr<const std::vector<TrackPoint>> points;
        float lowest = 0.0f;
        std::uint64_t lastSeen = 0;
    };

    // What a walk of the tree finds, kept until the tree changes (engine::hierarchyVersion): the
    // active objects that draw something and their ancestors, parents before children, each with
    // its drawing components in order. Only the transforms are read again every frame.
    enum class DrawKind : std::uint8_t { Mesh, Track, Light, Particles, Text };
    struct DrawComponent {
        engine::Component* component;
        engine::PolylineDrawable* track;  // the same component seen as a track piece
        DrawKind kind;
    };
    struct DrawNode {
        engine::GameObject* object;
        const engine::Transform* transform;  // read every frame: one pointer less to follow
        int parent;                          // index in nodes_, -1 for a root
        std::uint32_t first = 0, count = 0;
        const engine::Animator* animator = nullptr;
        const engine::Light* light = nullptr;
    };
    struct NodeWorld {
        glm::mat4 world;
        glm::quat rotation;
    };

    void RebuildDrawList(engine::Runtime& runtime);
    bool Gather(engine::GameObject* object, int parent);
    void Draw(const DrawNode& node, const glm::mat4& parentWorld, const glm::mat4& world, const glm::quat& rotation);
    void Emit(const engine::ParticleSystem& system, const glm::vec3& position, const glm::quat& rotation,
              std::uint64_t key);

    engine::render::RenderFrame frame_;
    std::vector<DrawNode> nodes_;
    std::vector<DrawComponent> drawables_;
    std::vector<NodeWorld> worlds_;
    std::uint64_t drawListVersion_ = 0;
    const void* drawListScenes_[2] = {nullptr, nullptr};
    std::unordered_map<std::uint64_t, TrackEntry> track_;
    std::unordered_map<std::uint64_t, Emitter> emitters_;
    std::mt19937 random_{20240601u};  // its own source: drawing never draws from the game's
    std::uint64_t pass_ = 0;
    double dt_ = 0.0;
    double seconds_ = 0.0;  // scaled time drawn so far: moving parts stand still in a pause
    float lowestTrack_ = 0.0f;
    bool hasCamera_ = false;
};

}  // namespace desktop
