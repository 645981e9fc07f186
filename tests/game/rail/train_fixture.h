/*
 * Builds scene objects and their components and hands them back as plain structs of pointers, so a
 * test can set up a train and then look at its parts directly. The piece helpers create splines,
 * PreparedRoute joins them into a route, and the vehicle builders call the coupler, source, light
 * and wheel helpers before passing the results to the behaviour's setters. A test then assigns the
 * route, adds wagons and advances the runtime in steps of kFrame. The structs free nothing, so
 * their pointers are good only while the scene objects exist.
 */
#pragma once
// Trains built in code for the locomotive and wagon tests: track pieces as scene objects, a route
// prepared as the route holders prepare it, and vehicles with couplers, sounds, effects, wheels
// and lights, all reachable from the test.
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/media/media.h"
#include "engine/physics/colliders.h"
#include "engine/runtime/runtime.h"
#include "game/rail/Route.h"
#include "game/rail/Spline.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "game/rail/SplineBasedTrainCarCoupler.h"
#include "game/rail/SplineBasedWagon.h"
#include "game/rail/TrainWheel.h"
#include "game/rail/route_holder.h"

namespace train_test {

// Frame length in seconds, shared by RunSeconds and the loops that step the runtime themselves, so
// that frame counts and elapsed time agree.
inline constexpr double kFrame = 1.0 / 60.0;

// A straight piece from `from` to `to`, one curve.
inline Spline* StraightPiece(const std::string& name, const glm::vec3& from, const glm::vec3& to) {
    auto* object = engine::GameObject::Create(name);
    auto* piece = object->AddComponent<Spline>();
    // The inner control points sit at one and two thirds of the way, which makes a cubic curve
    // advance evenly along the line. From z = 0 to z = 120 they fall at 40 and 80.
    piece->SetControlPoints({from, from + (to - from) / 3.0f, from + (to - from) * (2.0f / 3.0f), to});
    return piece;
}

// A quarter circle (or less) about `centre` in the horizontal plane, counter-clockwise seen from
// above for a positive sweep; angles in radians from +X toward +Z.
inline Spline* ArcPiece(const std::string& name, const glm::vec3& centre, float radius, float fromAngle, float sweep) {
    // Handle length with which a cubic Bezier curve follows a circular arc closely. A sweep of a
    // quarter turn at radius 60 gives 4/3 * tan(22.5 degrees) * 60, about 33.1. A negative sweep
    // gives a negative handle, which turns both tangents round, so the same formula serves either
    // direction.
    const float handle = 4.0f / 3.0f * std::tan(sweep / 4.0f) * radius;
    auto at = [&](float a) { return centre + radius * glm::vec3(std::cos(a), 0.0f, std::sin(a)); };
    // Unit derivative of the point on the circle by angle, so it points the way a positive sweep
    // runs: at angle 0 it is +Z.
    auto tangent = [&](float a) { return glm::vec3(-std::sin(a), 0.0f, std::cos(a)); };
    const float to = fromAngle + sweep;
    auto* object = engine::GameObject::Create(name);
    auto* piece = object->AddComponent<Spline>();
    // The second handle is subtracted because it lies before the end point, on the side the curve
    // arrives from.
    piece->SetControlPoints(
        {at(fromAngle), at(fromAngle) + tangent(fromAngle) * handle, at(to) - tangent(to) * handle, at(to)});
    return piece;
}

// The pieces are joined in the order given and nothing here sorts them or closes gaps, so a caller
// must list them end to end.
inline Route PreparedRoute(const std::string& name, const std::vector<Spline*>& pieces) {
    Route route(name);
    std::vector<engine::Ref<Spline>> refs(pieces.begin(), pieces.end());
    route.SetSplines(std::move(refs));
    // Works on the route in place and needs its splines, so it has to follow SetSplines.
    RouteHolder::NormalizeRoute(route);
    return route;
}

// A coupler child: kinematic body (the joint the vehicle measures), trigger box and the coupler.
struct Coupler {
    engine::GameObject* object = nullptr;
    engine::Rigidbody* joint = nullptr;
    engine::BoxCollider* volume = nullptr;
    SplineBasedTrainCarCoupler* coupler = nullptr;
};

// The sign of z chooses the end of the vehicle. With halfLength 9 the two calls in MakeLocomotive
// pass 9 and -9, which puts the joints 18 m apart.
inline Coupler MakeCoupler(engine::GameObject* vehicle, const std::string& name, float z, CarCouplerType type) {
    Coupler c;
    c.object = engine::GameObject::Create(name, vehicle->transform());
    c.object->transform()->localPosition = glm::vec3(0.0f, 0.8f, z);
    c.joint = c.object->AddComponent<engine::Rigidbody>();
    // Kinematic, so that the simulation does not push the joint away from its place on the
    // vehicle; the vehicle's length is measured from it.
    c.joint->isKinematic = true;
    c.volume = c.object->AddComponent<engine::BoxCollider>();
    c.volume->isTrigger = true;
    c.volume->size = glm::vec3(0.6f, 0.6f, 0.6f);
    c.coupler = c.object->AddComponent<SplineBasedTrainCarCoupler>();
    c.coupler->couplerType = type;
    return c;
}

// The clip name also names the child object. The source is not started here, so a test that finds
// it playing knows something else began it.
inline engine::AudioSource* MakeSource(engine::GameObject* owner, const std::string& clip, bool loop) {
    auto* object = engine::GameObject::Create(clip, owner->transform());
    auto* source = object->AddComponent<engine::AudioSource>();
    source->clip = clip;
    source->loop = loop;
    return source;
}

inline engine::Light* MakeLight(engine::GameObject* owner, const std::string& name) {
    auto* object = engine::GameObject::Create(name, owner->transform());
    return object->AddComponent<engine::Light>();
}

inline TrainWheel* MakeWheel(engine::GameObject* owner, float z, float radius) {
    auto* object = engine::GameObject::Create("Wheel", owner->transform());
    // The axle is raised by the radius, so the lowest point of the wheel is at the vehicle's own
    // height zero.
    object->transform()->localPosition = glm::vec3(0.0f, radius, z);
    auto* wheel = object->AddComponent<TrainWheel>();
    wheel->radius = radius;
    return wheel;
}

// What MakeLocomotive built, kept for inspection. The arrow reaches the behaviour (loco->speed)
// and the dot reaches the fixture's own fields (loco.object). A default-constructed one holds a
// null behaviour, so the arrow may be used only after MakeLocomotive has filled it.
struct Locomotive {
    engine::GameObject* object = nullptr;
    SplineBasedLocomotive* behaviour = nullptr;
    Coupler front, back;
    engine::AudioSource *engineSource = nullptr, *wheelsSource = nullptr, *brakesSource = nullptr,
                        *hornSource = nullptr, *bellSource = nullptr;
    engine::ParticleSystem* smoke = nullptr;
    std::vector<engine::ParticleSystem*> sparks;
    std::vector<engine::Light*> externalLights, internalLights;
    std::vector<TrainWheel*> wheels;
    engine::Animator* bellAnimator = nullptr;

