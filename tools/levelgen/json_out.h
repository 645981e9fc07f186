#pragma once
// Small builders for the content JSON the generator writes: rounded numbers (so that output is
// stable and diffs stay readable), vectors, mesh objects.
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/levelgen/track_layout.h"

namespace levelgen {

using Json = nlohmann::ordered_json;

inline double Round(double value, double unit = 1000.0) {
    const double r = std::round(value * unit) / unit;
    return r == 0 ? 0.0 : r;  // no "-0"
}
inline Json V(double x, double y, double z) { return Json::array({Round(x), Round(y), Round(z)}); }
inline Json V(const Vec3& v) { return V(v.x, v.y, v.z); }
inline Json Yaw(double degrees, double roll = 0) { return V(0, Round(degrees, 100.0), roll); }
inline Json Ref(const std::string& id) { return Json{{"ref", "#" + id}}; }
inline Json Ref(const std::string& id, const std::string& component) {
    return Json{{"ref", "#" + id}, {"component", component}};
}
inline Json Asset(const std::string& path) { return Json{{"asset", path}}; }

inline Json MeshRenderer(const std::string& primitive, const Json& size, const std::string& colour) {
    return Json{{"type", "MeshRenderer"}, {"primitive", primitive}, {"size", size}, {"color", colour}};
}
// One primitive, centred on `position` (local to its parent when it has one).
inline Json Mesh(const std::string& name, const Json& position, const std::string& primitive, const Json& size,
                 const std::string& colour) {
    return Json{
        {"name", name}, {"position", position}, {"components", Json::array({MeshRenderer(primitive, size, colour)})}};
}

}  // namespace levelgen
