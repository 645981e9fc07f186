/*
 * Each frame this walks a flattened list of the scene's drawing objects, works out their world
 * transforms parent first, and appends meshes, track ribbons, lights, billboards and labels to one
 * reused frame. Extract drives it: it has RebuildDrawList and Gather renew the list when the
 * hierarchy version or a scene changes, calls Draw per node, and Draw calls Emit for particle
 * systems. The walk comes before the ground, whose height depends on the lowest track point met. A
 * pass counter stamps cached track points and emitters, so entries not visited in a pass are
 * dropped at its end. The returned frame is a member, overwritten by the next Extract.
 */
#include "app/desktop/scene_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/desktop/cab_interior.h"
#include "app/desktop/sky.h"
#include "app/desktop/vehicle_detail.h"
#include "engine/core/game_object.h"
#include "engine/core/hierarchy_version.h"
#include "engine/core/scene.h"
#include "engine/media/media.h"
#include "engine/runtime/runtime.h"
#include "game/cab/DemoUI_v3.h"

namespace desktop {
namespace {

namespace render = engine::render;

// Live particles of one system at most: rate x lifetime stays far below this in content, and a
// mistaken rate must not eat the frame.
constexpr std::size_t kMaxParticlesPerSystem = 1000;
// The ground plane sits a little under the track bed, so the ballast stands on it.
constexpr float kGroundBelowTrack = 0.05f;

render::Primitive ToRender(engine::MeshRenderer::Primitive primitive) {
    using P = engine::MeshRenderer::Primitive;
    switch (primitive) {
        case P::Box: return render::Primitive::Box;
        case P::Cylinder: return render::Primitive::Cylinder;
        case P::Sphere: return render::Primitive::Sphere;
        case P::Capsule: return render::Primitive::Capsule;
        case P::Plane: return render::Primitive::Plane;
        case P::Quad: return render::Primitive::Quad;
    }
    // Reached when the value matches no enumerator. Leaving out a default case lets the compiler
    // warn when an enumerator is added and not handled.
    return render::Primitive::Box;
}

// How far ahead the frame's walk of the kept objects fetches their transforms.
constexpr std::size_t kPrefetchAhead = 16;

// parent * local, with glm's arithmetic forced inline: called out of line, its vector operators
// cost as much as the walk's memory.
[[gnu::flatten]] glm::mat4 Multiply(const glm::mat4& parent, const glm::mat4& local) { return parent * local; }

// translate(position) * rotation * scale(scale), written out: the same matrix for a third of the work.
[[gnu::flatten]] glm::mat4 LocalMatrix(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
    glm::mat4 local = glm::mat4_cast(rotation);
    // Scaling the rotation's columns equals multiplying by a scale matrix on the right, so scale
    // acts along the object's own axes before it is turned. With no rotation, scale (2,1,1) and
    // position (5,0,0), the point (1,0,0) lands at x = 2 + 5 = 7.
    local[0] *= scale.x;
    local[1] *= scale.y;
    local[2] *= scale.z;
    local[3] = glm::vec4(position, 1.0f);
    return local;
}

// world * translate(offset), written out.
[[gnu::flatten]] glm::mat4 Offset(const glm::mat4& world, const glm::vec3& offset) {
    glm::mat4 out = world;
    // The offset is in the object's own space, so it is turned and scaled by world: an offset of
    // (0,1,0) under a scale of 2 moves the item two units along the object's up. The other three
    // columns stay as they are.
    out[3] = world * glm::vec4(offset, 1.0f);
    return out;
}

// Keys the track and emitter caches by component rather than by object, so two particle systems on
// one object keep separate particles.
std::uint64_t KeyOf(const engine::Object& object) { return static_cast<std::uint64_t>(object.GetInstanceID()); }

// Sparks glow and fall; smoke drifts up, spreads and fades. Content marks sparks by a bright,
// opaque colour or by naming the object so.
bool IsSpark(const engine::ParticleSystem& system, const std::string& objectName) {
    const glm::vec4& c = system.color;
    // Both tests must pass: (1.0, 0.8, 0.3) at alpha 1 is a spark, while the same colour at alpha
    // 0.5 is smoke unless the name says otherwise.
    if (c.a >= 0.8f && std::max({c.r, c.g, c.b}) >= 0.8f) return true;
    std::string lower(objectName);
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char can hold for non-ASCII bytes.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return lower.find("spark") != std::string::npos;
}

std::string UpperCase(const std::string& text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char ch) { return std::toupper(ch); });
    return out;
}

}  // namespace

