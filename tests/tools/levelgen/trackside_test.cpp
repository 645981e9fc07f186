// The living railway the generator lays on the traffic loops: its source is checked, and the
// shipped scenes keep every kit volume away from the player's line and its platform roads joined
// to the loop.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/temp_dir.h"
#include "tools/levelgen/level_source.h"
#include "tools/levelgen/trackside_scene.h"

namespace levelgen {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Goes through the disk so that ReadZoneLife itself is tested, file lookup included. The zone is
// called "test", which is why the file must be test.json. The temporary folder only has to last
// until the return, since the result comes back by value.
ZoneLife ReadSource(const json& source) {
    const test_support::TempDir folder("trackside");
    fs::create_directories(folder.path() / "levels/trackside");
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // file is read back.
    std::ofstream(folder.path() / "levels/trackside/test.json") << source.dump();
    return ReadZoneLife(folder.path(), "test");
}

// The default of 6 passengers lies within the accepted 0 to 12, so a case that varies only the
// points mode cannot be refused for its passengers.
json Loop(const char* points, int passengers = 6) {
    return json{{"station", "Halt"}, {"points", points}, {"passengers", passengers}};
}

TEST(TracksideSource, IsReadWithItsModesAndChances) {
    const ZoneLife life = ReadSource(
        json{{"townSpeed", 30}, {"lineSpeed", 90}, {"loops", json::array({Loop("Random 70"), Loop("Always", 0)})}});
    EXPECT_EQ(life.townSpeed, 30);
    EXPECT_EQ(life.lineSpeed, 90);
    ASSERT_EQ(life.loops.size(), 2u);
    // "Random 70" is one string in the source; the reader splits it into the mode and its
    // percentage.
    EXPECT_EQ(life.loops[0].points, "Random");
    EXPECT_EQ(life.loops[0].pointsProbability, 70);
    EXPECT_EQ(life.loops[1].points, "Always");
    EXPECT_EQ(life.loops[1].passengers, 0);
    // A content folder that does not exist must give an empty result, not an exception: a zone may
    // go without a railway.
    EXPECT_TRUE(ReadZoneLife(fs::path("no such folder"), "test").loops.empty()) << "a zone without a source";
}

// Pairs a faulty source with a fragment of the message it must raise. Matching a fragment leaves
// the rest of the wording free, yet still shows that the source was refused for the intended fault
// and not for another.
TEST(TracksideSource, FaultsAreRefusedWithTheirReason) {
    const struct {
        json source;
        const char* message;
    } cases[] = {
        {json{{"loops", json::array({Loop("Sometimes")})}}, "unknown mode \"Sometimes\""},
        {json{{"loops", json::array({Loop("Random 120")})}}, "0 to 100 percent"},
        {json{{"loops", json::array({Loop("Random half")})}}, "is no mode and chance"},
        {json{{"loops", json::array({json{{"station", "Halt"}, {"stop", "Random 50"}}})}}, "every traffic train stops"},
        {json{{"loops", json::array({Loop("Always", 40)})}}, "0 to 12 passengers"},
        {json{{"townSpeed", 120}, {"loops", json::array({Loop("Always")})}}, "no faster than the line"},
        {json{{"loops", json::array()}}, "no loops"},
        {json{{"loops", json::array({json{{"points", "Always"}}})}}, "station"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.dump());
        try {
            ReadSource(c.source);
            // Reached only when ReadSource did not throw. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const SourceError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// --- the shipped scenes ---

struct Point {
    double x, z;
};

// Joins the pieces' control points in order into one polyline. Elements 0 and 2 are x and z; the
// height is dropped because the distances here are measured in plan. Where two pieces share an
// end, that point appears twice, which Nearest allows for.
std::vector<Point> Controls(const json& pieces) {
    std::vector<Point> out;
    for (const json& piece : pieces)
        for (const json& p : piece["components"][0]["points"]) out.push_back({p[0].get<double>(), p[2].get<double>()});
    return out;
}

// Distance in plan from p to the polyline through the control points (straights' controls lie on
// the line; a curve's stand off it by centimetres on these radii).
double Nearest(const std::vector<Point>& line, Point p) {
    double best = 1e12;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const Point a = line[i], b = line[i + 1];
        const double dx = b.x - a.x, dz = b.z - a.z, span = dx * dx + dz * dz;
        // Projects p onto the segment and clamps to its ends. From (0,0) to (100,0) with p at
        // (130,40), the raw share is 1.3, clamped to 1, and the distance is hypot(30, 40) = 50. A
        // repeated point has a span of 0 and takes t = 0, which avoids the division.
        const double t = span > 0 ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / span, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(p.x - a.x - t * dx, p.z - a.z - t * dz));
    }
    return best;
}

// The first child of that name, or null. The pointer leads into the given object, so that must
// outlive it. The object needs a children array, as a const lookup cannot add one.
const json* Child(const json& object, const std::string& name) {
    for (const json& c : object["children"])
        if (c.value("name", "") == name) return &c;
    return nullptr;
}

Point At(const json& object) { return {object["position"][0].get<double>(), object["position"][2].get<double>()}; }

TEST(GeneratedContent, TheLivingRailwayKeepsClearOfThePlayersLine) {
    // The paths are relative, so the test has to run from the folder that holds content.
    const json table = json::parse(std::ifstream("content/scenes/index.json"));
    int loops = 0;
    for (const char* number : {"3", "4", "5"}) {
        const json scene = json::parse(std::ifstream("content/" + table["scenes"][number].get<std::string>()));
        for (const json& root : scene["objects"]) {
            const std::string id = root.value("id", "");
            if (!id.starts_with("level_") && !id.starts_with("custom_line_")) continue;
            SCOPED_TRACE(root["name"].get<std::string>());
            const json* life = Child(root, "Trackside");
            // Fatal on purpose: the pointer is followed below.
            ASSERT_NE(life, nullptr);
            ++loops;
            const std::vector<Point> line = Controls((*Child(root, "Track"))["children"]);
            const json& loop = (*Child(root, "Traffic Track"))["children"];
            // The loop's third piece is platform road 1. It is wrapped in an array because
            // Controls expects a list of pieces.
            const std::vector<Point> road1 = Controls(json::array({loop[2]}));
            const json& road2 = (*Child(*life, "Traffic Platform Road 2"))["children"];
            // Road 2 leaves the loop where road 1 begins and joins it where road 1 ends.
            const json& r1 = loop[2]["components"][0]["points"];
            // Whole JSON points are compared, height included and without tolerance, so the roads
            // must share exactly the same joint.
            EXPECT_EQ(road2.front()["components"][0]["points"].front(), r1.front());
            EXPECT_EQ(road2.back()["components"][0]["points"].back(), r1.back());

            int volumes = 0;
            for (const json& c : (*life)["children"]) {
                // Volumes may stand directly under the railway or one level down in a group, so
                // both levels are gathered.
                std::vector<const json*> objects = {&c};
                if (c.contains("children"))
                    for (const json& g : c["children"]) objects.push_back(&g);
                for (const json* o : objects) {
                    if (!o->contains("components") || !(*o)["components"][0].value("isTrigger", false)) continue;
                    ++volumes;
                    EXPECT_GT(Nearest(line, At(*o)), 25) << (*o)["name"];
                }
                if (c["name"] == "Platform stop road 2") {
                    // Road 2's stop is measured against road 1: it must stand 8 m to the side,
                    // within 5 cm, while road 1's own stop lies on the line.
                    EXPECT_NEAR(Nearest(road1, At(c)), 8, 0.05);
                }
                if (c["name"] == "Platform stop road 1") {
                    EXPECT_LT(Nearest(road1, At(c)), 0.05);
                }
            }
            EXPECT_EQ(volumes, 12) << "the points (3 triggers, 2 changers), 2 stops, 2 bells, 2 speeds, a horn";
        }
    }
    // Without this floor, a change of the root ids would make the filter above skip everything and
    // the test pass without checking a loop.
    EXPECT_GE(loops, 47);
}

}  // namespace
}  // namespace levelgen
