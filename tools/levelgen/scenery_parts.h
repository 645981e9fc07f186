#pragma once
// What every scenery writer shares: its random draws, and where nothing may stand.
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/levelgen/level_scene.h"
#include "tools/levelgen/trackside_loop.h"

namespace levelgen {

// A small deterministic generator: the same seed always lays the same scenery, whatever the
// compiler's standard library does with its own distributions.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    double Next() {  // [0, 1)
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<double>(state_ >> 11) / 9007199254740992.0;
    }
    double Between(double a, double b) { return a + (b - a) * Next(); }

private:
    std::uint64_t state_;
};

// Keeps scenery off the player's line, the traffic loop and the loop's second platform road.
class Clearway {
public:
    explicit Clearway(const LevelLayout& layout) : points_(layout.line.Samples(8)) {
        for (const Vec3& p : layout.traffic.Samples(8)) points_.push_back(p);
        for (const Vec3& p : PlatformRoad2(LivingLoopStart(layout.traffic.At(0).position)).Samples(8))
            points_.push_back(p);
    }
    // How far `p` lies from the nearest track, on the ground plane.
    double Distance(const Vec3& p) const {
        double nearest = 1e18;
        for (const Vec3& q : points_) nearest = std::min(nearest, std::hypot(p.x - q.x, p.z - q.z));
        return nearest;
    }
    bool Clear(const Vec3& p, double margin) const { return Distance(p) >= margin; }

private:
    std::vector<Vec3> points_;
};

}  // namespace levelgen