render::Camera SceneView::DefaultCamera() {
    render::Camera camera;
    camera.position = {0.0f, 2.0f, -10.0f};
    return camera;
}

const render::RenderFrame& SceneView::Extract(engine::Runtime& runtime, glm::ivec2 viewport, double scaledDeltaTime) {
    // Advanced before anything is stamped, so the first pass is 1 and a fresh entry's lastSeen of
    // 0 can't pass for current.
    ++pass_;
    // A NaN or infinite step counts as no time and a negative one is raised to zero. seconds_
    // accumulates the result, so one NaN let through would spoil it for good.
    dt_ = std::isfinite(scaledDeltaTime) ? std::max(scaledDeltaTime, 0.0) : 0.0;
    seconds_ += dt_;
    // Infinity stands for "no track met yet" and lets Draw fold pieces in with a plain min.
    lowestTrack_ = std::numeric_limits<float>::infinity();
    frame_.meshes.clear();
    frame_.ribbons.clear();
    frame_.particles.clear();
    frame_.lights.clear();
    frame_.labels.clear();
    frame_.viewport = viewport;

    // The scenes are compared as well as the version, so switching to another scene rebuilds the
    // list even if the version hasn't moved.
    if (drawListVersion_ != engine::hierarchyVersion || drawListScenes_[0] != runtime.activeScene() ||
        drawListScenes_[1] != runtime.persistentScene())
        RebuildDrawList(runtime);
    // Worked out down the tree once, rather than up the chain of parents for every object.
    worlds_.resize(nodes_.size());
    const glm::mat4 identity(1.0f);
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        // Transforms and components lie all over the heap: fetching them a few nodes ahead hides the
        // misses.
        if (i + kPrefetchAhead < nodes_.size()) {
            const DrawNode& ahead = nodes_[i + kPrefetchAhead];
            __builtin_prefetch(&ahead.transform->localPosition);
            __builtin_prefetch(&ahead.transform->localScale);
            // A node kept just as an ancestor has no components, and its first may equal the size
            // of drawables_, so it must not be used as an index.
            if (ahead.count > 0) {
                const auto* first = reinterpret_cast<const char*>(drawables_[ahead.first].component);
                __builtin_prefetch(first);
                __builtin_prefetch(first + 64);
            }
        }
        const DrawNode& node = nodes_[i];
        const engine::Transform* t = node.transform;
        // Gather stores parents before children, so the parent's entry in worlds_ was already
        // written in this pass.
        const glm::mat4& parentWorld = node.parent < 0 ? identity : worlds_[node.parent].world;
        const glm::quat parentRotation =
            node.parent < 0 ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f) : worlds_[node.parent].rotation;
        NodeWorld& here = worlds_[i];
        here.world = Multiply(parentWorld, LocalMatrix(t->localPosition, t->localRotation, t->localScale));
        // Rotation is carried separately because the matrix also holds scale, which would have to
        // be removed before a rotation could be read from it.
        here.rotation = parentRotation * t->localRotation;
        if (node.count > 0) Draw(node, parentWorld, here.world, here.rotation);
    }

    // The camera rig switches views by activating one camera object and deactivating the rest,
    // so the view is whichever camera is active now.
    engine::Camera* camera = engine::Camera::Active();
    hasCamera_ = camera != nullptr;
    if (camera != nullptr) {
        // Starts again from the defaults, so fields not set below don't keep a value from an
        // earlier frame.
        frame_.camera = {};
        frame_.camera.position = camera->transform()->position();
        frame_.camera.rotation = camera->transform()->rotation();
        frame_.camera.verticalFov = camera->fieldOfView;
        frame_.camera.nearPlane = camera->nearClipPlane;
        frame_.camera.farPlane = camera->farClipPlane;
        if (IsCabView(*camera)) {
            const glm::mat4 eye =
                glm::translate(glm::mat4(1.0f), frame_.camera.position) * glm::mat4_cast(frame_.camera.rotation);
            AddCabInterior(eye, CabReadings::From(DemoUI_v3::instance.Get(), *camera), seconds_, frame_);
        }
    } else {
        frame_.camera = DefaultCamera();
    }
    frame_.sky = {};
    // The reset above is needed for this min: without it, one frame with a far plane of 500 would
    // hold visibility at 500 or less from then on.
    frame_.sky.visibility = std::min(frame_.sky.visibility, frame_.camera.farPlane);
    frame_.ground = {};
    // Track can lower the ground but not raise it: a lowest point of -3 puts the plane at -3.05,
    // while a lowest of 4, or no track at all, puts it at -0.05.
    const float lowest = std::isfinite(lowestTrack_) ? std::min(lowestTrack_, 0.0f) : 0.0f;
    frame_.ground.height = lowest - kGroundBelowTrack;
    AddClouds(frame_);

    // Entries not stamped in this pass belong to components that are gone, inactive or disabled. A
    // particle system disabled for one frame therefore loses its live particles, and a track piece
    // has its points read again when it returns.
    std::erase_if(track_, [this](const auto& entry) { return entry.second.lastSeen != pass_; });
    std::erase_if(emitters_, [this](const auto& entry) { return entry.second.lastSeen != pass_; });
    return frame_;
}

