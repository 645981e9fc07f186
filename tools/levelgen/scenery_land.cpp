/*
 * Fills a stretch of line with flat fields and hills, appended as meshes in world coordinates.
 * Field colours are mixed from the zone's ground colour, then AddLand walks the stretch for fields
 * and afterwards scatters hills, testing both against the tracks through Clearway. A private Dice
 * makes the outcome depend on its arguments alone, not on what the caller drew before.
 */
#include "tools/levelgen/scenery_land.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/levelgen/scenery_parts.h"

namespace levelgen {
namespace {

using Rgb = std::array<double, 3>;

// Turns "#ff8000" into about 1, 0.5, 0; text without three hex pairs after the # falls back to a
// dull green.
Rgb Parse(const std::string& hex) {
    unsigned r = 0, g = 0, b = 0;
    if (std::sscanf(hex.c_str(), "#%02x%02x%02x", &r, &g, &b) != 3) return {0.4, 0.5, 0.3};
    return {r / 255.0, g / 255.0, b / 255.0};
}

std::string Hex(const Rgb& c) {
    char text[8];
    // Clamping keeps a channel to two digits, so the text fits its 8 bytes with the closing zero.
    auto channel = [](double v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    std::snprintf(text, sizeof(text), "#%02x%02x%02x", channel(c[0]), channel(c[1]), channel(c[2]));
    return text;
}

// t = 0 gives `a`, t = 1 gives `b`.
Rgb Mix(const Rgb& a, const Rgb& b, double t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// Crops and soil, each a shift of the zone's own ground colour: every zone keeps its palette.
std::vector<std::string> FieldColours(const Look& look) {
    const Rgb ground = Parse(look.Colour("ground"));
    return {Hex(Mix(ground, {0.86, 0.74, 0.36}, 0.55)), Hex(Mix(ground, {0.47, 0.35, 0.23}, 0.65)),
            Hex(Mix(ground, {0.20, 0.36, 0.14}, 0.45)), Hex(Mix(ground, {0.78, 0.82, 0.52}, 0.35))};
}

bool NearAny(const std::vector<double>& along, double d, double margin) {
    return std::any_of(along.begin(), along.end(), [&](double a) { return std::abs(a - d) < margin; });
}

}  // namespace

void AddLand(const Look& look, const Level& level, const LevelLayout& layout, double from, double to,
             std::uint64_t seed, Json& items) {
    Dice dice(seed);
    const Clearway clearway(layout);
    const std::vector<std::string> crops = FieldColours(look);
    // Roads and rivers cross the line at these distances; fields keep off them.
    std::vector<double> crossings;
    for (double c : level.crossings) crossings.push_back(layout.AlongLine(c));
    for (double b : level.bridges) crossings.push_back(layout.AlongLine(b));

    // The step exceeds the longest field, 110 m, so neighbours on a straight side keep at least 10
    // m apart.
    for (double d = from; d < to; d += 120) {
        for (int side : {-1, 1}) {
            // Leaves about one slot in five empty.
            if (dice.Next() > 0.8) continue;
            const double along = dice.Between(60, 110), across = dice.Between(30, 70);
            const double inner = dice.Between(13, 30);
            const std::string& colour = crops[static_cast<std::size_t>(dice.Next() * crops.size()) % crops.size()];
            const double middle = d + along / 2;
            // A field running past `to` is dropped, not cut, so it can't reach into the next
            // stretch. One 100 m long centred at 550 is also dropped for a road at 605, as 55 <
            // 62.
            if (middle + along / 2 > to || NearAny(crossings, middle, along / 2 + 12)) continue;
            const Pose at = layout.line.At(middle);
            const Vec3 centre = at.Offset(side * (inner + across / 2));
            // A grid over the field, each point clear of the track: on a curve the line may bend
            // toward a field laid along its tangent.
            bool clear = true;
            for (int i = 0; i <= 4 && clear; ++i)
                for (int j = 0; j <= 4 && clear; ++j)
                    clear = clearway.Distance(
                                at.Offset(side * (inner + across * i / 4.0), 0, along * (j / 4.0 - 0.5))) > 12;
            if (!clear) continue;
            // Lies from 0 to 0.06 m in world height, whatever the height of the line.
            Json field = Mesh("Field", V(centre.x, 0.03, centre.z), "Box", V(across, 0.06, along), colour);
            field["rotation"] = Yaw(at.HeadingDegrees());
            items.push_back(field);
        }
    }

    // Low hills well out from the line, a few per stretch.
    const Rgb hillColour = Mix(Parse(look.Colour("ground")), Parse(look.Colour("foliage")), 0.35);
    const int hills = 2 + static_cast<int>(dice.Next() * 3);
    for (int h = 0; h < hills; ++h) {
        const double d = dice.Between(from, to);
        const double width = dice.Between(300, 650), depth = dice.Between(250, 500), height = dice.Between(35, 90);
        const int side = dice.Next() < 0.5 ? -1 : 1;
        const Pose at = layout.line.At(d);
        // Uses the longer half-axis because the turn is drawn later: the foot stays 120 m or more
        // from this point of the line at any angle. The next test covers bends and the other
        // tracks.
        const Vec3 centre = at.Offset(side * (std::max(width, depth) / 2 + dice.Between(120, 400)));
        if (clearway.Distance(centre) < std::max(width, depth) / 2 + 80) continue;
        // The sunken centre leaves a cap showing: height 60 puts the centre at -12 and the top at
        // 30 m.
        Json hill = Mesh("Hill", V(centre.x, -0.2 * height, centre.z), "Sphere", V(width, height * 1.4, depth),
                         Hex(Mix(hillColour, {0.0, 0.0, 0.0}, 0.08 * (h % 3))));
        hill["rotation"] = Yaw(dice.Between(0, 180));
        items.push_back(hill);
    }
}

}  // namespace levelgen
