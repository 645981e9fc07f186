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

void AudioSource::OnDisable() { playing_ = false; }

void AudioSource::Play() {
    playing_ = true;
    paused_ = false;
    ++playCount_;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
}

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
    for (Camera* c : object->GetComponents<Camera>())
        if (c->enabled() && (!best || c->depth >= best->depth)) best = c;
    for (const auto& child : object->children()) best = BestCamera(child.get(), best);
    return best;
}

}  // namespace

Camera* Camera::Active() {
    Lifecycle& rt = Lifecycle::Current();
    Camera* best = nullptr;
    for (Scene* scene : {rt.activeScene(), rt.persistentScene()})
        for (GameObject* root : scene->GetRootGameObjects()) best = BestCamera(root, best);
    return best;
}

void OrbitCamera::Orbit(float yawDelta, float pitchDelta) {
    yawDegrees += yawDelta;
    pitchDegrees = std::clamp(pitchDegrees + pitchDelta, minPitchDegrees, std::max(minPitchDegrees, maxPitchDegrees));
}

void OrbitCamera::LateUpdate() {
    Transform* follow = Follow.Get();
    if (!follow) return;
    // Content may start the camera outside the range that dragging keeps to.
    const float pitch = std::clamp(pitchDegrees, minPitchDegrees, std::max(minPitchDegrees, maxPitchDegrees));
    const glm::quat around = glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)) *
                             glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0));
    const glm::vec3 offset = follow->rotation() * (around * glm::vec3(0, 0, -distance));
    transform()->SetPosition(follow->position() + offset + glm::vec3(0, height, 0));
    Transform* target = LookAt.Get() ? LookAt.Get() : follow;
    transform()->LookAt(target->position());
}

}  // namespace engine
