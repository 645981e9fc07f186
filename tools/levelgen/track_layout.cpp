/*
 * Builds a track from straights and arcs laid end to end, and answers where the line is at a given
 * distance. Straight and Curve start at `end_`, store an exact Section and a Piece of Bezier
 * points, then move `end_` and `length_` on, so call order is track order. At and Samples read the
 * sections, not the Bezier points.
 */
#include "tools/levelgen/track_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace levelgen {
namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;
// Arcs are split so that no Bezier curve spans more than this: the cubic stays within
// millimetres of the circle.
constexpr double kMaxCurveSpan = 30.0 / kDegrees;

Vec3 Add(Vec3 a, Vec3 b, double k = 1) { return {a.x + b.x * k, a.y + b.y * k, a.z + b.z * k}; }

}  // namespace

// Heading 0 looks along +z and grows toward +x; grade is ignored, so Offset stays level unless
// `up` is given.
Vec3 Pose::Forward() const { return {std::sin(heading), 0, std::cos(heading)}; }
Vec3 Pose::Right() const { return {std::cos(heading), 0, -std::sin(heading)}; }
Vec3 Pose::Offset(double right, double up, double ahead) const {
    Vec3 p = Add(position, Right(), right);
    p = Add(p, Forward(), ahead);
    p.y += up;
    return p;
}
double Pose::HeadingDegrees() const { return heading * kDegrees; }

TrackLine::TrackLine(Pose start) : end_(start) {}

Pose TrackLine::Along(const Section& s, double d) {
    Pose p = s.start;
    // Grade is in percent of ground distance: 2 over 100 m climbs 2 m.
    p.position.y += d * s.grade / 100.0;
    // Straights carry radius 0 and must return before the division below.
    if (s.turn == 0) {
        p.position.x += std::sin(s.start.heading) * d;
        p.position.z += std::cos(s.start.heading) * d;
        return p;
    }
    const double sweep = d / s.radius;
    // Example: from the origin at heading 0, radius 100, turning right for 157.08 m, the centre is
    // x = 100 and the result x = 100, z = 100, heading 90 degrees.
    const Vec3 centre = Add(s.start.position, s.start.Right(), s.turn * s.radius);
    p.heading = s.start.heading + s.turn * sweep;
    const Vec3 back = Add(centre, p.Right(), -s.turn * s.radius);
    p.position.x = back.x;
    p.position.z = back.z;
    return p;
}

void TrackLine::Straight(const std::string& name, double length, double grade) {
    Section s{end_, length, 0, grade, 0};
    Piece piece{name, {}, length_, length};
    const Pose b = Along(s, length);
    // Inner points at the thirds make the curve run at an even pace.
    piece.points = {end_.position, Add(end_.position, Add(b.position, end_.position, -1), 1.0 / 3),
                    Add(end_.position, Add(b.position, end_.position, -1), 2.0 / 3), b.position};
    sections_.push_back(s);
    pieces_.push_back(piece);
    end_ = b;
    length_ += length;
}

void TrackLine::Curve(const std::string& name, double radius, double angleDegrees, double grade) {
    const double sweep = std::abs(angleDegrees) / kDegrees;
    Section s{end_, radius * sweep, radius, grade, angleDegrees > 0 ? 1 : -1};
    Piece piece{name, {end_.position}, length_, s.length};
    // The 1e-9 stops rounding from adding a curve: 90 degrees gives 3, not 4.
    const int curves = static_cast<int>(std::ceil(sweep / kMaxCurveSpan - 1e-9));
    const double span = sweep / curves;
    // Handle length of a cubic that follows a circular arc of this span.
    const double handle = 4.0 / 3.0 * std::tan(span / 4) * radius;
    for (int c = 0; c < curves; ++c) {
        const Pose a = Along(s, s.length * c / curves);
        const Pose b = Along(s, s.length * (c + 1) / curves);
        const double rise = b.position.y - a.position.y;
        Vec3 h1 = Add(a.position, a.Forward(), handle);
        Vec3 h2 = Add(b.position, b.Forward(), -handle);
        h1.y = a.position.y + rise / 3;
        h2.y = a.position.y + rise * 2 / 3;
        // The start point is shared with the curve before, so n curves hold 3n + 1 points.
        piece.points.insert(piece.points.end(), {h1, h2, b.position});
    }
    end_ = Along(s, s.length);
    sections_.push_back(s);
    pieces_.push_back(piece);
    length_ += s.length;
}

Pose TrackLine::At(double distance) const {
    if (sections_.empty()) return end_;
    // Distances off either end give that end's pose.
    distance = std::clamp(distance, 0.0, length_);
    double start = 0;
    for (const Section& s : sections_) {
        if (distance <= start + s.length) return Along(s, distance - start);
        start += s.length;
    }
    return end_;
}

std::vector<Vec3> TrackLine::Samples(double step) const {
    std::vector<Vec3> out;
    // Stops short of the end, which is then added once; the last gap may be shorter than `step`.
    for (double d = 0; d < length_; d += step) out.push_back(At(d).position);
    out.push_back(end_.position);
    return out;
}

double TrackLine::LowestPoint() const {
    double lowest = end_.position.y;
    // Height changes evenly within a section, so its ends are enough.
    for (const Section& s : sections_) lowest = std::min(lowest, s.start.position.y);
    return lowest;
}

}  // namespace levelgen
