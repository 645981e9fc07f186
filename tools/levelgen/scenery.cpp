/*
 * Lays out what stands round a level's track and returns it as JSON segments: the stations with
 * the ground first, then the line between them in stretches. Small builders make one object in its
 * own frame, and LevelScenery places it on a pose or point taken from the track. Places and sizes
 * come from one shared Dice, so the order of the draws decides the result. Trees and houses too
 * near a track are dropped, while AddLand adds fields and hills from seeds of its own.
 */
#include "tools/levelgen/scenery.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/levelgen/scenery_land.h"
#include "tools/levelgen/scenery_parts.h"
#include "tools/levelgen/trackside_loop.h"

namespace levelgen {
namespace {

// Chances per side and 30 m of line: a tree near the line, one further out, a house, a hamlet of
// houses, a stretch of fence.
struct Density {
    // Not used raw throughout: LevelScenery halves `houses` for lone houses, multiplies `fences`
    // by 0.3 and rolls it once per 30 m rather than per side. `houses` also sets the size of the
    // towns at the stations.
    double trees, farTrees, houses, hamlets, fences;
};

Density StyleDensity(const std::string& style) {
    if (style == "forest") return {0.9, 0.7, 0.03, 0.01, 0.05};
    if (style == "village") return {0.45, 0.3, 0.2, 0.04, 0.3};
    if (style == "town") return {0.25, 0.15, 0.45, 0.08, 0.5};
    return {0.3, 0.25, 0.05, 0.02, 0.15};  // open country
}

// Children are placed in the group's frame: x to the right of `yaw`, z ahead, y up from
// `position`.
Json Group(const std::string& name, const Json& position, double yaw, Json children) {
    return Json{{"name", name}, {"position", position}, {"rotation", Yaw(yaw)}, {"children", std::move(children)}};
}

// Takes two draws whatever the shape, the scale and then the turn, so a zone's tree kind doesn't
// disturb later draws. Kinds other than "palm" and "round" become firs.
Json Tree(const Look& look, const Vec3& base, Dice& dice) {
    const double k = dice.Between(0.8, 1.3);
    Json parts = Json::array();
    if (look.tree == "palm") {
        parts.push_back(
            Mesh("Trunk", V(0, 3.5 * k, 0), "Cylinder", V(0.45 * k, 7 * k, 0.45 * k), look.Colour("trunk")));
        parts.push_back(Mesh("Crown", V(0, 7.2 * k, 0), "Sphere", V(5 * k, 1.4 * k, 5 * k), look.Colour("foliage")));
    } else if (look.tree == "round") {
        parts.push_back(Mesh("Trunk", V(0, 1.5 * k, 0), "Cylinder", V(0.6 * k, 3 * k, 0.6 * k), look.Colour("trunk")));
        parts.push_back(Mesh("Crown", V(0, 5 * k, 0), "Sphere", V(5.5 * k, 5 * k, 5.5 * k), look.Colour("foliage")));
    } else {
        // A fir: a wide low tier and a slim top one.
        parts.push_back(Mesh("Trunk", V(0, 1 * k, 0), "Cylinder", V(0.5 * k, 2 * k, 0.5 * k), look.Colour("trunk")));
        // The tiers overlap so that no gap shows: at scale 1 the crown spans 1.45 to 6.95 m and
        // the top 5.2 to 11.2 m.
        parts.push_back(
            Mesh("Crown", V(0, 4.2 * k, 0), "Capsule", V(4.6 * k, 5.5 * k, 4.6 * k), look.Colour("foliage")));
        parts.push_back(Mesh("Top", V(0, 8.2 * k, 0), "Capsule", V(2.6 * k, 6 * k, 2.6 * k), look.Colour("foliage")));
    }
    return Group("Tree", V(base), dice.Between(0, 360), std::move(parts));
}

// Draws width, depth and height in that order; `base` is the middle of the floor.
Json House(const Look& look, const Vec3& base, double yaw, Dice& dice) {
    const double w = dice.Between(7, 10), d = dice.Between(8, 13), h = dice.Between(3.5, 6.5);
    const double half = w / 2 / std::cos(0.5);  // roof halves pitched about 29 degrees
    Json parts = Json::array({Mesh("Walls", V(0, h / 2, 0), "Box", V(w, h, d), look.Colour("houseWall"))});
    for (int side : {-1, 1}) {
        // Half the width measured along the slope gives the panel's length. For w = 8 it is 4 /
        // cos(0.5) = 4.56 m, centred 2 m out and 1.09 m above the walls, so both halves meet at
        // the ridge. The extra 0.4 and 0.8 m make the overhang.
        Json roof = Mesh(side < 0 ? "RoofLeft" : "RoofRight", V(side * w / 4, h + w / 4 * std::tan(0.5), 0), "Box",
                         V(half + 0.4, 0.25, d + 0.8), look.Colour("houseRoof"));
        // 28.6 degrees is the 0.5 rad used above; change them together. The sign lowers the outer
        // edge on both sides.
        roof["rotation"] = V(0, 0, -side * 28.6);
        parts.push_back(roof);
    }
    parts.push_back(Mesh("Door", V(0, 1.1, d / 2 + 0.03), "Box", V(1.1, 2.2, 0.06), look.Colour("trunk")));
    return Group("House", V(base), yaw, std::move(parts));
}

// A platform on the driver's right with its building, canopy and name board; `at` is the middle.
Json Station(const Look& look, const Pose& at, double length, const std::string& name) {
    Json parts = Json::array();
    // Spans 2.2 to 6.4 m right of the line's middle with its top at 0.9 m, the height on which the
    // edge strip and the canopy posts rest.
    parts.push_back(Mesh("Platform", V(4.3, 0.45, 0), "Box", V(4.2, 0.9, length), look.Colour("platform")));
    parts.push_back(Mesh("PlatformEdge", V(2.3, 0.92, 0), "Box", V(0.3, 0.04, length), "#f5f5f5"));
    // Six tenths of the platform, at most 60 m: the 170 m start platform would give 102, so it
    // gets 60 and its outer posts stand 27 m either side of the middle.
    const double canopy = std::min(60.0, length * 0.6);
    parts.push_back(Mesh("Canopy", V(4.6, 4.0, 0), "Box", V(3.8, 0.2, canopy), look.Colour("stationRoof")));
    for (double z : {-canopy / 2 + 3, 0.0, canopy / 2 - 3})
        parts.push_back(Mesh("CanopyPost", V(5.8, 2.45, z), "Cylinder", V(0.18, 3.1, 0.18), "#5d5d5d"));
    // Starts at 7.5 m, behind the platform's back edge at 6.4. The roof below repeats the length
    // rule plus 1 m, so the two limits must change together.
    parts.push_back(
        Mesh("Building", V(12, 3.2, 0), "Box", V(9, 6.4, std::min(30.0, length * 0.5)), look.Colour("stationWall")));
    parts.push_back(Mesh("BuildingRoof", V(12, 6.65, 0), "Box", V(10, 0.5, std::min(31.0, length * 0.5 + 1)),
                         look.Colour("stationRoof")));
    Json board = Mesh("NameBoard", V(5.5, 2.6, length / 2 - 8), "Box", V(0.12, 1.0, 5.5), "#1c3d6e");
    board["rotation"] = V(0, -90, 0);
    board["components"].push_back(Json{{"type", "TextMesh"},
                                       {"text", name},
                                       {"color", "#ffffff"},
                                       {"characterSize", 0.35},
                                       {"offset", V(0, 0, -0.08)}});
    parts.push_back(board);
    return Group("Station " + name, V(at.position), at.HeadingDegrees(), std::move(parts));
}

// The beam's striped face looks back along -z and the posts reach behind it, so `end` must head
// away from the track it closes.
Json BufferStop(const Pose& end) {
    Json parts = Json::array({Mesh("Beam", V(0, 1.0, 0), "Box", V(3.2, 0.6, 0.6), "#c62828"),
                              Mesh("Stripe", V(0, 1.0, -0.31), "Box", V(1.2, 0.62, 0.02), "#f5f5f5"),
                              Mesh("PostLeft", V(-0.9, 0.6, 0.8), "Box", V(0.3, 1.2, 1.8), "#424242"),
                              Mesh("PostRight", V(0.9, 0.6, 0.8), "Box", V(0.3, 1.2, 1.8), "#424242")});
    return Group("Buffer stop", V(end.position), end.HeadingDegrees(), std::move(parts));
}

// `side` is metres to the right of the line, negative for the left. The panel is straight along
// the heading at its middle, so callers keep panels short to follow a curve.
Json Fence(const Look& look, const Pose& middle, double side, double length) {
    Json parts = Json::array({Mesh("RailHigh", V(0, 1.1, 0), "Box", V(0.08, 0.1, length), look.Colour("fence")),
                              Mesh("RailLow", V(0, 0.55, 0), "Box", V(0.08, 0.1, length), look.Colour("fence"))});
    // The 0.01 keeps rounding from losing the last post: 30 m gives posts at -15, -5, 5 and 15.
    for (double z = -length / 2; z <= length / 2 + 0.01; z += 10)
        parts.push_back(Mesh("Post", V(0, 0.65, z), "Box", V(0.14, 1.3, 0.14), look.Colour("fence")));
    return Group("Fence", V(middle.Offset(side)), middle.HeadingDegrees(), std::move(parts));
}

// A river under the line, running across it, and the girders that carry the track over it.
Json Bridge(const Look& look, const Pose& at) {
    // With the line at height 0 the water's top is at -0.005, above the ground plane at -0.02 and
    // below the banks at 0, so no two of these surfaces share a plane.
    Json river = Mesh("River", V(0, -0.055, 0), "Box", V(900, 0.1, 34), look.Colour("water"));
    Json parts = Json::array({river});
    for (int side : {-1, 1}) {
        parts.push_back(Mesh("Girder", V(side * 3.0, 0.9, 0), "Box", V(0.35, 1.8, 48), look.Colour("bridge")));
        parts.push_back(Mesh("Bank", V(0, -0.04, side * 19.0), "Box", V(900, 0.08, 4), "#8d7b5a"));
    }
    parts.push_back(Mesh("Deck", V(0, -0.35, 0), "Box", V(6.4, 0.5, 48), look.Colour("bridge")));
    // Abutments fill 20 to 24 m from the middle, under the ends of the 48 m deck and girders.
    for (int end : {-1, 1}) parts.push_back(Mesh("Abutment", V(0, -0.6, end * 22.0), "Box", V(8, 1.6, 4), "#9e9e9e"));
    return Group("Bridge", V(at.position), at.HeadingDegrees(), std::move(parts));
}

Json Crossing(const Look& look, const Pose& at) {
    // The road's top lies 0.01 above the pose, clear of the ground plane, and it covers 3.5 m
    // either side along the line; posts and signs stand beyond that, at opposite corners.
    Json parts = Json::array({Mesh("Road", V(0, -0.05, 0), "Box", V(500, 0.12, 7), look.Colour("road"))});
    for (int side : {-1, 1}) {
        parts.push_back(Mesh("BarrierPost", V(side * 5.0, 0.6, side * -4.6), "Box", V(0.3, 1.2, 0.3), "#eeeeee"));
        parts.push_back(Mesh("Barrier", V(side * 7.6, 1.1, side * -4.6), "Box", V(5.0, 0.16, 0.16), "#d32f2f"));
        parts.push_back(Mesh("Sign", V(side * 5.6, 2.4, side * 4.8), "Box", V(1.2, 1.2, 0.08), "#fbc02d"));
    }
    return Group("Level crossing", V(at.position), at.HeadingDegrees(), std::move(parts));
}

// `at` and `d` must be measured from the same origin. An empty list is near nothing.
bool Near(const std::vector<double>& at, double d, double margin) {
    return std::any_of(at.begin(), at.end(), [&](double a) { return std::abs(a - d) < margin; });
}

Json Ground(const Look& look, const LevelLayout& layout) {
    // The box starts inside out, so the first sample sets all four limits. Samples includes the
    // line's end, so there is at least one.
    double minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9;
    for (const auto* line : {&layout.line, &layout.traffic})
        for (const Vec3& p : line->Samples(50)) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
        }
    // Over the front end's own ground plane, which stands a little lower, and far enough out that
    // its colour only shows at the horizon.
    const double margin = 2500;
    // The margin is added on both sides: tracks filling 3000 by 400 m get a plane of 8000 by 5400
    // m.
    return Mesh("Ground", V((minX + maxX) / 2, -0.02, (minZ + maxZ) / 2), "Plane",
                V(maxX - minX + 2 * margin, 1, maxZ - minZ + 2 * margin), look.Colour("ground"));
}

}  // namespace

