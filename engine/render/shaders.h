#pragma once
// GLSL 3.30 sources of the renderer's programs. Every program sees the per-frame block `Frame`
// (binding 0, laid out as FrameBlock in renderer.cpp); fragment shaders share its lighting.
namespace engine::render::shaders {

// Each stage is "#version 330 core", "#define LAMPS 0" or "1", then these parts.
extern const char* const kFrameBlock;  // the uniform block, for both stages
extern const char* const kLighting;    // Shade() and Fog(), for fragment stages

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kRibbonVertex;
extern const char* const kRibbonFragment;
extern const char* const kGroundVertex;
extern const char* const kGroundFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kLabelVertex;
extern const char* const kLabelFragment;

}  // namespace engine::render::shaders