// The list holds bare pointers into both scenes, so it relies on hierarchyVersion changing
// whenever an object or component is added, removed, activated or deactivated.
void SceneView::RebuildDrawList(engine::Runtime& runtime) {
    nodes_.clear();
    drawables_.clear();
    for (engine::Scene* scene : {runtime.activeScene(), runtime.persistentScene()}) {
        if (scene == nullptr) continue;
        for (engine::GameObject* root : scene->GetRootGameObjects()) Gather(root, -1);
    }
    drawListVersion_ = engine::hierarchyVersion;
    drawListScenes_[0] = runtime.activeScene();
    drawListScenes_[1] = runtime.persistentScene();
}

// Keeps the object when it or a descendant draws something; false (and nothing kept) otherwise.
bool SceneView::Gather(engine::GameObject* object, int parent) {
    // An inactive object cuts off its whole subtree. The test runs at rebuild, not per frame.
    if (!object->activeInHierarchy()) return false;
    const int index = static_cast<int>(nodes_.size());
    const auto first = static_cast<std::uint32_t>(drawables_.size());
    DrawNode node{.object = object, .transform = object->transform(), .parent = parent, .first = first};
    // A part's animator and lamp change how its mesh is drawn.
    for (const auto& owned : object->components()) {
        engine::Component* component = owned.get();
        // The first animator and the first light found are kept. The node is pushed after the
        // loop, so they apply to the object's meshes whatever the component order.
        if (node.animator == nullptr) node.animator = dynamic_cast<const engine::Animator*>(component);
        if (node.light == nullptr) node.light = dynamic_cast<const engine::Light*>(component);
        // A component gets one kind, the first that matches. Whether it is enabled isn't checked
        // here but in Draw, so toggling it needs no rebuild.
        if (dynamic_cast<engine::MeshRenderer*>(component))
            drawables_.push_back({component, nullptr, DrawKind::Mesh});
        else if (auto* drawable = dynamic_cast<engine::PolylineDrawable*>(component))
            drawables_.push_back({component, drawable, DrawKind::Track});
        else if (dynamic_cast<engine::Light*>(component))
            drawables_.push_back({component, nullptr, DrawKind::Light});
        else if (dynamic_cast<engine::ParticleSystem*>(component))
            drawables_.push_back({component, nullptr, DrawKind::Particles});
        else if (dynamic_cast<engine::TextMesh*>(component))
            drawables_.push_back({component, nullptr, DrawKind::Text});
    }
    node.count = static_cast<std::uint32_t>(drawables_.size()) - first;
    // Pushed before the children are visited, so that index is valid as their parent and parents
    // precede children.
    nodes_.push_back(node);
    bool draws = node.count > 0;
    // Gather stands left of the || on purpose: the other way round, short-circuiting would skip
    // the remaining children once one had drawn.
    for (const auto& child : object->children()) draws = Gather(child.get(), index) || draws;
    // drawables_ needs no trimming, since a subtree that draws nothing added nothing to it.
    if (!draws) nodes_.resize(static_cast<std::size_t>(index));  // its subtree kept nothing either
    return draws;
}

