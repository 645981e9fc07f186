/*
 * Holds the playback, parameter and camera state that behaviours change and a front end reads;
 * playing a source only sets flags and counters. Sources and cameras join a file-wide list of weak
 * references in OnEnable and leave it in OnDisable, so finding them rarely needs the scene tree:
 * Camera::Active walks it only to break a tie in depth. The orbit camera places itself in
 * LateUpdate from its angles and its follow target.
 */
#include "engine/media/media.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene.h"

namespace engine {

bool AudioSource::pause = false;

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

namespace {
std::vector<Ref<AudioSource>>& LiveSources() {
    static std::vector<Ref<AudioSource>> sources;
    return sources;
}
}  // namespace

// Erasing dead references shifts the later ones down, so every survivor gets its new index as
// liveSlot_, which OnDisable relies on. The result refers to the shared list itself, which changes
// as sources are enabled or disabled.
const std::vector<Ref<AudioSource>>& AudioSource::Live() {
    auto& sources = LiveSources();
    std::erase_if(sources, [](const Ref<AudioSource>& source) { return !source; });
    for (std::size_t i = 0; i < sources.size(); ++i) sources[i]->liveSlot_ = static_cast<int>(i);
    return sources;
}

void AudioSource::OnEnable() {
    auto& sources = LiveSources();
    liveSlot_ = static_cast<int>(sources.size());
    sources.emplace_back(this);
}

void AudioSource::OnDisable() {
    playing_ = false;
    // Swapped out with the last, so that closing a scene of many sources stays linear.
    auto& sources = LiveSources();
    const auto slot = static_cast<std::size_t>(liveSlot_);
    liveSlot_ = -1;
    // A slot of -1 casts to a huge value and fails the size test, so a source that is not listed
    // removes nothing.
    if (slot >= sources.size() || sources[slot].Unchecked() != this) return;
    sources[slot] = sources.back();
    sources.pop_back();
    // With four sources and slot 1 leaving, the one from slot 3 now sits in slot 1 and must learn
    // that. If the last source left, nothing moved.
    if (slot < sources.size())
        if (AudioSource* moved = sources[slot].Get()) moved->liveSlot_ = static_cast<int>(slot);
}

void AudioSource::Play() {
    playing_ = true;
    paused_ = false;
    ++playCount_;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
}

// Leaves playing_ set, so UnPause resumes a source that was playing but does not start a stopped
// one.
void AudioSource::Pause() { paused_ = true; }
void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(const std::string& oneShotClip) {
    oneShot = oneShotClip;
    ++oneShotCount;
}

bool Animator::GetBool(const std::string& parameter) const {
    auto it = parameters_.find(parameter);
    return it != parameters_.end() && it->second;
}

int Animator::TriggerCount(const std::string& parameter) const {
    auto it = triggers_.find(parameter);
    return it == triggers_.end() ? 0 : it->second;
}

namespace {

Camera* BestCamera(GameObject* object, Camera* best) {
    if (!object->activeInHierarchy()) return best;
    // The >= lets a later camera replace an equal one, an object's own before its children's,
    // which makes the last in tree order win.
    for (Camera* c : object->GetComponents<Camera>())
        if (c->enabled() && (!best || c->depth >= best->depth)) best = c;
    for (const auto& child : object->children()) best = BestCamera(child.get(), best);
    return best;
}

// Weak, so that a camera whose runtime went away without disabling it reads as gone.
std::vector<Ref<Camera>>& LiveCameras() {
    static std::vector<Ref<Camera>> cameras;
    return cameras;
}

}  // namespace

void Camera::OnEnable() { LiveCameras().emplace_back(this); }

void Camera::OnDisable() {
    std::erase_if(LiveCameras(), [this](const Ref<Camera>& camera) { return !camera || camera.Get() == this; });
}

Camera* Camera::Active() {
    Lifecycle& rt = Lifecycle::Current();
    Camera* best = nullptr;
    bool tied = false;
    for (const Ref<Camera>& live : LiveCameras()) {
        Camera* c = live.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        const Scene* scene = c->gameObject()->scene();
        if (scene == nullptr || (scene != rt.activeScene() && scene != rt.persistentScene())) continue;
        // The flag concerns the current best depth only: depths 1, 1, 2 set it at the second
        // camera and clear it at the third.
        if (best && c->depth == best->depth) tied = true;
        if (!best || c->depth > best->depth) {
            best = c;
            tied = false;
        }
    }
    if (!tied) return best;
    // Equal depths: tree order decides, which only a walk knows.
    best = nullptr;
    // The persistent scene comes second, so its camera wins a tie with one in the active scene.
    for (Scene* scene : {rt.activeScene(), rt.persistentScene()})
        if (scene)
            for (GameObject* root : scene->GetRootGameObjects()) best = BestCamera(root, best);
    return best;
}

void OrbitCamera::Orbit(float yawDelta, float pitchDelta) {
    yawDegrees += yawDelta;
    // The upper limit is raised to at least the lower one because std::clamp is undefined for a
    // reversed range; limits of 20 and 10 hold the pitch at 20.
    pitchDegrees = std::clamp(pitchDegrees + pitchDelta, minPitchDegrees, std::max(minPitchDegrees, maxPitchDegrees));
}

void OrbitCamera::LateUpdate() {
    Transform* follow = Follow.Get();
    if (!follow) return;
    // Content may start the camera outside the range that dragging keeps to.
    const float pitch = std::clamp(pitchDegrees, minPitchDegrees, std::max(minPitchDegrees, maxPitchDegrees));
    // Pitch applies first, then yaw, then the target's own rotation, so the orbit turns with the
    // target. At distance 14, a pitch of 30 lifts the camera 7 along the target's up axis; height
    // is then added along world up.
    const glm::quat around = glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)) *
                             glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0));
    const glm::vec3 offset = follow->rotation() * (around * glm::vec3(0, 0, -distance));
    transform()->SetPosition(follow->position() + offset + glm::vec3(0, height, 0));
    Transform* target = LookAt.Get() ? LookAt.Get() : follow;
    transform()->LookAt(target->position());
}

}  // namespace engine
