/*
 * GLSL source pieces for the renderer's programs, held as plain strings that must be joined before
 * they compile. Every stage reads the Frame uniform block, so kFrameBlock has to come ahead of it,
 * and kLighting has to follow kFrameBlock and precede any fragment stage that calls Shade or Fog.
 * LAMPS must be defined before kLighting, since its #if tests the value. Vertex stages pass on
 * world positions or precomputed light and fog, and fragment stages finish with the horizon colour
 * as the shared fog colour.
 */
#include "engine/render/shaders.h"

namespace engine::render::shaders {

// Every member fills whole 16-byte slots, so std140 adds no padding: u_lightCount sits at byte
// 224, u_lightPos at 240, and the block ends at 624. Data uploaded to it must keep this order.
// SunAndSky expects a unit normal: n.y of 1 gives full sky ambient, 0 an even mix, -1 full ground.
// FogFactor is 1 at the camera and falls toward 0; at x = 1 it gives 0.375, where exp(-1) is about
// 0.368.
const char* const kFrameBlock = R"(
#define MAX_LIGHTS 8
layout(std140) uniform Frame {
    mat4 u_viewProj;
    vec4 u_cameraPos;
    vec4 u_cameraRight;    // w: 1 / projection[0][0]
    vec4 u_cameraUp;       // w: 1 / projection[1][1]
    vec4 u_cameraForward;
    vec4 u_sunDir;         // toward the sun
    vec4 u_sunColour;
    vec4 u_ambientSky;
    vec4 u_ambientGround;
    vec4 u_zenith;
    vec4 u_horizon;        // w: fog density per metre
    ivec4 u_lightCount;
    vec4 u_lightPos[MAX_LIGHTS];     // w: range
    vec4 u_lightColour[MAX_LIGHTS];  // rgb: colour x intensity; w: cos of the outer half cone, -2 for a point light
    vec4 u_lightDir[MAX_LIGHTS];     // xyz: spot direction; w: cos of the inner half cone
};

vec3 SunAndSky(vec3 n) {
    return mix(u_ambientGround.rgb, u_ambientSky.rgb, n.y * 0.5 + 0.5) + u_sunColour.rgb * max(dot(n, u_sunDir.xyz), 0.0);
}

// About exp(-(distance x density)^2), with density^2 in u_horizon.w: a rational stand-in, as
// exp() costs software GL dearly on every pixel of the ground.
float FogFactor(vec3 p) {
    vec3 d = p - u_cameraPos.xyz;
    float x = dot(d, d) * u_horizon.w;
    return 1.0 / (1.0 + x * (1.0 + x * (0.5 + x * (1.0 / 6.0))));
}
)";

// Falloff reaches zero exactly at the range, so the early continue leaves no visible edge; at half
// range it is (1 - 0.25) squared, about 0.56. A cosine is never below -1, so the -1.5 test tells
// the point light's -2 from any real cone. The inner cosine must exceed the outer one, as
// smoothstep is undefined otherwise, and u_lightCount.x must not pass MAX_LIGHTS.
const char* const kLighting = R"(
// Programs are built twice, with and without lamps: software GL runs a loop's body for every
// pixel whether or not a lamp is in range, so only things near a lit lamp pay for it.
vec3 Shade(vec3 base, vec3 n, vec3 p) {
    vec3 light = SunAndSky(n);
#if LAMPS
    for (int i = 0; i < u_lightCount.x; ++i) {
        vec3 toLight = u_lightPos[i].xyz - p;
        float d = length(toLight);
        float range = u_lightPos[i].w;
        if (d >= range) continue;
        vec3 l = toLight / max(d, 1e-4);
        float reach = d / range;
        float falloff = 1.0 - reach * reach;
        falloff *= falloff;
        if (u_lightColour[i].w > -1.5) falloff *= smoothstep(u_lightColour[i].w, u_lightDir[i].w, dot(-l, u_lightDir[i].xyz));
        // A little wrap so that a lamp also shows on faces turned slightly away from it.
        light += u_lightColour[i].rgb * falloff * (0.2 + 0.8 * max(dot(n, l), 0.0));
    }
#endif
    return base * light;
}