    SplineBasedLocomotive* operator->() const { return behaviour; }
};

// A locomotive of 2 x halfLength metres coupler to coupler, engine on unless told otherwise.
inline Locomotive MakeLocomotive(const std::string& name = "Loco", float halfLength = 9.0f, bool enginesOn = true) {
    Locomotive l;
    l.object = engine::GameObject::Create(name);
    l.object->tag = "Train";
    auto* body = l.object->AddComponent<engine::BoxCollider>();
    // One metre shorter than the distance between the couplers. With halfLength 9 the body is 17 m
    // long and ends at 8.5, while the 0.6 m coupler box reaches from 8.7 to 9.3, so the two do not
    // overlap.
    body->size = glm::vec3(3.0f, 4.0f, 2.0f * halfLength - 1.0f);
    body->center = glm::vec3(0.0f, 2.0f, 0.0f);
    l.behaviour = l.object->AddComponent<SplineBasedLocomotive>();
    l.front = MakeCoupler(l.object, "FrontCoupler", halfLength, CarCouplerType::FrontCoupler);
    l.back = MakeCoupler(l.object, "BackCoupler", -halfLength, CarCouplerType::BackCoupler);
    l.behaviour->SetFrontJoint(l.front.joint);
    l.behaviour->SetBackJoint(l.back.joint);
    l.engineSource = MakeSource(l.object, "engine_diesel", true);
    l.wheelsSource = MakeSource(l.object, "wheels", true);
    l.brakesSource = MakeSource(l.object, "brakes", true);
    l.hornSource = MakeSource(l.object, "horn", false);
    l.bellSource = MakeSource(l.object, "bell", true);
    l.behaviour->SetEngineSFX(l.engineSource);
    l.behaviour->SetWheelsSFX(l.wheelsSource);
    l.behaviour->SetBrakesSFX(l.brakesSource);
    l.behaviour->SetHornSFX(l.hornSource);
    l.behaviour->SetBellSFX(l.bellSource);
    auto* smokeObject = engine::GameObject::Create("Smoke", l.object->transform());
    l.smoke = smokeObject->AddComponent<engine::ParticleSystem>();
    l.smoke->Stop();
    l.behaviour->SetSmokeParticles(l.smoke);
    // The same components go into two lists: references for the behaviour and plain pointers for
    // the test.
    std::vector<engine::Ref<engine::ParticleSystem>> sparkRefs;
    // One emitter 3 m in from each coupler, at 6 and -6 for the default length. The wheels below
    // use the same two places.
    for (float z : {halfLength - 3.0f, 3.0f - halfLength}) {
        auto* sparksObject = engine::GameObject::Create("Sparks", l.object->transform());
        sparksObject->transform()->localPosition = glm::vec3(0.0f, 0.2f, z);
        auto* sparks = sparksObject->AddComponent<engine::ParticleSystem>();
        sparks->Stop();
        l.sparks.push_back(sparks);
        sparkRefs.emplace_back(sparks);
    }
    l.behaviour->SetBrakingSparksParticles(sparkRefs);
    std::vector<engine::Ref<engine::Light>> external, internal;
    for (int i = 0; i < 2; ++i) {
        l.externalLights.push_back(MakeLight(l.object, "HeadLight"));
        external.emplace_back(l.externalLights.back());
    }
    l.internalLights.push_back(MakeLight(l.object, "CabLight"));
    internal.emplace_back(l.internalLights.back());
    l.behaviour->SetExternalLights(external);
    l.behaviour->SetInternalLights(internal);
    std::vector<engine::Ref<TrainWheel>> wheelRefs;
    for (float z : {halfLength - 3.0f, 3.0f - halfLength}) {
        l.wheels.push_back(MakeWheel(l.object, z, 0.5f));
        wheelRefs.emplace_back(l.wheels.back());
    }
    l.behaviour->SetWheels(wheelRefs);
    l.bellAnimator = l.object->AddComponent<engine::Animator>();
    l.behaviour->SetBellAnimator(l.bellAnimator);
    // Switched last, when the sounds, smoke, lights, wheels and animator have all been handed
    // over, so the behaviour has its parts when the engine state is set.
    l.behaviour->SetEnginesOn(enginesOn);
    return l;
}

// The wagon's counterpart of Locomotive, with the same rule: the arrow is usable only after
// MakeWagon has filled it.
struct Wagon {
    engine::GameObject* object = nullptr;
    SplineBasedWagon* behaviour = nullptr;
    Coupler front, back;
    engine::AudioSource *wheelsSource = nullptr, *clankSource = nullptr;
    std::vector<engine::Light*> externalLights, internalLights;
    TrainWheel* wheel = nullptr;

