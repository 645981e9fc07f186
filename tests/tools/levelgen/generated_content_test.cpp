// The shipped career content is what the generator makes of content/levels/, and it keeps the
// rules the rail kit imposes, checked on the written files the game reads.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tools/levelgen/generate.h"

namespace levelgen {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The path is relative, so these tests must run from the directory that holds `content`.
const fs::path kContent = "content";

// Reads in binary mode, so the comparison with generated text is byte for byte. A file that cannot
// be opened yields an empty string, which is why the first test also asks whether the file exists.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(GeneratedContent, IsUpToDateWithItsSource) {
    const GeneratedFiles files = Generate(kContent);
    for (const auto& [relative, text] : files)
        EXPECT_TRUE(fs::exists(kContent / relative) && ReadText(kContent / relative) == text)
            << "content/" << relative << " is out of date: run build/tools/levelgen/railduty-levelgen";
    // The loop above cannot notice a file whose source entry was removed, so the generated folders
    // are also listed and each entry must be a key of `files`.
    for (const std::string& folder : GeneratedFolders(kContent))
        for (const auto& entry : fs::directory_iterator(kContent / folder))
            EXPECT_TRUE(files.contains(folder + "/" + entry.path().filename().string()))
                << entry.path() << " is left over from an earlier source";
}

TEST(GeneratedContent, WritingIntoAFolderReplacesLeftOvers) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path out = fs::temp_directory_path() / ("levelgen_" + std::to_string(::getpid()));
    fs::create_directories(out / "templates/segments/southern");
    // The temporary stream closes at the end of this statement, so the planted file is on disk
    // before Write runs.
    std::ofstream(out / "templates/segments/southern/level_99_stations.json") << "{}";
    const GeneratedFiles files = Generate(kContent);
    Write(files, kContent, out);
    EXPECT_FALSE(fs::exists(out / "templates/segments/southern/level_99_stations.json"));
    EXPECT_EQ(ReadText(out / "scenes/index.json"), files.at("scenes/index.json"));
    fs::remove_all(out);
}

// --- the written scenes, read as the game reads them ---

struct Vec {
    // x and z span the ground plane and y is height; Flat leaves y out, so a climb adds nothing to
    // a distance.
    double x, y, z;
};
Vec At(const json& v) { return {v[0].get<double>(), v[1].get<double>(), v[2].get<double>()}; }
double Flat(Vec a, Vec b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Points along the Bezier chains of a list of pieces, every few metres.
std::vector<Vec> Sample(const std::vector<const json*>& pieces) {
    std::vector<Vec> out;
    for (const json* piece : pieces) {
        const json& p = (*piece)["components"][0]["points"];
        // Neighbouring curves share an end point, so a chain of n curves has 3n + 1 points: with 7
        // points, curves start at 0 and 3.
        for (size_t i = 0; i + 3 < p.size(); i += 3) {
            const Vec a = At(p[i]), b = At(p[i + 1]), c = At(p[i + 2]), d = At(p[i + 3]);
            // About one step per 2 m of chord, and at least four: a 100 m chord gets 50 steps, a 5
            // m chord gets 4 rather than 2.
            const int steps = std::max(4, static_cast<int>(Flat(a, d) / 2));
            for (int s = 0; s <= steps; ++s) {
                const double t = static_cast<double>(s) / steps, u = 1 - t;
                auto mix = [&](double p0, double p1, double p2, double p3) {
                    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
                };
                // Both ends of a curve are emitted, so a joint appears twice in the result and
                // forms a segment of zero length.
                out.push_back({mix(a.x, b.x, c.x, d.x), mix(a.y, b.y, c.y, d.y), mix(a.z, b.z, c.z, d.z)});
            }
        }
    }
    return out;
}

// Distance from p to the polyline through the points, in plan.
double Nearest(const std::vector<Vec>& points, Vec p) {
    double best = 1e12;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec a = points[i], b = points[i + 1];
        const double dx = b.x - a.x, dz = b.z - a.z, span = dx * dx + dz * dz;
        // Projects p onto the segment and clamps to its ends. For a = (0, 0), b = (10, 0) and p =
        // (4, 3), t is 0.4 and the distance 3; for p = (14, 3), t is held at 1 and the distance is
        // 5. The span test avoids dividing by zero at the doubled joints from Sample.
        const double t = span > 0 ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / span, 0.0, 1.0) : 0.0;
        best = std::min(best, Flat(p, {a.x + t * dx, 0, a.z + t * dz}));
    }
    return best;
}