vec3 Fog(vec3 c, vec3 p) { return mix(u_horizon.rgb, c, FogFactor(p)); }
)";

// The mat4 takes locations 3 to 6 and the mat3 7 to 9. A capsule scales its caps by size.x and
// size.z, then slides them apart along y, so they keep their shape at any height: size.x 1 and
// size.y 3 move a vertex with a_stretch 1 up by 1. The max stops the ends crossing when height is
// less than width. Normals are divided by the scale to stay perpendicular, which is why size is
// kept above zero.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in float a_stretch;
layout(location = 3) in mat4 i_world;
layout(location = 7) in mat3 i_normalMatrix;
layout(location = 10) in vec4 i_colour;
layout(location = 11) in vec4 i_sizeEmissive;
uniform int u_capsule;
out vec3 v_world;
out vec3 v_normal;
out vec3 v_colour;
flat out float v_emissive;
void main() {
    vec3 size = max(i_sizeEmissive.xyz, vec3(1e-4));
    vec3 shape = u_capsule != 0 ? vec3(size.x, size.x, size.z) : size;
    vec3 local = a_position * shape;
    if (u_capsule != 0) local.y += a_stretch * max(0.5 * (size.y - size.x), 0.0);
    vec4 world = i_world * vec4(local, 1.0);
    v_world = world.xyz;
    v_normal = i_normalMatrix * (a_normal / shape);
    v_colour = i_colour.rgb;
    v_emissive = i_sizeEmissive.w;
    gl_Position = u_viewProj * world;
}
)";

// Flipping the normal on back faces lights open or thin meshes from both sides. Emissive meshes
// skip Shade but still fade into the fog.
const char* const kMeshFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec3 v_colour;
flat in float v_emissive;
out vec4 o_colour;
void main() {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 c = v_emissive > 0.5 ? v_colour : Shade(v_colour, n, v_world);
    o_colour = vec4(Fog(c, v_world), 1.0);
}
)";

// Positions are already in world space, so there is no model matrix. Adding 0.5 before truncating
// rounds an index such as 0.9999 to 1; a_material must stay within 0 to 2, the bounds of
// u_colours.
const char* const kRibbonVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in float a_material;
uniform vec3 u_colours[3];
out vec3 v_world;
out vec3 v_normal;
out vec3 v_colour;
void main() {
    v_world = a_position;
    v_normal = a_normal;
    v_colour = u_colours[int(a_material + 0.5)];
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

// Interpolation shortens normals between vertices, hence the normalize. There is no back-face flip
// here, so stored normals must point to the side that is seen.
const char* const kRibbonFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec3 v_colour;
out vec4 o_colour;
void main() {
    o_colour = vec4(Fog(Shade(v_colour, normalize(v_normal), v_world), v_world), 1.0);
}
)";

// The ground's faces are flat or gently curved, so it is lit per vertex. Two octaves of value
// noise mix brown patches into the grass, the fine one fading out with distance before it could
// shimmer. Arithmetic noise without sin() runs faster in software GL than texture lookups.
const char* const kGroundVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
out vec3 v_world;
out vec3 v_light;
void main() {
    v_world = a_position;
    v_light = SunAndSky(normalize(a_normal));
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

// Squared distances save a square root: fine noise is whole within 40 units of the camera and gone
// by 160. Beyond that only the coarse layer, with cells about 29 units wide, makes patches, and it
// must exceed 0.625 to reach the 0.5 threshold. Hash depends only on the lattice corner, so
// neighbouring cells agree along shared edges.
const char* const kGroundFragment = R"(
uniform vec3 u_colour;
uniform vec3 u_detailColour;
in vec3 v_world;
in vec3 v_light;
out vec4 o_colour;
float Hash(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}
float Noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1, 0)), f.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), f.x), f.y);
}
void main() {
    vec3 toCamera = v_world - u_cameraPos.xyz;
    float near = 1.0 - smoothstep(40.0 * 40.0, 160.0 * 160.0, dot(toCamera, toCamera));
    // Turned off the world axes, so that the lattice does not line patches up along long straight things.
    float coarse = Noise(mat2(0.8, -0.6, 0.6, 0.8) * v_world.xz * 0.035);
    float fine = Noise(mat2(0.96, 0.28, -0.28, 0.96) * v_world.xz * 0.4) * near;
    float patches = smoothstep(0.5, 0.85, coarse * 0.8 + fine * 0.3);
    vec3 base = mix(u_colour, u_detailColour, patches * 0.7) * (0.92 + 0.16 * fine);
    o_colour = vec4(Fog(base * v_light, v_world), 1.0);
}
)";