    SplineBasedWagon* operator->() const { return behaviour; }
};

// A wagon of 2 x halfLength metres coupler to coupler.
inline Wagon MakeWagon(const std::string& name = "Coach", float halfLength = 11.0f) {
    Wagon w;
    w.object = engine::GameObject::Create(name);
    w.object->tag = "Coach";
    // Unlike the locomotive, a wagon gets no body collider here; its only boxes are the two
    // coupler triggers.
    w.behaviour = w.object->AddComponent<SplineBasedWagon>();
    w.front = MakeCoupler(w.object, "FrontCoupler", halfLength, CarCouplerType::FrontCoupler);
    w.back = MakeCoupler(w.object, "BackCoupler", -halfLength, CarCouplerType::BackCoupler);
    w.behaviour->SetFrontJoint(w.front.joint);
    w.behaviour->SetBackJoint(w.back.joint);
    w.wheelsSource = MakeSource(w.object, "wheels", true);
    w.clankSource = MakeSource(w.object, "coupling_clank", false);
    w.behaviour->SetWheelsSFX(w.wheelsSource);
    w.behaviour->SetWagonConnectionSFX(w.clankSource);
    w.externalLights.push_back(MakeLight(w.object, "TailLight"));
    w.internalLights.push_back(MakeLight(w.object, "SaloonLight"));
    w.behaviour->SetExternalLights({engine::Ref<engine::Light>(w.externalLights[0])});
    w.behaviour->SetInternalLights({engine::Ref<engine::Light>(w.internalLights[0])});
    w.wheel = MakeWheel(w.object, 0.0f, 0.46f);
    w.behaviour->SetWheels({engine::Ref<TrainWheel>(w.wheel)});
    return w;
}

// Counts the two make-up events and keeps their order; unsubscribes on destruction, as the events
// outlive every test's runtime.
class MakeUpEvents {
public:
    // The events are static and the bindings hold this object's address, so it must stay where it
    // is while subscribed.
    MakeUpEvents() {
        SplineBasedLocomotive::_couplingHappned += DeCouplingHappened::Bind<&MakeUpEvents::Coupled>(this);
        SplineBasedLocomotive::_decouplingHappned += DeCouplingHappened::Bind<&MakeUpEvents::Decoupled>(this);
    }
    // Each removal names the same method and object as the matching subscription, since that pair
    // is what identifies the listener.
    ~MakeUpEvents() {
        SplineBasedLocomotive::_couplingHappned -= DeCouplingHappened::Bind<&MakeUpEvents::Coupled>(this);
        SplineBasedLocomotive::_decouplingHappned -= DeCouplingHappened::Bind<&MakeUpEvents::Decoupled>(this);
    }
    // A copy would never have subscribed, yet its destructor would try to unsubscribe. Deleting
    // the copy also rules out moves, which keeps the bound address valid.
    MakeUpEvents(const MakeUpEvents&) = delete;
    MakeUpEvents& operator=(const MakeUpEvents&) = delete;

    int coupled = 0;
    int decoupled = 0;
    std::string order;  // "c" for each coupling event, "d" for each decoupling event

private:
    void Coupled() {
        ++coupled;
        order += 'c';
    }
    void Decoupled() {
        ++decoupled;
        order += 'd';
    }
};

// Rounds to the nearest whole frame, so a quotient falling just under an integer does not lose
// one: 4 s gives 240 frames. A time shorter than half a frame runs none.
inline void RunSeconds(engine::Runtime& runtime, double seconds) {
    runtime.RunFrames(static_cast<int>(std::lround(seconds / kFrame)), kFrame);
}

}  // namespace train_test
