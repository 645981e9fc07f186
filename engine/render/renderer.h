#pragma once
#include <cstdint>
#include <memory>

#include "engine/render/image.h"
#include "engine/render/render_frame.h"

namespace engine::render {

// What the last Draw did, for tests, benchmarks and an on-screen counter.
struct RenderStats {
    int drawCalls = 0;
    int meshesDrawn = 0;
    int meshesCulled = 0;
    int ribbonChunksDrawn = 0;
    int ribbonChunksCulled = 0;
    int particlesDrawn = 0;
    int labelsDrawn = 0;
    int lightsUsed = 0;
    int ribbonPiecesCached = 0;
    std::uint64_t ribbonBuilds = 0;  // since the renderer was made: (re)builds of piece geometry
};

// Draws a RenderFrame with OpenGL 3.3 core into the current framebuffer. Primitive meshes are
// drawn instanced, one call per kind; ribbon geometry is built once per piece (id, version),
// kept in static buffers, culled and drawn in chunks, and let go once a piece has been absent
// for kRibbonCacheFrames frames.
//
// Needs the GL context of an open Window to be current for its whole life: destroy it before
// the window.
class Renderer {
public:
    static constexpr int kRibbonCacheFrames = 120;
    // Beyond this a ribbon chunk is drawn with its far range: detail a few centimetres across is
    // under a pixel at 720 lines there and would only shimmer.
    static constexpr float kRibbonDetailDistance = 300.0f;
    // Meshes are drawn coarse below this radius on screen, and not at all below the minimum.
    static constexpr float kHighDetailPixels = 16.0f;
    static constexpr float kMinMeshPixels = 0.3f;

    static Created<Renderer> Create();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void Draw(const RenderFrame& frame);
    const RenderStats& stats() const;

private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::render