std::vector<Segment> LevelScenery(const Zone& zone, const Level& level, const LevelLayout& layout, int index) {
    const Look& look = zone.look;
    const std::string stem = LevelId(index);
    const TrackLine& line = layout.line;
    // Scene 2, level 7 gives seed 2007. Adding, removing or moving a draw below changes whatever
    // is drawn after it in this level.
    Dice dice(static_cast<uint64_t>(zone.scene) * 1000 + static_cast<uint64_t>(index));
    const Density density = StyleDensity(level.style);
    const Clearway clearway(layout);

    // Stations: both platforms, the ground, the buffer stop, fences along the platforms.
    Json stations = Json::array({Ground(look, layout)});
    const double startFrom = layout.startAt - 150, startTo = layout.startAt + 20;
    // Stations are straight and take the heading at their middle, so the track has to run straight
    // past a platform to stay alongside it.
    stations.push_back(Station(look, line.At((startFrom + startTo) / 2), startTo - startFrom, level.from));
    stations.push_back(Station(look, line.At((layout.platformFrom + layout.platformTo) / 2),
                               layout.platformTo - layout.platformFrom, level.to));
    stations.push_back(BufferStop(line.End()));
    // Turned half round, so that this stop faces the line from its beginning.
    stations.push_back(BufferStop(Pose{line.At(0).position, line.At(0).heading + 3.14159265358979}));
    for (double from : {startFrom, layout.platformFrom}) {
        const double to = from == startFrom ? startTo : layout.platformTo;
        // Fences the left side, opposite the platform, in 40 m panels with a shorter last one; a
        // rest under 1 m is left out. The 170 m start platform gets four panels of 40 and one of
        // 10.
        for (double d = from; d < to - 1; d += 40) {
            const double len = std::min(40.0, to - d);
            stations.push_back(Fence(look, line.At(d + len / 2), -7.5, len));
        }
    }
    // Houses behind the stations: a town at both ends of every line.
    for (double d : {layout.startAt - 60, (layout.platformFrom + layout.platformTo) / 2}) {
        // A number of tries, not of houses: a spot too near a track is given up, not drawn again.
        // Town style tries 4 + int(4.5) = 8 times at each station, open country 4.
        for (int i = 0; i < 4 + static_cast<int>(density.houses * 10); ++i) {
            const Pose at = line.At(d + dice.Between(-120, 120));
            const Vec3 base = at.Offset(dice.Between(26, 70));
            if (clearway.Clear(base, 15))
                stations.push_back(House(look, base, at.HeadingDegrees() + dice.Between(-8, 8), dice));
        }
    }
    // Fields and hills round both stations too.
    const uint64_t landSeed = static_cast<uint64_t>(zone.scene) * 100000 + static_cast<uint64_t>(index) * 100;
    // These two ranges end where the lineside stretches begin and start where those end, so the
    // land is laid once along the whole line.
    AddLand(look, level, layout, 0, layout.startAt + 40, landSeed + 98, stations);
    AddLand(look, level, layout, layout.platformFrom - 40, line.Length(), landSeed + 99, stations);
    std::vector<Segment> segments;
    segments.push_back({stem + "_stations", Json{{"root", Json{{"name", LevelName(level, index) + ": stations"},
                                                               {"children", stations}}}}});

    // Lineside, in stretches of line.
    const double from = layout.startAt + 40, to = layout.platformFrom - 40;
    const std::vector<double>& bridges = level.bridges;
    const std::vector<double>& crossings = level.crossings;
    int part = 0;
    // The last stretch is cut at `to`: from 300 to 6500 gives 300-2800, 2800-5300 and 5300-6500.
    // If `from` isn't below `to`, the stations are the sole segment.
    for (double stretch = from; stretch < to; stretch += kLinesideStretch) {
        Json items = Json::array();
        const double end = std::min(to, stretch + kLinesideStretch);
        for (double d = stretch; d < end; d += 30) {
            const double fromStart = d - layout.startAt;
            // The level's lists count from the start point, hence `fromStart`; AlongLine converts
            // them further down. With a bridge at 1000, a step at 960 is busy and one at 930
            // isn't. A busy step also skips the draws behind each `!busy &&`, so moving a bridge
            // reshuffles the scenery after it.
            const bool busy = Near(bridges, fromStart, 60) || Near(crossings, fromStart, 25);
            for (int side : {-1, 1}) {
                // Drawn even on a busy step, and shared by what this side puts down in this step.
                const Pose at = line.At(d + dice.Between(-10, 10));
                if (!busy && dice.Next() < density.trees) {
                    const Vec3 base = at.Offset(side * dice.Between(12, 55));
                    if (clearway.Clear(base, 9)) items.push_back(Tree(look, base, dice));
                }
                if (!busy && dice.Next() < density.farTrees) {
                    // Drawn one by one: the order of a call's arguments differs between compilers.
                    const double along = dice.Between(-12, 12);
                    const double across = side * dice.Between(55, 130);
                    const Vec3 base = at.Offset(across, 0, along);
                    if (clearway.Clear(base, 9)) items.push_back(Tree(look, base, dice));
                }
                if (!busy && dice.Next() < density.houses * 0.5) {
                    const Vec3 base = at.Offset(side * dice.Between(22, 60));
                    // The angle is drawn before House makes its own draws, as arguments are
                    // evaluated before the call.
                    if (clearway.Clear(base, 14))
                        items.push_back(House(look, base, at.HeadingDegrees() + dice.Between(-10, 10), dice));
                }
                // Up to four houses round one shared distance, so they cluster 52 to 128 m out.
                // They are tested against the tracks, not against one another.
                if (!busy && dice.Next() < density.hamlets) {
                    const double out = dice.Between(70, 110);
                    for (int h = 0; h < 4; ++h) {
                        const double along = dice.Between(-30, 30);
                        const double across = side * (out + dice.Between(-18, 18));
                        const Vec3 base = at.Offset(across, 0, along);
                        if (clearway.Clear(base, 14)) items.push_back(House(look, base, dice.Between(0, 360), dice));
                    }
                }
            }
            if (!busy && dice.Next() < density.fences * 0.3) {
                const int side = dice.Next() < 0.5 ? -1 : 1;
                items.push_back(Fence(look, line.At(d + 15), side * 7.5, 30));
            }
            // Where the line runs on an embankment, piers carry it.
            const Pose here = line.At(d);
            if (here.position.y > 1.5) {
                // Reaches from 0.6 m below height 0 to 0.4 m under the track: at y = 5 the centre
                // is 2.0 and the height 5.2, so it spans -0.6 to 4.6.
                Json pier = Mesh("Pier", V(here.position.x, (here.position.y - 0.4) / 2 - 0.3, here.position.z), "Box",
                                 V(3.6, here.position.y + 0.2, 2.0), look.Colour("bridge"));
                pier["rotation"] = Yaw(here.HeadingDegrees());
                items.push_back(pier);
            }
        }
        // Half-open range, so a bridge exactly on a boundary lands in one stretch and isn't built
        // twice. The crossings follow the same rule.
        for (double b : bridges)
            if (layout.AlongLine(b) >= stretch && layout.AlongLine(b) < end)
                items.push_back(Bridge(look, line.At(layout.AlongLine(b))));
        for (double c : crossings)
            if (layout.AlongLine(c) >= stretch && layout.AlongLine(c) < end)
                items.push_back(Crossing(look, line.At(layout.AlongLine(c))));
        AddLand(look, level, layout, stretch, end, landSeed + static_cast<uint64_t>(part), items);
        // Raised between the two uses: the land seed counts from 0, the segment names from 1.
        ++part;
        segments.push_back({stem + "_line_" + std::to_string(part),
                            Json{{"root", Json{{"name", LevelName(level, index) + ": line " + std::to_string(part)},
                                               {"children", items}}}}});
    }
    return segments;
}

}  // namespace levelgen
