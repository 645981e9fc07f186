#include "app/desktop/sky.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace desktop {
namespace {

constexpr float kTile = 600.0f;  // one cloud per tile at most
constexpr int kTilesOut = 3;     // tiles each way from the camera's
constexpr float kBase = 230.0f;  // cloud base above the ground
constexpr int kPuffsPerCloud = 6;

// A repeatable number in [0, 1) for a tile and a salt.
float Hash(int x, int z, int salt) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(z) * 19349663u ^
                      static_cast<std::uint32_t>(salt) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffffffu) / 16777216.0f;
}

}  // namespace

void AddClouds(engine::render::RenderFrame& frame) {
    const glm::vec3 eye = frame.camera.position;
    const int cx = static_cast<int>(std::floor(eye.x / kTile));
    const int cz = static_cast<int>(std::floor(eye.z / kTile));
    for (int tz = cz - kTilesOut; tz <= cz + kTilesOut; ++tz) {
        for (int tx = cx - kTilesOut; tx <= cx + kTilesOut; ++tx) {
            if (Hash(tx, tz, 0) > 0.55f) continue;  // clear sky over this tile
            const glm::vec3 centre((static_cast<float>(tx) + Hash(tx, tz, 1)) * kTile,
                                   frame.ground.height + kBase + 100.0f * Hash(tx, tz, 2),
                                   (static_cast<float>(tz) + Hash(tx, tz, 3)) * kTile);
            const float size = 60.0f + 70.0f * Hash(tx, tz, 4);
            for (int p = 0; p < kPuffsPerCloud; ++p) {
                engine::render::Particle puff;
                const float along = (static_cast<float>(p) - 0.5f * (kPuffsPerCloud - 1)) * 0.45f * size;
                puff.position = centre + glm::vec3(along, (Hash(tx, tz, 10 + p) - 0.3f) * 0.3f * size,
                                                   (Hash(tx, tz, 20 + p) - 0.5f) * 0.6f * size);
                // Middle puffs are the biggest, so a cloud has a crown and thinner ends.
                const float middle = 1.0f - std::abs(static_cast<float>(p) / (kPuffsPerCloud - 1) - 0.5f);
                puff.size = size * (0.6f + 0.7f * middle) * (0.8f + 0.4f * Hash(tx, tz, 30 + p));
                const float shade = 0.9f + 0.1f * Hash(tx, tz, 40 + p);
                puff.colour = {shade, shade, std::min(1.0f, shade + 0.04f), 0.9f};
                puff.blend = engine::render::ParticleBlend::Alpha;
                frame.particles.push_back(puff);
            }
        }
    }
}

}  // namespace desktop