// The view direction is linear across the screen, so the vertex stage works it out and the
// fragment stage only normalises it. The sun is a billboard of its own (see the particles):
// software GL pays for every instruction here on every pixel of the sky.
const char* const kSkyVertex = R"(
out vec3 v_direction;
void main() {
    // One triangle that covers the screen, at the far plane.
    vec2 corner = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    v_direction = u_cameraForward.xyz + corner.x * u_cameraRight.w * u_cameraRight.xyz +
                  corner.y * u_cameraUp.w * u_cameraUp.xyz;
    gl_Position = vec4(corner, 1.0, 1.0);
}
)";

// The square root makes the colour change fastest near the horizon: dir.y of 0.25 is already
// halfway to the zenith. Below the horizon the clamp leaves the plain horizon colour, which
// matches what fog fades to.
const char* const kSkyFragment = R"(
in vec3 v_direction;
out vec4 o_colour;
void main() {
    vec3 dir = normalize(v_direction);
    o_colour = vec4(mix(u_horizon.rgb, u_zenith.rgb, sqrt(max(dir.y, 0.0))), 1.0);
}
)";

// Vertex ids 0 to 3 give the corners in triangle-strip order, (-1,-1), (1,-1), (-1,1), (1,1), so
// both attributes must advance per instance. The size is the full width, hence the half. Fog is
// worked out at the centre and is the same across the whole particle.
const char* const kParticleVertex = R"(
uniform int u_fogless;
layout(location = 0) in vec4 i_positionSize;
layout(location = 1) in vec4 i_colour;
out vec2 v_corner;
out vec4 v_colour;
out float v_fog;
void main() {
    v_corner = vec2(float(gl_VertexID & 1) * 2.0 - 1.0, float((gl_VertexID >> 1) & 1) * 2.0 - 1.0);
    vec3 world = i_positionSize.xyz + (u_cameraRight.xyz * v_corner.x + u_cameraUp.xyz * v_corner.y) * (0.5 * i_positionSize.w);
    v_colour = i_colour;
    v_fog = u_fogless != 0 ? 1.0 : FogFactor(i_positionSize.xyz);
    gl_Position = u_viewProj * vec4(world, 1.0);
}
)";

// Softness falls to zero at the rim, so discarding the corners leaves no hard edge. Additive
// particles fade by alpha, because adding the horizon colour would brighten the fog behind them;
// the others blend toward that colour and keep their alpha.
const char* const kParticleFragment = R"(
uniform int u_additive;
in vec2 v_corner;
in vec4 v_colour;
in float v_fog;
out vec4 o_colour;
void main() {
    float r2 = dot(v_corner, v_corner);
    if (r2 >= 1.0) discard;
    float soft = 1.0 - r2;
    if (u_additive != 0) {
        o_colour = vec4(v_colour.rgb, v_colour.a * soft * soft * v_fog);
    } else {
        o_colour = vec4(mix(u_horizon.rgb, v_colour.rgb, v_fog), v_colour.a * soft);
    }
}
)";

// Vertices arrive in world space with their own colours, so moving or recolouring a label takes
// new vertex data.
const char* const kLabelVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_colour;
out vec3 v_world;
out vec4 v_colour;
void main() {
    v_world = a_position;
    v_colour = a_colour;
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

// Labels skip Shade, so their colour does not vary with sun or lamps, only with fog.
const char* const kLabelFragment = R"(
in vec3 v_world;
in vec4 v_colour;
out vec4 o_colour;
void main() { o_colour = vec4(Fog(v_colour.rgb, v_world), 1.0); }
)";

}  // namespace engine::render::shaders
