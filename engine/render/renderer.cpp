/*
 * Turns a RenderFrame into OpenGL draw calls. Create needs GL loaded and has Impl::Init build the
 * programs, buffers and vertex arrays once; Draw then runs per frame. Draw takes the eye, frustum
 * and far plane from the camera matrices, fills the uniform block the programs share, and draws
 * meshes, labels, ribbons and ground, then the sky, then the blended particles and sun. FillLights
 * must come before meshes and ribbons, because the lamp list it leaves behind decides which
 * program variant they use. Ribbons and the heightfield stay on the GPU between frames, keyed by
 * id and version.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "engine/render/gl_api.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/shaders.h"
#include "engine/render/text_mesh.h"

namespace engine::render {

namespace {

// Also sizes the light arrays in FrameBlock, so the arrays in the GLSL block must have the same
// length.
constexpr int kMaxLights = 8;
// Must match the number of enumerators in Primitive, whose values index the per-kind arrays. A new
// kind has to be counted here and listed in Init.
constexpr int kPrimitiveCount = 6;
constexpr GLuint kFrameBinding = 0;

// Mirrors the GLSL block `Frame` under std140 rules: every member a vec4 or a mat4.
struct FrameBlock {
    glm::mat4 viewProj;
    glm::vec4 cameraPos;
    // w carries 1 / projection[0][0]; in cameraUp it carries 1 / projection[1][1]. For a symmetric
    // perspective these are the tangents of the half field of view across and up.
    glm::vec4 cameraRight;
    glm::vec4 cameraUp;
    glm::vec4 cameraForward;
    glm::vec4 sunDir;
    glm::vec4 sunColour;
    glm::vec4 ambientSky;
    glm::vec4 ambientGround;
    glm::vec4 zenith;
    // w is the squared fog density, zero when fog is off.
    glm::vec4 horizon;
    // x holds the count; the other three are zero and pad the member to 16 bytes.
    glm::ivec4 lightCount;
    // w is the light's range.
    glm::vec4 lightPos[kMaxLights];
    // rgb is already multiplied by the intensity; w is the cosine at the outer edge of a spot's
    // cone.
    glm::vec4 lightColour[kMaxLights];
    // w is the cosine where a spot's inner cone ends.
    glm::vec4 lightDir[kMaxLights];
};
// One mat4 (64 bytes), eleven four-component vectors (176) and three arrays of eight vec4s (384)
// make 624 bytes.
static_assert(sizeof(FrameBlock) == 64 + 11 * 16 + 3 * kMaxLights * 16, "std140 layout of Frame");

// One element of a mesh's instance buffer. InitPrimitive maps these fields to attributes 3 to 11,
// so a change here must be made there and in the shader inputs as well.
struct MeshInstance {
    glm::mat4 world;
    glm::vec3 normalColumns[3];
    glm::vec4 colour;
    // xyz is the primitive's size; w is 1 for an emissive item and 0 otherwise.
    glm::vec4 sizeEmissive;
};
static_assert(sizeof(MeshInstance) == 132, "tightly packed instance attributes");

struct ParticleInstance {
    // xyz is the centre and w the diameter.
    glm::vec4 positionSize;
    glm::vec4 colour;
};

struct GroundVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

// With a buffer bound, GL reads its pointer arguments as byte offsets into that buffer.
const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// GL joins the parts into one source in the order given, so the #version line has to come first.
// On failure the result is 0 and error holds the compiler's log, cut to the size of the local
// buffer.
GLuint Compile(GLenum stage, std::initializer_list<const char*> parts, std::string& error) {
    const GLuint shader = gl::CreateShader(stage);
    std::vector<const char*> sources(parts);
    gl::ShaderSource(shader, static_cast<GLsizei>(sources.size()), sources.data(), nullptr);
    gl::CompileShader(shader);
    GLint ok = 0;
    gl::GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char log[2048] = {};
        gl::GetShaderInfoLog(shader, sizeof(log), nullptr, log);
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        gl::DeleteShader(shader);
        return 0;
    }
    return shader;
}

// Builds one program; lamps selects the variant through a #define placed ahead of the shared code.
// The fragment stage is not compiled once the vertex stage has failed, so error still describes
// the first failure. Returns 0 on failure, with the program's name put in front of the message.
GLuint Link(const char* name, const char* vertex, const char* fragment, bool lamps, std::string& error) {
    const char* version = "#version 330 core\n";
    const char* define = lamps ? "#define LAMPS 1\n" : "#define LAMPS 0\n";
    const GLuint vs = Compile(GL_VERTEX_SHADER, {version, define, shaders::kFrameBlock, vertex}, error);
    const GLuint fs =
        vs ? Compile(GL_FRAGMENT_SHADER, {version, define, shaders::kFrameBlock, shaders::kLighting, fragment}, error)
           : 0;
    if (vs == 0 || fs == 0) {
        if (vs != 0) gl::DeleteShader(vs);
        error = std::string(name) + " " + error;
        return 0;
    }
    const GLuint program = gl::CreateProgram();
    gl::AttachShader(program, vs);
    gl::AttachShader(program, fs);
    gl::LinkProgram(program);
    // While attached, the shaders are merely marked for deletion; GL frees them together with the
    // program, so nobody has to keep their names.
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    GLint ok = 0;
    gl::GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        char log[2048] = {};
        gl::GetProgramInfoLog(program, sizeof(log), nullptr, log);
        error = std::string(name) + " program: " + log;
        gl::DeleteProgram(program);
        return 0;
    }
    const GLuint block = gl::GetUniformBlockIndex(program, "Frame");
    // A program that makes no use of the block reports an invalid index and needs no binding. The
    // others read from kFrameBinding, where Draw attaches the frame's uniform buffer.
    if (block != GL_INVALID_INDEX) gl::UniformBlockBinding(program, block, kFrameBinding);
    return program;
}

// Records the attribute in the bound vertex array and ties it to the buffer then bound to
// GL_ARRAY_BUFFER, so both must be bound beforehand. A divisor of 1 advances the attribute per
// instance instead of per vertex.
void Attribute(GLuint location, GLint components, GLsizei stride, std::size_t offset, GLuint divisor = 0) {
    gl::EnableVertexAttribArray(location);
    gl::VertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride, Offset(offset));
    if (divisor != 0) gl::VertexAttribDivisor(location, divisor);
}

// Uploads into a stream buffer, growing it when needed and orphaning its old storage so the
// driver need not wait for the previous frame.
void Stream(GLenum target, GLuint buffer, GLsizeiptr& capacity, const void* data, GLsizeiptr bytes) {
    gl::BindBuffer(target, buffer);
    // Growth at least doubles, so a slowly rising count does not resize on each call: from a
    // capacity of 100, a request for 120 gives 200 and one for 500 gives 500.
    if (bytes > capacity) capacity = std::max<GLsizeiptr>(bytes, capacity * 2);
    gl::BufferData(target, capacity, nullptr, GL_STREAM_DRAW);
    if (bytes > 0) gl::BufferSubData(target, 0, bytes, data);
}

// The six planes of the view volume in world space, normals pointing inward, for testing bounding
// spheres.
struct Frustum {
    std::array<glm::vec4, 6> planes;

    explicit Frustum(const glm::mat4& m) {
        const glm::vec4 row[4] = {glm::row(m, 0), glm::row(m, 1), glm::row(m, 2), glm::row(m, 3)};
        // A point is in view when -w <= x <= w in clip space, and likewise for y and z. Each
        // inequality is a sum or difference of two matrix rows, which gives left, right, bottom,
        // top, near and far in that order.
        planes = {row[3] + row[0], row[3] - row[0], row[3] + row[1], row[3] - row[1], row[3] + row[2], row[3] - row[2]};
        // With unit normals the plane equation yields a distance in world units, which Sees can
        // compare with a radius. The floor keeps a degenerate plane from dividing by zero.
        for (glm::vec4& p : planes) p /= std::max(glm::length(glm::vec3(p)), 1e-12f);
    }

    // Rejects a sphere that lies wholly behind one plane. Near a corner of the volume a sphere
    // just out of view can still pass, which costs a draw but leaves no gap in the picture.
    bool Sees(const glm::vec3& centre, float radius) const {
        for (const glm::vec4& p : planes) {
            if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
        }
        return true;
    }
};

struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0, instances = 0;
    GLsizei indexCount = 0;
    // In bytes. It starts at zero, so the first Stream call allocates the storage.
    GLsizeiptr instanceCapacity = 0;
};

struct CachedRibbon {
    std::uint64_t version = 0;
    GLuint vao = 0, vertices = 0, indices = 0;
    std::vector<RibbonChunk> chunks;
    // Set by RibbonFor and read at the end of Draw, which evicts pieces that have gone unused for
    // too long.
    std::uint64_t lastUsedFrame = 0;
};

// A single slot: a field with another id replaces the one held here, so switching between two
// fields rebuilds the mesh at each switch.
struct CachedHeightfield {
    std::uint64_t id = 0;
    std::uint64_t version = 0;
    // Needed because 0 is a possible id and version; without it, a first field with both at 0
    // would pass for already built.
    bool valid = false;
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
};

// Expects what DrawGround has checked: heights present, at least 2 x 2 values, and no fewer than
// columns * rows of them.
std::vector<GroundVertex> HeightfieldVertices(const Heightfield& field) {
    std::vector<GroundVertex> vertices;
    const std::vector<float>& h = *field.heights;
    auto at = [&](int x, int z) {
        // Neighbours beyond the edge take the border's height, so the normals need no special case
        // there.
        x = std::clamp(x, 0, field.columns - 1);
        z = std::clamp(z, 0, field.rows - 1);
        return h[static_cast<std::size_t>(z) * field.columns + x];
    };
    vertices.reserve(static_cast<std::size_t>(field.columns) * field.rows);
    for (int z = 0; z < field.rows; ++z) {
        for (int x = 0; x < field.columns; ++x) {
            // A height surface has the normal (-dh/dx, 1, -dh/dz); here it is scaled by twice the
            // cell size, which avoids the division. With cells of 10 and heights 0 and 20 on
            // either side in x, the vector is (-20, 20, 0), leaning 45 degrees away from the rise.
            const glm::vec3 normal = glm::normalize(
                glm::vec3(at(x - 1, z) - at(x + 1, z), 2.0f * field.cellSize, at(x, z - 1) - at(x, z + 1)));
            vertices.push_back(
                {{field.origin.x + x * field.cellSize, at(x, z), field.origin.y + z * field.cellSize}, normal});
        }
    }
    return vertices;
}

}  // namespace

// Meshes and ribbons come in two program variants, [0] without lamps and [1] with them.
struct Renderer::Impl {
    GLuint meshProgram[2] = {}, ribbonProgram[2] = {};
    GLuint groundProgram = 0, skyProgram = 0, particleProgram = 0, labelProgram = 0;
    // -1 is GL's location for a uniform that does not exist, and setting such a uniform does
    // nothing.
    GLint meshCapsule[2] = {-1, -1}, ribbonColours[2] = {-1, -1};
    GLint groundColour = -1, groundDetail = -1, particleAdditive = -1, particleFogless = -1;

    GLuint frameBuffer = 0;
    GpuMesh primitives[kPrimitiveCount][2];  // [kind][MeshDetail]

    GLuint groundVao = 0, groundVertices = 0;
    GLsizeiptr groundCapacity = 0;
    CachedHeightfield heightfield;

    GLuint particleVao = 0, particleInstances = 0;
    GLsizeiptr particleCapacity = 0;
    GLuint labelVao = 0, labelVertices = 0;
    GLsizeiptr labelCapacity = 0;
    // Has no attributes, but a core profile refuses to draw without a vertex array bound.
    GLuint skyVao = 0;

    // Adding an entry does not move the others, which DrawRibbons relies on: it keeps pointers to
    // cached pieces while RibbonFor may still insert more.
    std::unordered_map<std::uint64_t, CachedRibbon> ribbons;
    std::uint64_t frameNumber = 0;
    RenderStats stats;

    // Members rather than locals, so that clearing them each frame keeps the memory they have
    // grown to.
    std::vector<MeshInstance> instances[kPrimitiveCount][2][2];  // [kind][MeshDetail][lamps]
    struct LampReach {
        glm::vec3 position;
        float range;
    };
    std::vector<LampReach> lamps;  // the lit lamps the shaders know of this frame
    std::vector<ParticleInstance> alphaParticles, additiveParticles;
    std::vector<LabelVertex> labelTriangles;

    ~Impl();
    std::string Init();
    void InitPrimitive(Primitive kind, MeshDetail detail);
    bool NearALamp(const glm::vec3& centre, float radius) const;
    CachedRibbon& RibbonFor(const RibbonPiece& piece);
    void DrawMeshes(const RenderFrame& frame, const Frustum& frustum, const glm::vec3& eye, float focalPixels);
    void DrawLabels(const RenderFrame& frame, const glm::mat4& invView);
    void DrawRibbons(const RenderFrame& frame, const Frustum& frustum, const glm::vec3& eye);
    void DrawGround(const RenderFrame& frame, const glm::vec3& eye, float farPlane);
    void DrawParticles(const RenderFrame& frame, const glm::vec3& eye, const glm::vec3& forward);
    void DrawSun(const RenderFrame& frame, const glm::vec3& eye, const glm::vec3& toSun, float farPlane);
    int FillLights(const RenderFrame& frame, const glm::vec3& eye, FrameBlock& block);
};

// Returns an empty string on success. On failure some handles stay 0, which the destructor copes
// with, so the caller can simply drop the object.
std::string Renderer::Impl::Init() {
    std::string error;
    struct Source {
        GLuint* program;
        const char* name;
        const char* vertex;
        const char* fragment;
        bool lamps;
    };
    const Source sources[] = {
        {&meshProgram[0], "mesh", shaders::kMeshVertex, shaders::kMeshFragment, false},
        {&meshProgram[1], "lamp-lit mesh", shaders::kMeshVertex, shaders::kMeshFragment, true},
        {&ribbonProgram[0], "ribbon", shaders::kRibbonVertex, shaders::kRibbonFragment, false},
        {&ribbonProgram[1], "lamp-lit ribbon", shaders::kRibbonVertex, shaders::kRibbonFragment, true},
        {&groundProgram, "ground", shaders::kGroundVertex, shaders::kGroundFragment, false},
        {&skyProgram, "sky", shaders::kSkyVertex, shaders::kSkyFragment, false},
        {&particleProgram, "particle", shaders::kParticleVertex, shaders::kParticleFragment, false},
        {&labelProgram, "label", shaders::kLabelVertex, shaders::kLabelFragment, false},
    };
    for (const Source& s : sources) {
        *s.program = Link(s.name, s.vertex, s.fragment, s.lamps, error);
        if (*s.program == 0) return error;
    }
    for (int lit = 0; lit < 2; ++lit) {
        meshCapsule[lit] = gl::GetUniformLocation(meshProgram[lit], "u_capsule");
        ribbonColours[lit] = gl::GetUniformLocation(ribbonProgram[lit], "u_colours");
    }
    groundColour = gl::GetUniformLocation(groundProgram, "u_colour");
    groundDetail = gl::GetUniformLocation(groundProgram, "u_detailColour");
    particleAdditive = gl::GetUniformLocation(particleProgram, "u_additive");
    particleFogless = gl::GetUniformLocation(particleProgram, "u_fogless");

    gl::GenBuffers(1, &frameBuffer);
    gl::BindBuffer(GL_UNIFORM_BUFFER, frameBuffer);
    // Allocated once at full size; Draw overwrites the contents each frame without reallocating.
    gl::BufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);

    // Both tessellations are built up front, so DrawMeshes can index any kind and detail without
    // checking.
    for (Primitive kind : {Primitive::Box, Primitive::Cylinder, Primitive::Sphere, Primitive::Capsule, Primitive::Quad,
                           Primitive::Plane}) {
        InitPrimitive(kind, MeshDetail::High);
        InitPrimitive(kind, MeshDetail::Low);
    }

    // The attributes are set up before the buffer has any storage. The vertex array remembers the
    // buffer's name and the layout, so Stream can replace the storage later without repeating
    // this.
    gl::GenVertexArrays(1, &groundVao);
    gl::BindVertexArray(groundVao);
    gl::GenBuffers(1, &groundVertices);
    gl::BindBuffer(GL_ARRAY_BUFFER, groundVertices);
    Attribute(0, 3, sizeof(GroundVertex), offsetof(GroundVertex, position));
    Attribute(1, 3, sizeof(GroundVertex), offsetof(GroundVertex, normal));

    gl::GenVertexArrays(1, &particleVao);
    gl::BindVertexArray(particleVao);
    gl::GenBuffers(1, &particleInstances);
    gl::BindBuffer(GL_ARRAY_BUFFER, particleInstances);
    // Both attributes advance per instance, so the four strip vertices of a particle see the same
    // values and the vertex shader has to tell the corners apart itself.
    Attribute(0, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, positionSize), 1);
    Attribute(1, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, colour), 1);

    gl::GenVertexArrays(1, &labelVao);
    gl::BindVertexArray(labelVao);
    gl::GenBuffers(1, &labelVertices);
    gl::BindBuffer(GL_ARRAY_BUFFER, labelVertices);
    Attribute(0, 3, sizeof(LabelVertex), offsetof(LabelVertex, position));
    Attribute(1, 4, sizeof(LabelVertex), offsetof(LabelVertex, colour));

    gl::GenVertexArrays(1, &skyVao);
    gl::BindVertexArray(0);
    // GL holds on to an error until it is asked for, so one check here covers the setup calls
    // above.
    if (const GLenum e = gl::GetError(); e != GL_NO_ERROR)
        return "OpenGL error " + std::to_string(e) + " while setting up";
    return {};
}

// Sets up one vertex array fed by two vertex streams: attributes 0 to 2 come from the static mesh
// and 3 to 11 from the instance buffer, which DrawMeshes refills.
void Renderer::Impl::InitPrimitive(Primitive kind, MeshDetail detail) {
    const MeshData data = BuildPrimitive(kind, detail);
    GpuMesh& mesh = primitives[static_cast<int>(kind)][static_cast<int>(detail)];
    gl::GenVertexArrays(1, &mesh.vao);
    gl::BindVertexArray(mesh.vao);
    gl::GenBuffers(1, &mesh.vertices);
    gl::BindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                   data.vertices.data(), GL_STATIC_DRAW);
    Attribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
    Attribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
    Attribute(2, 1, sizeof(MeshVertex), offsetof(MeshVertex, stretch));
    gl::GenBuffers(1, &mesh.indices);
    // The element buffer binding is part of the vertex array's state, so this must happen while
    // mesh.vao is bound; the draw calls then find the indices by themselves.
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                   data.indices.data(), GL_STATIC_DRAW);
    mesh.indexCount = static_cast<GLsizei>(data.indices.size());
    gl::GenBuffers(1, &mesh.instances);
    gl::BindBuffer(GL_ARRAY_BUFFER, mesh.instances);
    // A matrix attribute takes one location per column, here 3 to 6 at byte offsets 0, 16, 32 and
    // 48 within world.
    for (GLuint column = 0; column < 4; ++column) {
        Attribute(3 + column, 4, sizeof(MeshInstance), offsetof(MeshInstance, world) + column * sizeof(glm::vec4), 1);
    }
    for (GLuint column = 0; column < 3; ++column) {
        Attribute(7 + column, 3, sizeof(MeshInstance),
                  offsetof(MeshInstance, normalColumns) + column * sizeof(glm::vec3), 1);
    }
    Attribute(10, 4, sizeof(MeshInstance), offsetof(MeshInstance, colour), 1);
    Attribute(11, 4, sizeof(MeshInstance), offsetof(MeshInstance, sizeEmissive), 1);
    gl::BindVertexArray(0);
}

Renderer::Impl::~Impl() {
    // Without loaded GL functions there is nothing to call. Otherwise the context that made these
    // objects must still be current.
    if (!gl::Loaded()) return;
    for (GLuint program : {meshProgram[0], meshProgram[1], ribbonProgram[0], ribbonProgram[1], groundProgram,
                           skyProgram, particleProgram, labelProgram}) {
        if (program != 0) gl::DeleteProgram(program);
    }
    for (auto& kind : primitives) {
        for (GpuMesh& mesh : kind) {
            GLuint buffers[] = {mesh.vertices, mesh.indices, mesh.instances};
            // GL ignores the name 0 when deleting buffers and vertex arrays, so an Impl whose Init
            // stopped halfway is released the same way.
            gl::DeleteBuffers(3, buffers);
            gl::DeleteVertexArrays(1, &mesh.vao);
        }
    }
    for (auto& [id, piece] : ribbons) {
        GLuint buffers[] = {piece.vertices, piece.indices};
        gl::DeleteBuffers(2, buffers);
        gl::DeleteVertexArrays(1, &piece.vao);
    }
    GLuint buffers[] = {frameBuffer,   groundVertices,       particleInstances,
                        labelVertices, heightfield.vertices, heightfield.indices};
    gl::DeleteBuffers(6, buffers);
    GLuint arrays[] = {groundVao, particleVao, labelVao, skyVao, heightfield.vao};
    gl::DeleteVertexArrays(5, arrays);
}

// Returns the GPU copy of a piece, calling its build function when the id is new or the version
// differs from the cached one. It changes the bound buffers, and on a rebuild leaves no vertex
// array bound.
CachedRibbon& Renderer::Impl::RibbonFor(const RibbonPiece& piece) {
    auto [it, isNew] = ribbons.try_emplace(piece.id);
    CachedRibbon& cached = it->second;
    cached.lastUsedFrame = frameNumber;
    // isNew matters because a fresh entry has version 0, which would match a piece whose version
    // is also 0 and leave it unbuilt.
    if (!isNew && cached.version == piece.version) return cached;
    // A piece without a build function is cached as an empty mesh; it has no chunks, so nothing is
    // drawn for it.
    const RibbonMesh mesh = piece.build ? piece.build() : RibbonMesh{};
    if (cached.vao == 0) {
        gl::GenVertexArrays(1, &cached.vao);
        gl::GenBuffers(1, &cached.vertices);
        gl::GenBuffers(1, &cached.indices);
        gl::BindVertexArray(cached.vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, cached.vertices);
        Attribute(0, 3, sizeof(RibbonVertex), offsetof(RibbonVertex, position));
        Attribute(1, 3, sizeof(RibbonVertex), offsetof(RibbonVertex, normal));
        Attribute(2, 1, sizeof(RibbonVertex), offsetof(RibbonVertex, material));
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, cached.indices);
    } else {
        // Binding the vertex array brings back its element buffer but not GL_ARRAY_BUFFER, which
        // lies outside its state and must be bound by hand before the upload.
        gl::BindVertexArray(cached.vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, cached.vertices);
    }
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(RibbonVertex)),
                   mesh.vertices.data(), GL_STATIC_DRAW);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                   mesh.indices.data(), GL_STATIC_DRAW);
    gl::BindVertexArray(0);
    cached.chunks = mesh.chunks;
    cached.version = piece.version;
    ++stats.ribbonBuilds;
    return cached;
}

// True when the bounding sphere overlaps a lamp's range. A lamp of range 10 and an object of
// radius 2 meet within 12, compared as 144 against the squared distance to avoid a square root. A
// spot counts as a full sphere here, whatever its cone.
bool Renderer::Impl::NearALamp(const glm::vec3& centre, float radius) const {
    for (const LampReach& lamp : lamps) {
        const float reach = lamp.range + radius;
        const glm::vec3 d = centre - lamp.position;
        if (glm::dot(d, d) < reach * reach) return true;
    }
    return false;
}

// Writes the chosen lights into the block and into lamps, which NearALamp consults for the rest of
// the frame, and returns how many there are. Array slots past that count keep the zeros the block
// was created with.
int Renderer::Impl::FillLights(const RenderFrame& frame, const glm::vec3& eye, FrameBlock& block) {
    lamps.clear();
    std::vector<std::pair<float, const Light*>> lit;
    for (const Light& light : frame.lights) {
        if (light.enabled && light.range > 0.0f && light.intensity > 0.0f) {
            lit.emplace_back(glm::distance(light.position, eye), &light);
        }
    }
    // Sorted by distance to the eye, so the lights beyond the limit that drop out are the farthest
    // ones.
    std::sort(lit.begin(), lit.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const int count = std::min<int>(static_cast<int>(lit.size()), kMaxLights);
    for (int i = 0; i < count; ++i) {
        const Light& light = *lit[i].second;
        lamps.push_back({light.position, light.range});
        block.lightPos[i] = glm::vec4(light.position, light.range);
        // A cosine is never below -1, so an outer value of -2 cannot come from a spot and sets
        // point lights apart.
        float outer = -2.0f, inner = 1.0f;
        if (light.kind == LightKind::Spot) {
            // The angle is that of the full cone, hence the half. A spotAngle of 45 gives an outer
            // edge at 22.5 degrees (cosine 0.924) and an inner one at about 16.9 (0.957), leaving
            // a rim between them for a soft edge.
            const float half = glm::radians(std::clamp(light.spotAngle, 1.0f, 179.0f) * 0.5f);
            outer = std::cos(half);
            inner = std::cos(half * 0.75f);
        }
        block.lightColour[i] = glm::vec4(light.colour * light.intensity, outer);
        // A zero vector cannot be normalised, so a light without a direction points along +Z.
        const glm::vec3 direction =
            glm::dot(light.direction, light.direction) > 1e-12f ? glm::normalize(light.direction) : glm::vec3(0, 0, 1);
        block.lightDir[i] = glm::vec4(direction, inner);
    }
    return count;
}

// Works in two passes: the first culls the items and sorts the rest into lists by kind, detail and
// lamp light; the second draws each non-empty list with a single instanced call.
void Renderer::Impl::DrawMeshes(const RenderFrame& frame, const Frustum& frustum, const glm::vec3& eye,
                                float focalPixels) {
    for (auto& kind : instances) {
        for (auto& detail : kind) {
            for (auto& list : detail) list.clear();
        }
    }
    for (const MeshItem& item : frame.meshes) {
        const glm::mat3 basis(item.world);
        // The longest column is the largest scale along an object axis, so uneven scaling widens
        // the bounding sphere instead of cutting it short.
        const float scale = std::max({glm::length(basis[0]), glm::length(basis[1]), glm::length(basis[2])});
        const glm::vec3 centre(item.world[3]);
        // Half the diagonal of the box of full extents: a size of (2, 2, 1) has a diagonal of 3,
        // so the radius is 1.5 before scaling.
        const float radius = 0.5f * glm::length(item.size) * scale;
        // Things under a third of a pixel across would only twinkle.
        const float pixels = radius * focalPixels / std::max(glm::distance(centre, eye), 1e-3f);
        // pixels is the projected radius: radius 1 at distance 100 with focalPixels 623 gives
        // about 6.2. The floor on the distance covers an eye sitting exactly at the centre. The
        // cheap size test runs first and spares the plane tests.
        if (pixels < kMinMeshPixels || !frustum.Sees(centre, radius)) {
            ++stats.meshesCulled;
            continue;
        }
        // A negative extent would mirror the mesh and turn its winding around, so that culling
        // removed the wrong side.
        glm::vec3 size = glm::abs(item.size);
        // A plane's y and a quad's z have no meaning, so whatever the caller left there, zero
        // included, gives way to 1.
        if (item.primitive == Primitive::Plane) size.y = 1.0f;
        if (item.primitive == Primitive::Quad) size.z = 1.0f;
        MeshInstance instance;
        instance.world = item.world;
        // The inverse transpose keeps normals perpendicular to their surfaces under uneven scale,
        // where the plain matrix would tilt them.
        const glm::mat3 normalMatrix = glm::inverseTranspose(basis);
        for (int c = 0; c < 3; ++c) instance.normalColumns[c] = normalMatrix[c];
        instance.colour = item.colour;
        instance.sizeEmissive = glm::vec4(size, item.emissive ? 1.0f : 0.0f);
        const int detail = static_cast<int>(pixels >= kHighDetailPixels ? MeshDetail::High : MeshDetail::Low);
        // Emissive items are drawn unlit, so they go to the variant without lamps even when one is
        // near.
        const int lit = !item.emissive && NearALamp(centre, radius) ? 1 : 0;
        instances[static_cast<int>(item.primitive)][detail][lit].push_back(instance);
    }
    // With the lamp variant as the outer loop, the program changes just twice however many kinds
    // are drawn.
    for (int lit = 0; lit < 2; ++lit) {
        gl::UseProgram(meshProgram[lit]);
        for (int kind = 0; kind < kPrimitiveCount; ++kind) {
            gl::Uniform1i(meshCapsule[lit], kind == static_cast<int>(Primitive::Capsule) ? 1 : 0);
            const bool twoSided =
                kind == static_cast<int>(Primitive::Quad) || kind == static_cast<int>(Primitive::Plane);
            for (int detail = 0; detail < 2; ++detail) {
                std::vector<MeshInstance>& list = instances[kind][detail][lit];
                if (list.empty()) continue;
                // Near first, so that the early depth test skips shading hidden pixels.
                std::sort(list.begin(), list.end(), [&](const MeshInstance& a, const MeshInstance& b) {
                    const glm::vec3 da = glm::vec3(a.world[3]) - eye, db = glm::vec3(b.world[3]) - eye;
                    return glm::dot(da, da) < glm::dot(db, db);
                });
                GpuMesh& mesh = primitives[kind][detail];
                Stream(GL_ARRAY_BUFFER, mesh.instances, mesh.instanceCapacity, list.data(),
                       static_cast<GLsizeiptr>(list.size() * sizeof(MeshInstance)));
                // These two are single sheets without a back, so culling would make them vanish
                // from behind. It is switched on again straight after, since the solid kinds need
                // it.
                if (twoSided) gl::Disable(GL_CULL_FACE);
                gl::BindVertexArray(mesh.vao);
                gl::DrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                                          static_cast<GLsizei>(list.size()));
                if (twoSided) gl::Enable(GL_CULL_FACE);
                ++stats.drawCalls;
                stats.meshesDrawn += static_cast<int>(list.size());
            }
        }
    }
}

// Collects the labels into one triangle list so that they take a single draw call. The lists and
// the call are skipped when no label yields a triangle.
void Renderer::Impl::DrawLabels(const RenderFrame& frame, const glm::mat4& invView) {
    labelTriangles.clear();
    for (const TextLabel& label : frame.labels) {
        glm::mat4 world = label.world;
        if (label.faceCamera) {
            world = glm::mat4(1.0f);
            world[0] = invView[0];
            world[1] = invView[1];
            // The eye's +Z axis points back at the viewer, while a label is read from its own -Z
            // side, so the label's +Z must point away: hence the minus. Taking the axes from the
            // view also drops any rotation and scale in label.world.
            world[2] = -invView[2];
            world[3] = label.world[3];
        }
        const std::size_t before = labelTriangles.size();
        AppendLabelTriangles(label, world, labelTriangles);
        if (labelTriangles.size() > before) ++stats.labelsDrawn;
    }
    if (labelTriangles.empty()) return;
    // Labels sit on the faces of boards: pull them forward rather than fight for depth.
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(-1.0f, -4.0f);
    gl::Disable(GL_CULL_FACE);
    gl::UseProgram(labelProgram);
    Stream(GL_ARRAY_BUFFER, labelVertices, labelCapacity, labelTriangles.data(),
           static_cast<GLsizeiptr>(labelTriangles.size() * sizeof(LabelVertex)));
    gl::BindVertexArray(labelVao);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(labelTriangles.size()));
    ++stats.drawCalls;
    // Culling and polygon offset go back to what Draw set up, because the methods called next
    // count on it.
    gl::Enable(GL_CULL_FACE);
    gl::Disable(GL_POLYGON_OFFSET_FILL);
}

// Lists the visible chunks of the pieces first and draws afterwards, so that chunks of different
// pieces can be ordered together by program and distance.
void Renderer::Impl::DrawRibbons(const RenderFrame& frame, const Frustum& frustum, const glm::vec3& eye) {
    struct Visible {
        int lit;
        float distance;
        const CachedRibbon* piece;
        const RibbonPiece* source;
        const RibbonChunk* chunk;
    };
    std::vector<Visible> visible;
    for (const RibbonPiece& piece : frame.ribbons) {
        // Called for pieces whose chunks are all out of view too, which marks them as used and
        // keeps them in the cache while the camera looks elsewhere.
        const CachedRibbon& cached = RibbonFor(piece);
        for (const RibbonChunk& chunk : cached.chunks) {
            if (!frustum.Sees(chunk.centre, chunk.radius)) {
                ++stats.ribbonChunksCulled;
                continue;
            }
            // The distance runs to the near side of the bounding sphere: a centre 120 away with
            // radius 30 counts as 90, and an eye inside the sphere as 0. Detail is thus chosen by
            // the closest point of a long chunk.
            visible.push_back({NearALamp(chunk.centre, chunk.radius) ? 1 : 0,
                               std::max(glm::distance(chunk.centre, eye) - chunk.radius, 0.0f), &cached, &piece,
                               &chunk});
        }
    }
    std::sort(visible.begin(), visible.end(), [](const Visible& a, const Visible& b) {
        // Program first, to switch at most once, then near to far, so that the depth test can
        // reject hidden pixels early.
        return a.lit != b.lit ? a.lit < b.lit : a.distance < b.distance;
    });
    const RibbonPiece* colouredFor = nullptr;
    int programFor = -1;
    for (const Visible& v : visible) {
        if (v.lit != programFor) {
            gl::UseProgram(ribbonProgram[v.lit]);
            programFor = v.lit;
            // Uniforms belong to a program, so after a switch the palette has to be sent again
            // even for the same piece.
            colouredFor = nullptr;
        }
        if (v.source != colouredFor) {
            // Sends the three palette entries as nine consecutive floats, beginning with the
            // first.
            gl::Uniform3fv(ribbonColours[v.lit], 3, glm::value_ptr(v.source->palette[0]));
            colouredFor = v.source;
        }
        gl::BindVertexArray(v.piece->vao);
        // Base and detail indices are adjacent, so one call covers both: with firstIndex 300, 600
        // base and 150 detail indices, it draws 750 indices from 300, which is byte offset 1200.
        const bool near = v.distance < kRibbonDetailDistance;
        const std::uint32_t first = near ? v.chunk->firstIndex : v.chunk->farFirstIndex;
        const std::uint32_t count = near ? v.chunk->baseIndexCount + v.chunk->detailIndexCount : v.chunk->farIndexCount;
        gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                         Offset(first * sizeof(std::uint32_t)));
        ++stats.drawCalls;
        ++stats.ribbonChunksDrawn;
    }
}

// Draws the heightfield, if there is a usable one, and then the endless plane, both with the same
// program, colours and depth offset.
void Renderer::Impl::DrawGround(const RenderFrame& frame, const glm::vec3& eye, float farPlane) {
    const Ground& ground = frame.ground;
    if (!ground.visible) return;
    gl::UseProgram(groundProgram);
    gl::Uniform3fv(groundColour, 1, glm::value_ptr(ground.colour));
    gl::Uniform3fv(groundDetail, 1, glm::value_ptr(ground.detailColour));
    // Things stand on the ground; pushing it back in depth keeps it from showing through the
    // bottoms of ribbons and of boxes set flush on it, even far away.
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(2.0f, 8.0f);
    gl::Disable(GL_CULL_FACE);

    // A field without heights, smaller than 2 x 2 or with too few values is passed over, and the
    // plane is still drawn. Extra values are harmless, since the grid is read by columns and rows.
    if (const auto& field = ground.heightfield;
        field && field->heights && field->columns >= 2 && field->rows >= 2 &&
        field->heights->size() >= static_cast<std::size_t>(field->columns) * field->rows) {
        CachedHeightfield& cached = heightfield;
        if (!cached.valid || cached.id != field->id || cached.version != field->version) {
            const std::vector<GroundVertex> vertices = HeightfieldVertices(*field);
            std::vector<std::uint32_t> indices;
            for (int z = 0; z + 1 < field->rows; ++z) {
                for (int x = 0; x + 1 < field->columns; ++x) {
                    // a and b are neighbours in one row, c and d lie below them in the next. With
                    // 3 columns, the cell at x = 0, z = 1 has a = 3, b = 4, c = 6, d = 7 and gives
                    // the triangles (3, 6, 4) and (4, 6, 7).
                    const std::uint32_t a = static_cast<std::uint32_t>(z * field->columns + x);
                    const std::uint32_t b = a + 1, c = a + static_cast<std::uint32_t>(field->columns), d = c + 1;
                    indices.insert(indices.end(), {a, c, b, b, c, d});
                }
            }
            if (cached.vao == 0) {
                gl::GenVertexArrays(1, &cached.vao);
                gl::GenBuffers(1, &cached.vertices);
                gl::GenBuffers(1, &cached.indices);
                gl::BindVertexArray(cached.vao);
                gl::BindBuffer(GL_ARRAY_BUFFER, cached.vertices);
                Attribute(0, 3, sizeof(GroundVertex), offsetof(GroundVertex, position));
                Attribute(1, 3, sizeof(GroundVertex), offsetof(GroundVertex, normal));
                gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, cached.indices);
            } else {
                // The layout and index buffer are still recorded here; what must be bound again is
                // the array buffer, for the upload below.
                gl::BindVertexArray(cached.vao);
                gl::BindBuffer(GL_ARRAY_BUFFER, cached.vertices);
            }
            gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GroundVertex)),
                           vertices.data(), GL_STATIC_DRAW);
            gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                           indices.data(), GL_STATIC_DRAW);
            cached.indexCount = static_cast<GLsizei>(indices.size());
            cached.id = field->id;
            cached.version = field->version;
            cached.valid = true;
        }
        gl::BindVertexArray(cached.vao);
        gl::DrawElements(GL_TRIANGLES, cached.indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }

    // The plane follows the camera out to the far plane, where fog has made it sky.
    const float reach = std::max(farPlane, 100.0f);
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // In strip order, zigzagging across the square, so that the two triangles share the middle
    // pair of corners.
    const GroundVertex plane[4] = {
        {{eye.x - reach, ground.height, eye.z - reach}, up},
        {{eye.x + reach, ground.height, eye.z - reach}, up},
        {{eye.x - reach, ground.height, eye.z + reach}, up},
        {{eye.x + reach, ground.height, eye.z + reach}, up},
    };
    Stream(GL_ARRAY_BUFFER, groundVertices, groundCapacity, plane, sizeof(plane));
    gl::BindVertexArray(groundVao);
    gl::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++stats.drawCalls;
    // Left on, the offset would push the sky and the particles back in depth as well.
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    gl::Enable(GL_CULL_FACE);
}

// Draws the frame's particles together with the glows of its lamps. Glows are made for every
// enabled light with a size and intensity, including those past the limit in FillLights.
void Renderer::Impl::DrawParticles(const RenderFrame& frame, const glm::vec3& eye, const glm::vec3& forward) {
    alphaParticles.clear();
    additiveParticles.clear();
    for (const Particle& p : frame.particles) {
        // Written as a negated comparison so that a size that is not a number is dropped too.
        if (!(p.size > 0.0f) || p.colour.a <= 0.0f) continue;
        (p.blend == ParticleBlend::Additive ? additiveParticles : alphaParticles)
            .push_back({glm::vec4(p.position, p.size), p.colour});
    }
    for (const Light& light : frame.lights) {
        if (light.enabled && light.glowSize > 0.0f && light.intensity > 0.0f) {
            // The glow's alpha rises with intensity up to a cap: 0.5 gives 0.675, and 1 or more
            // gives 0.9.
            additiveParticles.push_back({glm::vec4(light.position, light.glowSize),
                                         glm::vec4(light.colour, std::min(0.9f, 0.45f + 0.45f * light.intensity))});
        }
    }
    if (alphaParticles.empty() && additiveParticles.empty()) return;
    // Smoke blends in order: far puffs first.
    std::sort(alphaParticles.begin(), alphaParticles.end(), [&](const ParticleInstance& a, const ParticleInstance& b) {
        // Compares depth along the view direction, not distance to the eye. The additive list
        // needs no sorting, since sums do not depend on order.
        return glm::dot(glm::vec3(a.positionSize) - eye, forward) > glm::dot(glm::vec3(b.positionSize) - eye, forward);
    });
    gl::UseProgram(particleProgram);
    gl::BindVertexArray(particleVao);
    gl::Enable(GL_BLEND);
    // Particles are still tested against the depth buffer but leave no trace in it, so soft discs
    // cannot cut holes in those drawn after them.
    gl::DepthMask(GL_FALSE);
    gl::Disable(GL_CULL_FACE);
    for (const auto* list : {&alphaParticles, &additiveParticles}) {
        if (list->empty()) continue;
        const bool additive = list == &additiveParticles;
        // Both modes weigh the source by its alpha; the additive one keeps the background at full
        // strength, so it can brighten but not darken.
        gl::BlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        gl::Uniform1i(particleAdditive, additive ? 1 : 0);
        gl::Uniform1i(particleFogless, 0);
        // Both lists go through the same buffer. Stream gives it new storage each time, so the
        // second upload does not disturb the draw already issued for the first.
        Stream(GL_ARRAY_BUFFER, particleInstances, particleCapacity, list->data(),
               static_cast<GLsizeiptr>(list->size() * sizeof(ParticleInstance)));
        gl::DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(list->size()));
        ++stats.drawCalls;
        stats.particlesDrawn += static_cast<int>(list->size());
    }
    gl::Enable(GL_CULL_FACE);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
}

// The sun as two glows, a wide halo and a bright core, just inside the far plane: beyond all
// else and hidden by it, and not fogged.
void Renderer::Impl::DrawSun(const RenderFrame& frame, const glm::vec3& eye, const glm::vec3& toSun, float farPlane) {
    // Short of the far plane, so that the discs are not clipped away; a far plane of 6000 puts the
    // sun at 5400.
    const float distance = 0.9f * farPlane;
    const glm::vec3 at = eye + toSun * distance;
    // The diameter that spans a given angle as seen from the eye: at distance 5400, 16 degrees
    // come to about 1518 and 1.6 degrees to about 151. The sun therefore looks equally large
    // whatever the far plane.
    auto across = [&](float degrees) { return 2.0f * distance * std::tan(glm::radians(degrees) * 0.5f); };
    const ParticleInstance sun[2] = {
        {glm::vec4(at, across(16.0f)), glm::vec4(frame.sun.colour, 0.22f)},
        {glm::vec4(at, across(1.6f)), glm::vec4(frame.sun.colour, 1.0f)},
    };
    gl::UseProgram(particleProgram);
    gl::BindVertexArray(particleVao);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE);
    gl::DepthMask(GL_FALSE);
    gl::Disable(GL_CULL_FACE);
    gl::Uniform1i(particleAdditive, 1);
    gl::Uniform1i(particleFogless, 1);
    Stream(GL_ARRAY_BUFFER, particleInstances, particleCapacity, sun, sizeof(sun));
    gl::DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, 2);
    ++stats.drawCalls;
    gl::Uniform1i(particleFogless, 0);
    gl::Enable(GL_CULL_FACE);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
}

// Needs a loaded GL and returns an error instead of an object without it. When Init fails, impl
// goes out of scope on return and its destructor deletes whatever had been made.
Created<Renderer> Renderer::Create() {
    Created<Renderer> result;
    if (!gl::Loaded()) {
        result.error = "no OpenGL context: open a Window first";
        return result;
    }
    auto impl = std::make_unique<Impl>();
    if (std::string error = impl->Init(); !error.empty()) {
        result.error = "cannot set up the renderer: " + error;
        return result;
    }
    result.object.reset(new Renderer(std::move(impl)));
    return result;
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is a complete type, because unique_ptr needs its definition to delete
// it.
Renderer::~Renderer() = default;

const RenderStats& Renderer::stats() const { return impl_->stats; }

void Renderer::Draw(const RenderFrame& frame) {
    Impl& r = *impl_;
    // ribbonBuilds counts over the renderer's whole life, while the other statistics start from
    // zero each frame.
    const std::uint64_t builds = r.stats.ribbonBuilds;
    r.stats = RenderStats{};
    r.stats.ribbonBuilds = builds;
    ++r.frameNumber;
    // With no area to draw into, the statistics stay at zero and the caches are left as they are.
    if (frame.viewport.x <= 0 || frame.viewport.y <= 0) return;

    const glm::mat4 view = ViewMatrix(frame.camera);
    const glm::mat4 projection = ProjectionMatrix(frame.camera, frame.viewport);
    const glm::mat4 viewProj = projection * view;
    // The camera's position and axes are read from the inverse view, not from the Camera fields,
    // which are ignored when ready-made matrices are set.
    const glm::mat4 invView = glm::inverse(view);
    // Pixels covered by a unit length at distance 1: a 720-pixel view with a 60 degree field gives
    // 360 * 1.732, about 623. The far plane is solved from the same matrix: a perspective has -(f
    // + n) / (f - n) at [2][2] and -2fn / (f - n) at [3][2], so dividing the second by the first
    // plus 1 leaves f. A projection with an infinite far plane has -1 at [2][2], which is where
    // the fixed 1e4 comes in.
    const float focalPixels = 0.5f * static_cast<float>(frame.viewport.y) * projection[1][1];
    // Read back from the projection, so that ready-made matrices are honoured too.
    const float farPlane = std::max(
        std::abs(projection[2][2] + 1.0f) > 1e-6f ? projection[3][2] / (projection[2][2] + 1.0f) : 1e4f, 10.0f);
    const glm::vec3 eye(invView[3]);
    const glm::vec3 right = glm::normalize(glm::vec3(invView[0]));
    const glm::vec3 up = glm::normalize(glm::vec3(invView[1]));
    // The eye looks down its -Z axis, hence the minus.
    const glm::vec3 forward = -glm::normalize(glm::vec3(invView[2]));

    FrameBlock block{};
    block.viewProj = viewProj;
    block.cameraPos = glm::vec4(eye, 1.0f);
    block.cameraRight = glm::vec4(right, 1.0f / projection[0][0]);
    block.cameraUp = glm::vec4(up, 1.0f / projection[1][1]);
    block.cameraForward = glm::vec4(forward, 0.0f);
    // A sun without a direction stands straight overhead, since a zero vector cannot be
    // normalised.
    const glm::vec3 sun = glm::dot(frame.sun.direction, frame.sun.direction) > 1e-12f
                              ? glm::normalize(frame.sun.direction)
                              : glm::vec3(0, 1, 0);
    block.sunDir = glm::vec4(sun, 0.0f);
    block.sunColour = glm::vec4(frame.sun.colour, 0.0f);
    block.ambientSky = glm::vec4(frame.sun.ambient, 0.0f);
    block.ambientGround = glm::vec4(frame.sun.groundAmbient, 0.0f);
    block.zenith = glm::vec4(frame.sky.zenith, 0.0f);
    // Fog leaves about 7% of an object's colour at the visibility distance; the shaders take the
    // density squared, to work on squared distances.
    const float density = frame.sky.visibility > 0.0f ? 1.73f / frame.sky.visibility : 0.0f;
    block.horizon = glm::vec4(frame.sky.horizon, density * density);
    // Has to run before the upload just below, because it fills the block's light arrays, and
    // before DrawMeshes and DrawRibbons, which ask NearALamp.
    block.lightCount = glm::ivec4(r.FillLights(frame, eye, block), 0, 0, 0);
    r.stats.lightsUsed = block.lightCount.x;
    gl::BindBuffer(GL_UNIFORM_BUFFER, r.frameBuffer);
    gl::BufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameBlock), &block);
    gl::BindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, r.frameBuffer);

    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, frame.viewport.x, frame.viewport.y);
    // The state is set from scratch, so that Draw does not depend on what other users of the
    // context left behind. Clearing obeys the scissor box, which therefore has to be off by then.
    gl::Disable(GL_BLEND);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LESS);
    // Clearing the depth buffer works only while depth writes are on, so this must come before the
    // clear.
    gl::DepthMask(GL_TRUE);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    // Meshes are wound for a right-handed frame; a view that mirrors (the engine's left-handed
    // world seen through GL's eye) turns them clockwise on screen.
    gl::FrontFace(glm::determinant(glm::mat3(view)) < 0.0f ? GL_CW : GL_CCW);
    gl::ClearColor(frame.sky.horizon.r, frame.sky.horizon.g, frame.sky.horizon.b, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const Frustum frustum(viewProj);
    r.DrawMeshes(frame, frustum, eye, focalPixels);
    r.DrawLabels(frame, invView);
    r.DrawRibbons(frame, frustum, eye);
    // The ground can fill much of the screen; drawn after the things standing on it, it is shaded
    // mostly where it shows.
    r.DrawGround(frame, eye, farPlane);

    // The sky last, only where nothing else was drawn.
    gl::DepthFunc(GL_LEQUAL);
    // The depth buffer was cleared to 1, the farthest value, and GL_LESS would reject a sky drawn
    // exactly there; the looser test lets it through. Nothing needs to be hidden by the sky, so it
    // writes no depth.
    gl::DepthMask(GL_FALSE);
    gl::Disable(GL_CULL_FACE);  // its winding is screen space, whatever the view's handedness
    gl::UseProgram(r.skyProgram);
    gl::BindVertexArray(r.skyVao);
    // The vertex array supplies no attributes, so the vertex shader has just the vertex number
    // from which to place this one triangle.
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++r.stats.drawCalls;
    gl::Enable(GL_CULL_FACE);
    gl::DepthMask(GL_TRUE);
    gl::DepthFunc(GL_LESS);

    // Blended things come after the sky: they write no depth, so a sky drawn later would paint
    // over them.
    r.DrawParticles(frame, eye, forward);
    if (frame.sun.showDisc) r.DrawSun(frame, eye, sun, farPlane);

    for (auto it = r.ribbons.begin(); it != r.ribbons.end();) {
        // Pieces drawn this frame have a difference of 0. One that stops appearing survives
        // kRibbonCacheFrames frames of absence and is deleted on the next, so a brief
        // disappearance does not cost a rebuild.
        if (r.frameNumber - it->second.lastUsedFrame > static_cast<std::uint64_t>(kRibbonCacheFrames)) {
            GLuint buffers[] = {it->second.vertices, it->second.indices};
            gl::DeleteBuffers(2, buffers);
            gl::DeleteVertexArrays(1, &it->second.vao);
            // erase returns the following entry, so the loop must not advance the iterator again
            // in this branch.
            it = r.ribbons.erase(it);
        } else {
            ++it;
        }
    }
    r.stats.ribbonPiecesCached = static_cast<int>(r.ribbons.size());
    // Unbound so that buffer bindings made between frames cannot alter the vertex array used last.
    gl::BindVertexArray(0);
    gl::UseProgram(0);
}

}  // namespace engine::render
