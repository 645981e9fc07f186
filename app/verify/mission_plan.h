#pragma once
#include <optional>
#include <string>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "app/verify/cab_controls.h"

namespace engine {
class GameObject;
}

// Drives one step of a mission plan a frame at a time, through the cab's levers and buttons and
// the mission's own on-screen buttons, as a player's thumb would:
//   {"do": "couple"}                                 reverse onto the waiting wagons until one couples
//   {"do": "stop", "in": VOLUME, "direction": D}     drive (D "forward" or "reverse") and stand in VOLUME
//   {"do": "pass", "in": VOLUME, "direction": D}     drive on until the locomotive is in VOLUME
//   {"do": "decouple"}                               roll forward and decouple the wagons behind
//   {"do": "press", "button": NAME}                  press the mission button NAME once it shows
//   {"do": "wait", "seconds": S}                     stand with the brakes on
//   {"do": "standstill"}                             brake until the train stands
// VOLUME and NAME are the object names of the mission's volumes and buttons under its level root.
class MissionStep {
public:
    MissionStep(const nlohmann::json& step, CabControls cab, engine::GameObject& missionRoot);

    // One frame's hand on the controls; true once the step is done.
    bool Drive(double frameTime);
    // What the step is, for the report: "stop in goal (forward)".
    std::string Describe() const;
    // Set when the step cannot be driven at all (an unknown volume or verb).
    const std::string& Error() const { return error_; }

    // Top speed of the yard moves, in km/h: well under every locomotive's top speed.
    static constexpr float kCruiseKph = 40.0f;
    static constexpr float kCouplingKph = 10.0f;
    // Slowed to coupling speed this far before the wagon; a wagon this far aside is still "ahead".
    static constexpr float kCouplingRoom = 30.0f;
    static constexpr float kWagonAside = 8.0f;

private:
    enum class Lever { Power, Hold, Brake };
    // Wants the cab's direction to be `gear`; true when it is (after a stop and a press).
    bool InGear(int gear);
    void Apply(Lever lever);
    // Runs toward `target` (metres to go along the direction of travel) at no more than `top`.
    void RunToward(float metresToGo, float top, float bottom = 0.0f);
    // Metres to the nearest uncoupled wagon ahead in the direction of travel (on this track or the
    // next one over), if any.
    std::optional<float> ToNearestFreeWagon() const;
    // Metres the locomotive's reference point still has to go to the middle of the volume, along
    // its direction of travel; nothing when the volume is missing.
    std::optional<float> ToGo(const engine::GameObject& volume) const;
    bool Inside(const engine::GameObject& volume) const;
    float SpeedKph() const;
    int WagonCount() const;
    engine::GameObject* Named(const std::string& path) const;

    nlohmann::json step_;
    std::string verb_;
    CabControls cab_;
    engine::GameObject& root_;
    std::string error_;
    int gear_ = 1;
    int wagonsAtStart_ = -1;
    double waited_ = 0.0;
    bool pressed_ = false;
};
