/*
 * Checks how level sources are read and laid out, first on small zones built in memory and then on
 * the zone files under content/levels. The helpers produce a sound source, and each fault case
 * spoils it in one respect. Sources go through ReadZone and then LayLevel, and a SourceError from
 * either step counts as a refusal. The shipped levels are compared first against last within a
 * zone, and their station names against the result tables. Those files are opened by relative
 * path, so the working directory matters.
 */
#include "tools/levelgen/level_source.h"

#include <algorithm>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tools/levelgen/level_scene.h"

namespace levelgen {
namespace {

using nlohmann::json;

json Profile(const std::string& name, double maxSpeed, int wagons = 2) {
    json w = json::array();
    for (int i = 0; i < wagons; ++i) w.push_back("templates/vehicles/passenger_coach.json");
    return {{"name", name}, {"file", name}, {"maxSpeed", maxSpeed}, {"acceleration", 5}, {"braking", 5}, {"wagons", w}};
}

// `levelCount` follows the levels passed in, so it is right unless a test overwrites it. Both
// profiles stay above the 160 that the reader demands, and there are two because a single one is
// refused.
json ZoneSource(json levels) {
    json look = {{"tree", "round"}};
    // Taking the keys from LookColourKeys keeps this source complete when a colour is added.
    for (const std::string& key : LookColourKeys()) look[key] = "#808080";
    return {{"zone", "test"},
            {"scene", 3},
            {"levelCount", levels.size()},
            {"look", look},
            {"profiles", json::array({Profile("fast", 200), Profile("slow", 170)})},
            {"levels", levels}};
}

// Boards are written as distance:limit, so the default sets a limit of 80 at 40 m. The stations
// are the same on every call, which is what makes two such levels share a route.
json LevelSource(const std::string& track, const std::string& boards = "40:80") {
    return {{"from", "A"}, {"to", "B"}, {"track", track}, {"boards", boards}};
}

// Reads and lays every level, as the generator does.
void Lay(const json& source) {
    // LayLevel runs for each level in turn, so a fault that only shows in the geometry is met here
    // even when reading succeeds. Labels count from 1.
    const Zone zone = ReadZone(source);
    for (size_t i = 0; i < zone.levels.size(); ++i) LayLevel(zone, zone.levels[i], "level " + std::to_string(i + 1));
}

TEST(LevelSource, ASoundLevelIsReadAndLaid) {
    // The climb and the descent are equally long and opposite in grade, so the line comes back to
    // its starting height; a goal left up on the hill would be refused.
    const Zone zone = ReadZone(ZoneSource(json::array({LevelSource("s600^1 r500:30 s600^-1", "40:80 900:50")})));
    ASSERT_EQ(zone.levels.size(), 1u);
    const Level& level = zone.levels[0];
    ASSERT_EQ(level.legs.size(), 3u);
    EXPECT_EQ(level.legs[1].kind, Leg::Kind::Curve);
    EXPECT_EQ(level.legs[1].angle, 30);
    EXPECT_EQ(level.legs[2].grade, -1);
    const LevelLayout layout = LayLevel(zone, level, "level 1");
    EXPECT_NEAR(layout.startAt, 192, 1e-9);
    EXPECT_GE(layout.platformTo - layout.platformFrom, 40);
    // Together with the next check this fixes the order along the line: platform, end sensor, then
    // some track still to run.
    EXPECT_GT(layout.endSensorAt, layout.platformTo);
    EXPECT_LT(layout.endSensorAt, layout.line.Length());
}

// Each fault a level author can make is refused with a message that says what is wrong.
TEST(LevelSource, FaultsAreRefusedWithTheirReason) {
    // Takes the level by value, so the caller gets a changed copy, with the key added or replaced.
    auto with = [](json level, const char* key, json value) {
        level[key] = value;
        return level;
    };
    struct Case {
        const char* what;
        json source;
        const char* message;
    };
    json twoLevels = ZoneSource(json::array({LevelSource("s600"), LevelSource("s600")}));
    json slow = ZoneSource(json::array({LevelSource("s600")}));
    // Only the second profile is slowed, to 150; the other stays at 200. One slow profile is
    // enough for a refusal.
    slow["profiles"][1] = Profile("slow", 150);
    json one = ZoneSource(json::array({LevelSource("s600")}));
    one["profiles"].erase(1);
    json miscount = ZoneSource(json::array({LevelSource("s600")}));
    miscount["levelCount"] = 18;
    json longTrain = ZoneSource(json::array({LevelSource("s600")}));
    // Eight coaches instead of two, while the track stays the same, so only the train's length can
    // be at fault.
    longTrain["profiles"][0] = Profile("long", 200, 8);
    // Each message is a fragment that must occur in the error text. Some cases need working out.
    // "40:50" is refused as a first board because 50 is already in force at the start. "s600^2
    // s300" climbs 12 m and never comes down, while "s600^-1 s600^1" ends level but dips 6 m on
    // the way. In the looping case the two half turns of radius 150 lie 300 m apart, so the last
    // straight runs back over the end of the first, where the board at 550 stands.
    const Case cases[] = {
        {"a board repeating the limit in force", ZoneSource(json::array({LevelSource("s600", "40:50")})),
         "repeats the limit in force (50)"},
        {"two boards of the same limit", ZoneSource(json::array({LevelSource("s900", "40:80 300:80")})),
         "repeats the limit in force (80)"},
        {"a board past the goal", ZoneSource(json::array({LevelSource("s600", "40:80 2000:50")})),
         "not before the goal"},
        {"boards out of order", ZoneSource(json::array({LevelSource("s900", "400:80 100:30")})), "running order"},
        {"a short goal platform", ZoneSource(json::array({with(LevelSource("s600"), "platform", 30)})),
         "at least 40 m"},
        {"two levels on one route", twoLevels, "the same route"},
        {"a goal up on the hill", ZoneSource(json::array({LevelSource("s600^2 s300")})), "balance the grades"},
        {"a line under the ground", ZoneSource(json::array({LevelSource("s600^-1 s600^1")})), "below the ground"},
        {"an unreadable leg", ZoneSource(json::array({LevelSource("s600 x300")})), "\"x300\""},
        {"a curve too tight", ZoneSource(json::array({LevelSource("s600 r100:40 s300")})), "radius below 150"},
        {"a straight with an angle", ZoneSource(json::array({LevelSource("s600:30")})), "only curves take"},
        {"a bridge in a station", ZoneSource(json::array({with(LevelSource("s600"), "bridges", "20")})),
         "too near a station"},
        {"a line looping back over its goal",
         ZoneSource(json::array({LevelSource("s600 r150:180 s300 r150:180 s600", "550:80")})),
         "back past its own volume"},
        {"a profile too slow for the 80 boards", slow, "maxSpeed below 160"},
        {"one train profile", one, "at least two train profiles"},
        {"a level count that is not the zone's", miscount, "the zone has 18"},
        {"a train longer than the first piece holds", longTrain, "does not fit on the first piece"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Lay(c.source);
            // Reached only when Lay did not throw, so a fault that slips through fails the test.
            ADD_FAILURE() << "accepted";
        } catch (const SourceError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace levelgen

namespace levelgen {
namespace {

// A level without curves gives 1e9, so it counts as gentler than one with curves.
double MinRadius(const Level& level) {
    double r = 1e9;
    for (const Leg& leg : level.legs)
        if (leg.kind == Leg::Kind::Curve) r = std::min(r, leg.radius);
    return r;
}

// Each zone starts short and gentle and ends long and demanding: tighter curves, more limit
// changes, a low limit before the goal.
TEST(ShippedLevels, GrowFromGentleToDemanding) {
    const json zones = json::parse(std::ifstream("content/levels/zones.json"));
    for (const auto& file : zones["zones"]) {
        const Zone zone = ReadZone(json::parse(std::ifstream("content/levels/" + file.get<std::string>())));
        SCOPED_TRACE(zone.name);
        const Level& first = zone.levels.front();
        const Level& last = zone.levels.back();
        const LevelLayout a = LayLevel(zone, first, "first"), b = LayLevel(zone, last, "last");
        // Distances are taken along the laid line: a first platform at 900 m needs a last one
        // beyond 2700 m.
        EXPECT_LT(a.platformFrom * 3, b.platformFrom);
        // The tightest curve must shrink to under a third: from 900 m to below 300 m, for example.
        EXPECT_LT(MinRadius(last) * 3, MinRadius(first));
        EXPECT_GE(last.boards.size(), first.boards.size() + 6);
        // Boards are measured from where the train starts, the platform from the start of the
        // line, hence the subtraction. With a platform at 3000 and a start at 192 the goal is at
        // 2808, and a board of 20 or less must stand beyond 2208.
        const double goal = b.platformFrom - b.startAt;
        EXPECT_TRUE(std::any_of(last.boards.begin(), last.boards.end(),
                                [&](const Board& x) { return x.limit <= 20 && x.at > goal - 600; }));
    }
}

}  // namespace
}  // namespace levelgen

namespace levelgen {
namespace {

// The win card names the trip from the zone's result table: the platforms must agree with it.
TEST(ShippedLevels, RunBetweenTheStationsTheResultCardNames) {
    // The zones are listed by hand, so a new zone is checked only once its name is added here.
    for (const char* name : {"southern", "central", "northern"}) {
        SCOPED_TRACE(name);
        const Zone zone = ReadZone(json::parse(std::ifstream(std::string("content/levels/") + name + ".json")));
        const json results =
            json::parse(std::ifstream(std::string("content/data/results/") + name + "_level_results.json"));
        // Asserted rather than expected, because the loop below indexes the table by level number.
        ASSERT_EQ(results["_carrierwinstats"].size(), zone.levels.size());
        // Levels and result rows are matched by position, so reordering one list means reordering
        // the other.
        for (size_t i = 0; i < zone.levels.size(); ++i)
            EXPECT_EQ(zone.levels[i].from + " - " + zone.levels[i].to, results["_carrierwinstats"][i]["Trip"]) << i;
    }
}

}  // namespace
}  // namespace levelgen
