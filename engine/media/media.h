#pragma once
// Stand-ins for the engine's media components. They hold the state that behaviours drive; the
// desktop front end shows and plays it (drawing, mixing), and headless runs simply keep it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {

class Transform;

class AudioSource final : public Component {
public:
    std::string clip;  // a clip name of the clip library
    bool playOnAwake = false;
    bool loop = false;
    float volume = 1.0f;
    float pitch = 1.0f;
    float spatialBlend = 0.0f;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(const std::string& oneShotClip);
    bool isPlaying() const { return playing_ && !paused_; }
    // Counts up each time Play starts the clip again, so the mixer restarts its playhead.
    int playCount() const { return playCount_; }
    std::string oneShot;  // the last one-shot clip requested, for the mixer
    int oneShotCount = 0;

    // The mixer's report that a clip that does not loop has reached its end.
    void MarkFinished() { playing_ = false; }

    // The global audio pause (pause menu): every source falls silent and keeps its place.
    static bool pause;
    // The sources enabled on active objects, of every running scene, in the order they came alive;
    // weak, so a source whose runtime went away reads as gone. The front end's mixer reads these
    // instead of walking the scene tree.
    static const std::vector<Ref<AudioSource>>& Live();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool playing_ = false;
    bool paused_ = false;
    int playCount_ = 0;
    int liveSlot_ = -1;  // in Live(), while enabled
};

// Boolean parameters that drive an animation state machine; the front end only shows them.
class Animator final : public Component {
public:
    void SetBool(const std::string& parameter, bool value) { parameters_[parameter] = value; }
    bool GetBool(const std::string& parameter) const;
    void SetTrigger(const std::string& parameter) { ++triggers_[parameter]; }
    int TriggerCount(const std::string& parameter) const;
    // Content-callable forms (a configured call carries one argument).
    void SetBoolOn(const std::string& parameter) { SetBool(parameter, true); }
    void SetBoolOff(const std::string& parameter) { SetBool(parameter, false); }
    void ToggleBool(const std::string& parameter) { SetBool(parameter, !GetBool(parameter)); }
    const std::map<std::string, bool>& parameters() const { return parameters_; }

    std::map<std::string, bool> initialParameters;  // editor-set defaults

protected:
    void Awake() override { parameters_.insert(initialParameters.begin(), initialParameters.end()); }

private:
    std::map<std::string, bool> parameters_;
    std::map<std::string, int> triggers_;
};

class ParticleSystem final : public Component {
public:
    bool playOnAwake = true;
    float emissionRate = 10.0f;  // particles a second
    glm::vec4 color{0.5f, 0.5f, 0.5f, 0.6f};
    float startSize = 0.5f;
    float startSpeed = 2.0f;
    float lifetime = 2.0f;

    void Play() { playing_ = true; }
    void Stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }

protected:
    void Awake() override { playing_ = playOnAwake; }

private:
    bool playing_ = false;
};

// On and off through the component's enabled flag.
class Light final : public Component {
public:
    glm::vec4 color{1.0f, 0.95f, 0.8f, 1.0f};
    float intensity = 1.0f;
    float range = 20.0f;
    bool spot = false;
};

class Rigidbody final : public Component {
public:
    bool isKinematic = false;
    bool useGravity = true;
    float mass = 1.0f;
    void SetKinematic(bool value) { isKinematic = value; }
};

// The front end draws from the enabled camera on an active object with the highest depth.
class Camera final : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 3000.0f;
    int depth = 0;
    glm::vec4 backgroundColor{0.55f, 0.75f, 0.95f, 1.0f};

    // The camera the player sees now, or nullptr: the enabled camera of highest depth among the
    // active objects of the running scenes, the last in tree order of those of equal depth.
    static Camera* Active();

protected:
    // Live cameras are listed, so that finding the active one does not walk the scene tree.
    void OnEnable() override;
    void OnDisable() override;
};

// Circles a follow target at a distance, looking at a look-at target; the player drags to orbit.
class OrbitCamera final : public Behaviour {
public:
    Ref<Transform> Follow;
    Ref<Transform> LookAt;
    float distance = 14.0f;
    float height = 4.0f;
    float yawDegrees = 200.0f;  // around the follow target, from its forward
    float pitchDegrees = 15.0f;
    // A rig over a train keeps the camera above the roofs, whichever vehicle it circles.
    float minPitchDegrees = -10.0f;
    float maxPitchDegrees = 80.0f;