void SceneView::Draw(const DrawNode& node, const glm::mat4& parentWorld, const glm::mat4& world,
                     const glm::quat& rotation) {
    engine::GameObject* object = node.object;
    const glm::vec3 position(world[3]);
    PartState state;
    state.animator = node.animator;
    state.light = node.light;
    for (std::uint32_t i = node.first; i < node.first + node.count; ++i) {
        const DrawComponent& entry = drawables_[i];
        engine::Component* component = entry.component;
        switch (entry.kind) {
            case DrawKind::Mesh: {
                auto* mesh = static_cast<engine::MeshRenderer*>(component);
                // Inside the switch, continue moves on to the node's next component.
                if (!mesh->enabled()) continue;
                render::MeshItem item;
                item.primitive = ToRender(mesh->primitive);
                item.world = Offset(world, mesh->offset);
                item.size = mesh->size;
                item.colour = mesh->color;
                item.emissive = mesh->emissive;
                AddVehiclePart(object->name, item, parentWorld, state, seconds_, frame_);
                break;
            }
            case DrawKind::Track: {
                // The game's only lines are its track pieces.
                if (!component->enabled()) continue;
                engine::PolylineDrawable* drawable = entry.track;
                const std::uint64_t key = KeyOf(*component);
                TrackEntry& track = track_[key];
                const std::uint64_t version = drawable->PolylineVersion();
                // The null test covers a new entry, whose default version of 0 could equal the
                // drawable's own.
                if (!track.points || track.version != version) {
                    std::vector<engine::PolylineDrawable::Point> points;
                    drawable->PolylinePoints(points);
                    auto converted = std::make_shared<std::vector<TrackPoint>>();
                    converted->reserve(points.size());
                    // Points go into a new vector instead of the old one, because pieces built
                    // earlier may share the old one through its shared pointer.
                    track.lowest = std::numeric_limits<float>::infinity();
                    for (const auto& p : points) {
                        converted->push_back({p.position, p.rotation});
                        // No node matrix is applied to the points, so their heights are taken as
                        // world heights.
                        track.lowest = std::min(track.lowest, p.position.y);
                    }
                    track.points = std::move(converted);
                    track.version = version;
                }
                // Stamped before the length check, so a piece too short to draw still keeps its
                // cached points.
                track.lastSeen = pass_;
                // Fewer than two points make no segment, and such a piece doesn't lower the ground
                // either.
                if (track.points->size() < 2) continue;
                lowestTrack_ = std::min(lowestTrack_, track.lowest);
                TrackPiece piece;
                piece.id = key;
                piece.version = version;
                piece.points = track.points;
                frame_.ribbons.push_back(ToRibbon(piece));
                break;
            }
            case DrawKind::Light: {
                auto* light = static_cast<engine::Light*>(component);
                render::Light lamp;
                lamp.kind = light->spot ? render::LightKind::Spot : render::LightKind::Point;
                // Unlike the other kinds, a disabled light is still added to the frame, carrying
                // its flag.
                lamp.enabled = light->enabled();
                lamp.position = position;
                // Uses the accumulated rotation rather than the world matrix, so the object's
                // scale doesn't change the direction's length.
                lamp.direction = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
                lamp.colour = glm::vec3(light->color);
                lamp.intensity = light->intensity;
                lamp.range = light->range;
                frame_.lights.push_back(lamp);
                break;
            }
            case DrawKind::Particles: {
                auto* particles = static_cast<engine::ParticleSystem*>(component);
                if (!particles->enabled()) continue;
                Emit(*particles, position, rotation, KeyOf(*component));
                break;
            }
            case DrawKind::Text: {
                auto* text = static_cast<engine::TextMesh*>(component);
                if (!text->enabled() || text->text.empty()) continue;
                render::TextLabel label;
                label.text = UpperCase(text->text);
                label.world = Offset(world, text->offset);
                label.height = text->characterSize;
                label.colour = text->color;
                frame_.labels.push_back(std::move(label));
                break;
            }
        }
    }
}