// Returns the first child of that name, as a pointer into `object`, which must therefore outlive
// it.
const json* Child(const json& object, const std::string& name) {
    for (const json& c : object["children"])
        if (c.value("name", "") == name) return &c;
    return nullptr;
}

struct Volume {
    std::string what;
    Vec centre;
    double length;
};

// Every trigger volume of a level sits on its own track, and the traffic loop keeps clear of all
// of them: traffic trains carry the player's tags.
TEST(GeneratedContent, VolumesSitOnTheTrackAndTrafficKeepsClear) {
    const json table = json::parse(ReadText(kContent / "scenes/index.json"));
    int levels = 0;
    for (const auto& [number, file] : table["scenes"].items()) {
        const json scene = json::parse(ReadText(kContent / file.get<std::string>()));
        for (const json& root : scene["objects"]) {
            if (!root.value("id", "").starts_with("level_")) continue;
            SCOPED_TRACE(file.get<std::string>() + ": " + root["name"].get<std::string>());
            ++levels;
            // The default of true makes a level without the field fail: each level must say that
            // it starts inactive.
            EXPECT_FALSE(root.value("active", true));
            std::vector<const json*> track, traffic;
            for (const json& p : (*Child(root, "Track"))["children"]) track.push_back(&p);
            for (const json& p : (*Child(root, "Traffic Track"))["children"]) traffic.push_back(&p);
            const std::vector<Vec> line = Sample(track), loop = Sample(traffic);
            ASSERT_FALSE(line.empty());
            EXPECT_LT(Flat(loop.front(), loop.back()), 1e-3) << "the traffic loop is closed";

            std::vector<Volume> volumes;
            for (const json& c : root["children"]) {
                for (const json& component : c.value("components", json::array()))
                    if (component["type"] == "Winsensor" || component["type"] == "endsensor")
                        volumes.push_back({component["type"], At(c["position"]), c["components"][0]["size"][2]});
                if (c["name"] == "Speed Boards")
                    for (const json& b : c["children"]) volumes.push_back({b["name"], At(b["position"]), 1.5});
            }
            ASSERT_GE(volumes.size(), 3u);
            // Volumes are kept in child order, and the checks rely on it: the last one is the end
            // volume and the one before it the goal.
            EXPECT_GE(volumes[volumes.size() - 2].length, 40) << "goal volume";
            for (const Volume& v : volumes) {
                EXPECT_LT(Nearest(line, v.centre), 0.05) << v.what;
                // The clearance grows with half the volume's length, so a goal volume of 40 m must
                // be over 45 m from the loop.
                EXPECT_GT(Nearest(loop, v.centre), 25 + v.length / 2) << v.what;
            }
            // Start at 0.6 of the first piece with the whole train behind it, on track.
            const json& first = (*track.front())["components"][0]["points"];
            // The first piece must therefore span at least 200 m from end to end, since 0.6 of 200
            // is 120.
            EXPECT_GE(Flat(At(first.front()), At(first.back())) * 0.6, 120);
            EXPECT_LT(Flat(volumes.back().centre, line.back()), 40) << "end volume near the buffer stop";
            EXPECT_GT(Flat(volumes.back().centre, line.back()), 20) << "track past the end volume";
        }
    }
    // Counts the levels of all scenes, so the checks above cannot pass by finding none. Adding or
    // removing a level means changing this number.
    EXPECT_EQ(levels, 47);
}

}  // namespace
}  // namespace levelgen
