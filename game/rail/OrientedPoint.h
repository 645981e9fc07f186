#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

// One sample of a track piece: where it is, how it is turned, and the up and forward directions
// it was made with. Forward is the track's direction of travel there, which is not necessarily the
// rotation's own forward axis when the control points carry a tilt.
class OrientedPoint {
public:
    OrientedPoint() = default;
    OrientedPoint(const glm::vec3& position, const glm::quat& rotation)
        : _position(position),
          _rotation(rotation),
          _up(rotation * glm::vec3(0.0f, 1.0f, 0.0f)),
          _forward(rotation * glm::vec3(0.0f, 0.0f, 1.0f)) {}
    OrientedPoint(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& up, const glm::vec3& forward)
        : _position(position), _rotation(rotation), _up(up), _forward(forward) {}

    const glm::vec3& Position() const { return _position; }
    void SetPosition(const glm::vec3& position) { _position = position; }
    const glm::quat& Rotation() const { return _rotation; }
    void SetRotation(const glm::quat& rotation) { _rotation = rotation; }
    const glm::vec3& Up() const { return _up; }
    void SetUp(const glm::vec3& up) { _up = up; }
    const glm::vec3& Forward() const { return _forward; }
    void SetForward(const glm::vec3& forward) { _forward = forward; }

    glm::vec3 LocalToWorld(const glm::vec3& point) const { return _position + _rotation * point; }
    glm::vec3 WorldToLocal(const glm::vec3& point) const { return glm::inverse(_rotation) * (point - _position); }
    glm::vec3 LocalToWorldDirection(const glm::vec3& direction) const { return _rotation * direction; }

private:
    glm::vec3 _position{0.0f};
    glm::quat _rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _up{0.0f, 1.0f, 0.0f};
    glm::vec3 _forward{0.0f, 0.0f, 1.0f};
};