void SceneView::Emit(const engine::ParticleSystem& system, const glm::vec3& position, const glm::quat& rotation,
                     std::uint64_t key) {
    Emitter& emitter = emitters_[key];
    emitter.lastSeen = pass_;
    const bool spark = IsSpark(system, system.gameObject()->name);
    const float dt = static_cast<float>(dt_);

    for (Particle& p : emitter.particles) {
        p.age += dt;
        if (spark) {
            p.velocity.y -= 9.81f * dt;
        } else {
            // Smoke loses its push and rises on its own warmth.
            p.velocity *= std::exp(-0.8f * dt);
            // Drag of 0.8 against a lift of 0.6 per second makes the rise settle near 0.6 / 0.8 =
            // 0.75 units per second, whatever the starting speed. The exponential gives the same
            // decay over one long step as over several short ones.
            p.velocity.y += 0.6f * dt;
        }
        p.position += p.velocity * dt;
    }
    // Runs before the new particles are added and the billboards drawn, so what remains has age
    // below lifetime and the division further down never meets a zero lifetime.
    std::erase_if(emitter.particles, [](const Particle& p) { return p.age >= p.lifetime; });

    // Particles leave along the object's up, in a cone.
    if (system.isPlaying() && dt > 0.0f && system.emissionRate > 0.0f && system.lifetime > 0.0f) {
        // Carries fractions between frames: at 50 per second and a step of 0.016, the first frame
        // owes 0.8 and emits nothing, the second owes 1.6, emits one and keeps 0.6.
        emitter.owed += static_cast<double>(system.emissionRate) * dt;
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        const float spread = spark ? 0.6f : 0.25f;
        while (emitter.owed >= 1.0) {
            emitter.owed -= 1.0;
            // The debt is paid even when the system is full, so the loop ends and no burst follows
            // once places free up.
            if (emitter.particles.size() >= kMaxParticlesPerSystem) continue;
            // With up fixed at 1, the sideways spread sets the cone: 0.6 leans a spark up to about
            // 31 degrees along one axis, 0.25 leans smoke about 14.
            const glm::vec3 local = glm::normalize(glm::vec3(unit(random_) * spread, 1.0f, unit(random_) * spread));
            Particle p;
            p.velocity = rotation * local * (system.startSpeed * (1.0f + 0.2f * unit(random_)));
            // The factor runs from 0 to one full step, which scatters the new particles along
            // their first stretch of path instead of stacking them at the emitter.
            p.position = position + p.velocity * (dt * 0.5f * (unit(random_) + 1.0f));
            p.age = 0.0f;
            p.lifetime = system.lifetime * (1.0f + 0.2f * unit(random_));
            emitter.particles.push_back(p);
        }
    } else if (!system.isPlaying()) {
        // Stopping drops the fraction owed, while particles already out live on. A pause with the
        // system still playing has dt of 0 and keeps the fraction.
        emitter.owed = 0.0;
    }

    for (const Particle& p : emitter.particles) {
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        render::Particle billboard;
        billboard.position = p.position;
        if (spark) {
            // Sparks shrink towards 40% of their start size as they fade; smoke below grows
            // towards 2.5 times.
            billboard.size = system.startSize * (1.0f - 0.6f * t);
            billboard.colour = {glm::vec3(system.color), system.color.a * (1.0f - t)};
            billboard.blend = render::ParticleBlend::Additive;
        } else {
            billboard.size = system.startSize * (1.0f + 1.5f * t);
            // Smoke reaches full strength over the first tenth of its life, so it doesn't pop in.
            // At t = 0.05 the alpha factor is 0.5 * 0.95 = 0.475.
            const float fadeIn = std::min(1.0f, t * 10.0f);
            billboard.colour = {glm::vec3(system.color), system.color.a * fadeIn * (1.0f - t)};
            billboard.blend = render::ParticleBlend::Alpha;
        }
        frame_.particles.push_back(billboard);
    }
}

}  // namespace desktop