    void Orbit(float yawDelta, float pitchDelta);

protected:
    void LateUpdate() override;
};

class MeshRenderer final : public Component {
public:
    enum class Primitive { Box, Cylinder, Sphere, Capsule, Plane, Quad };
    Primitive primitive = Primitive::Box;
    glm::vec3 size{1.0f};
    glm::vec3 offset{0.0f};  // local
    glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
    bool emissive = false;  // lamps: drawn at full brightness
};

// A line through the world that the front end draws along (how it draws it is the front end's
// choice), found with GetComponents<PolylineDrawable>().
class PolylineDrawable {
public:
    struct Point {
        glm::vec3 position;
        glm::quat rotation;  // forward along the line, up out of it
    };
    virtual ~PolylineDrawable() = default;
    // Changes whenever the points change, so the front end rebuilds its geometry only then.
    virtual std::uint64_t PolylineVersion() const = 0;
    virtual void PolylinePoints(std::vector<Point>& out) const = 0;  // world space, in order
};

// Text in the world (the number on a speed board).
class TextMesh final : public Component {
public:
    std::string text;
    glm::vec4 color{1.0f};
    float characterSize = 0.5f;
    glm::vec3 offset{0.0f};
};

// Names for content; every file that registers a field of this type must see them.
template <>
struct EnumNames<MeshRenderer::Primitive> {
    static constexpr std::pair<const char*, MeshRenderer::Primitive> names[] = {
        {"Box", MeshRenderer::Primitive::Box},       {"Cylinder", MeshRenderer::Primitive::Cylinder},
        {"Sphere", MeshRenderer::Primitive::Sphere}, {"Capsule", MeshRenderer::Primitive::Capsule},
        {"Plane", MeshRenderer::Primitive::Plane},   {"Quad", MeshRenderer::Primitive::Quad}};
    static constexpr int count = 6;
};

}  // namespace engine

RAILDUTY_BEHAVIOUR(engine::AudioSource, FIELD(clip), FIELD(playOnAwake), FIELD(loop), FIELD(volume), FIELD(pitch),
                   FIELD(spatialBlend), OPERATION_OF(Play, void (engine::AudioSource::*)()), OPERATION(Stop),
                   OPERATION(Pause), OPERATION(UnPause), OPERATION(PlayOneShot));
RAILDUTY_BEHAVIOUR(engine::Animator, FIELD(initialParameters), OPERATION(SetBoolOn), OPERATION(SetBoolOff),
                   OPERATION(ToggleBool), OPERATION(SetTrigger));
RAILDUTY_BEHAVIOUR(engine::ParticleSystem, FIELD(playOnAwake), FIELD(emissionRate), FIELD(color), FIELD(startSize),
                   FIELD(startSpeed), FIELD(lifetime), OPERATION(Play), OPERATION(Stop));
RAILDUTY_BEHAVIOUR(engine::Light, FIELD(color), FIELD(intensity), FIELD(range), FIELD(spot));
RAILDUTY_BEHAVIOUR(engine::Rigidbody, FIELD(isKinematic), FIELD(useGravity), FIELD(mass), OPERATION(SetKinematic));
RAILDUTY_BEHAVIOUR(engine::Camera, FIELD(fieldOfView), FIELD(nearClipPlane), FIELD(farClipPlane), FIELD(depth),
                   FIELD(backgroundColor));
RAILDUTY_BEHAVIOUR(engine::OrbitCamera, FIELD(Follow), FIELD(LookAt), FIELD(distance), FIELD(height), FIELD(yawDegrees),
                   FIELD(pitchDegrees), FIELD(minPitchDegrees), FIELD(maxPitchDegrees));
RAILDUTY_BEHAVIOUR(engine::MeshRenderer, FIELD(primitive), FIELD(size), FIELD(offset), FIELD(color), FIELD(emissive));
RAILDUTY_BEHAVIOUR(engine::TextMesh, FIELD(text), FIELD(color), FIELD(characterSize), FIELD(offset));
