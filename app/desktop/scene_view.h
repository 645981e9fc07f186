#pragma once
#include <cstdint>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "app/desktop/track_mesh.h"
#include "engine/render/render_frame.h"

namespace engine {
class Runtime;
class GameObject;
class ParticleSystem;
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

    void Walk(engine::GameObject* object, const glm::mat4& parentWorld, const glm::quat& parentRotation);
    void Emit(const engine::ParticleSystem& system, const glm::vec3& position, const glm::quat& rotation,
              std::uint64_t key);

    engine::render::RenderFrame frame_;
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
