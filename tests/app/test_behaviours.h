#pragma once
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/media/media.h"

// A straight piece of track for the front end's tests, standing in for the game's track pieces:
// `count` evenly spaced points from `from` to `to`, in its object's local space.
class TestTrackPiece final : public engine::Behaviour, public engine::PolylineDrawable {
public:
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f, 0.0f, 10.0f};
    int count = 10;
    std::uint64_t version = 1;
    mutable int reads = 0;  // how often the front end asked for the points

    std::uint64_t PolylineVersion() const override { return version; }
    void PolylinePoints(std::vector<Point>& out) const override;
};

RAILDUTY_BEHAVIOUR(TestTrackPiece, FIELD(from), FIELD(to), FIELD(count));

// Counts the calls content wires to it.
class ClickCounter final : public engine::Behaviour {
public:
    int count = 0;
    void Count() { ++count; }
};

RAILDUTY_BEHAVIOUR(ClickCounter, OPERATION(Count));
