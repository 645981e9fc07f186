#pragma once
#include <vector>

#include "app/verify/cab_controls.h"
#include "app/verify/route_gauge.h"

// Drives a level as a careful player would, through the cab's levers and buttons only: starts the
// engine, runs up to the shown limit (the cab readout is half the locomotive's own speed value),
// slows for the lower limits of the boards ahead and stops with the locomotive in the middle of
// the goal platform. Every braking decision comes from the stopping prediction the cab shows.
class Autopilot {
public:
    struct Board {
        float along = 0.0f;  // route position of the board's volume
        int limit = 0;       // the number it makes the sign show
    };

    Autopilot(CabControls cab, RouteGauge route, RouteGauge::Stretch goal, std::vector<Board> boards);

    // One frame's hand on the controls; the frame itself runs after it.
    void Drive();

    // Where the locomotive should come to stand.
    float StopPoint() const { return goal_.Middle(); }
    const RouteGauge& Route() const { return route_; }
    const RouteGauge::Stretch& Goal() const { return goal_; }

    // The share of the full braking rate the plan counts on: braking harder than planned leaves
    // room to spare, so a stop falls short of its point rather than past it.
    static constexpr float kPlannedBraking = 0.85f;

private:
    enum class Lever { Power, Hold, Brake };
    Lever Decide(const ILocomotive& locomotive, float along) const;
    void Apply(Lever lever, const ILocomotive& locomotive);

    CabControls cab_;
    RouteGauge route_;
    RouteGauge::Stretch goal_;
    std::vector<Board> boards_;
};
