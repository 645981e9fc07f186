#pragma once

namespace engine {
class Component;
}
class SplineFollower;
class cameraManager;

// The check the coach camera behaviours share: the rig of the locomotive that the coach is coupled
// to. The wagon is the one on the behaviour's object or, when the behaviour sits in a child of the
// coach (a placed camera set), on the nearest parent that carries one.
struct CoachRig {
    SplineFollower* master = nullptr;  // null while the coach is not connected
    cameraManager* rig = nullptr;      // the first rig in the master's hierarchy
};

CoachRig FindCoachRig(const engine::Component& self);
