#pragma once
// Lays track as a chain of pieces, one per leg, each a chain of cubic Bezier curves, and answers
// where the line is at a distance along it (analytically, from the legs, not from the curves).
#include <string>
#include <vector>

namespace levelgen {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

// Heading in radians about the up axis: 0 runs along +Z, positive turns toward +X (right).
struct Pose {
    Vec3 position;
    double heading = 0;
    Vec3 Forward() const;
    Vec3 Right() const;
    Vec3 Offset(double right, double up = 0, double ahead = 0) const;
    double HeadingDegrees() const;
};

struct Piece {
    std::string name;
    std::vector<Vec3> points;  // 3 x curves + 1 control points
    double start = 0;          // distance of its first node along the line
    double length = 0;
};

class TrackLine {
public:
    explicit TrackLine(Pose start = {});

    void Straight(const std::string& name, double length, double grade = 0);
    // angle in degrees, positive to the right; grade in percent.
    void Curve(const std::string& name, double radius, double angleDegrees, double grade = 0);

    double Length() const { return length_; }
    Pose At(double distance) const;  // clamped to the line
    Pose End() const { return end_; }
    const std::vector<Piece>& Pieces() const { return pieces_; }
    // Points every `step` metres, the end included.
    std::vector<Vec3> Samples(double step) const;
    double LowestPoint() const;

private:
    struct Section {
        Pose start;
        double length = 0, radius = 0, grade = 0;
        int turn = 0;  // 0 straight, +1 right, -1 left
    };
    static Pose Along(const Section& s, double d);

    Pose end_;
    double length_ = 0;
    std::vector<Section> sections_;
    std::vector<Piece> pieces_;
};

}  // namespace levelgen
