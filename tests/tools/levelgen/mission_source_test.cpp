// Mission sources: a sound yard becomes a mission slot the controller can play, and the faults a
// mission author makes stop the generator with the mission and the reason.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/temp_dir.h"
#include "tools/levelgen/level_source.h"
#include "tools/levelgen/mission_scene.h"

namespace levelgen {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A content folder holding what the mission generator reads: the shipped cab rig and locomotive
// templates, and one mission source for the zone "southern".
class MissionSource : public ::testing::Test {
protected:
    void SetUp() override {
        // The templates are copied so that a test can write its own mission source next to them
        // without touching the shipped content.
        for (const char* file : {"templates/cab/cab_rig.json", "templates/vehicles/locomotive.json",
                                 "templates/vehicles/freight_wagon.json"}) {
            // copy_file does not create folders, so the parent has to exist first.
            fs::create_directories((folder_.path() / file).parent_path());
            fs::copy_file(fs::path("content") / file, folder_.path() / file);
        }
        // The zone comes straight from the shipped file, since AddMissions receives it as an
        // argument.
        std::ifstream zone("content/levels/southern.json");
        zone_ = ReadZone(json::parse(zone));
    }

    // Builds a new sound mission on each call, so a test may spoil its copy freely. The main line
    // has pieces of 400, 300 and 90 m, and the siding joins it at the end of main.0. A place such
    // as "main.1:90" means 90 m into the second piece. The goal starts inactive and is shown by
    // the step list that runs on coupling.
    static json Yard() {
        return {
            {"slot", 0},
            {"name", "Shunt"},
            {"type", "Coupling"},
            {"from", "A"},
            {"to", "B"},
            {"tracks",
             {{"main", {{"legs", "s400 s300 s90"}}}, {"siding", {{"to", "main.0"}, {"legs", "r190:15 l190:15 s150"}}}}},
            {"route", {"main.0", "main.1", "main.2"}},
            {"station", {240, 500, 640}},
            {"loco", 0.6},
            {"wagon", {{"piece", 0}, {"t", 0.3}}},
            {"volumes",
             {{{"name", "points"},
               {"kind", "changer"},
               {"at", "main.1:90"},
               {"route", {"siding.0", "siding.1", "siding.2", "main.1", "main.2"}}},
              {{"name", "goal"}, {"kind", "goal"}, {"at", "main.1:200"}, {"length", 120}, {"active", false}}}},
            {"steps",
             {{"0", json::array({json::array({"say", "Back onto the wagon"})})},
              {"coupled", json::array({json::array({"say", "Go"}), json::array({"show", "goal"})})}}}};
    }

    // The scene the mission lands in, after the generator has filled it.
    json Generate(const json& mission, GeneratedFiles& files) {
        // Wraps the mission in a complete source file with one train, which a mission refers to as
        // train 0.
        const json source = {{"zone", "southern"},
                             {"origin", {-5000, 0}},
                             {"trains",
                              {{{"name", "Pilot"},
                                {"file", "pilot"},
                                {"locomotive", "templates/vehicles/locomotive.json"},
                                {"wagons", {"templates/vehicles/freight_wagon.json"}}}}},
                             {"missions", json::array({mission})}};
        fs::create_directories(folder_.path() / "levels/missions");
        // The temporary stream is closed at the end of the statement, so the source is complete on
        // disk before AddMissions looks for it.
        std::ofstream(folder_.path() / "levels/missions/southern.json") << source.dump();
        // The scene starts with nothing but the controller object. AddMissions gives it a
        // component and appends the mission's own root after it, which is why the tests look at
        // objects 0 and 1.
        Json scene = {{"objects", {{{"id", "mission_mode"}, {"name", "MissionMode"}, {"active", false}}}}};
        AddMissions(folder_.path(), zone_, scene, files);
        // Going through text turns the generator's `Json` into the `json` used by the tests.
        return json::parse(scene.dump());
    }

    test_support::TempDir folder_{"missions"};
    Zone zone_;
};

TEST_F(MissionSource, ASoundYardBecomesAPlayableSlot) {
    GeneratedFiles files;
    const json scene = Generate(Yard(), files);
    const json& controller = scene["objects"][0]["components"][0];
    EXPECT_EQ(controller["type"], "MissionMode");
    ASSERT_EQ(controller["_routes"].size(), 1u);
    // One spline for each of the three pieces named in the mission's route.
    EXPECT_EQ(controller["_routes"][0]["_splines"].size(), 3u);
    // Slot 0 becomes the two-digit id "mission_00", which also prefixes the ids of its volumes and
    // track pieces.
    EXPECT_EQ(controller["levels"][0]["ref"], "#mission_00");

    const json& root = scene["objects"][1];
    // The mission root is written inactive, like the controller object in the starting scene.
    EXPECT_FALSE(root["active"].get<bool>());
    const json& script = root["components"][0];
    EXPECT_EQ(script["currentmissiontype"], "Coupling");
    // Taken from the wagon's "piece", which is 0 in the yard.
    EXPECT_EQ(script["CoachSpline"], 0);
    // Step 0 speaks through the cab's guidance line; the coupling step shows the goal.
    EXPECT_EQ(script["CheckpointEvents"][0][0]["operation"], "DisplayMsg");
    // Index 1, because the "coupled" list speaks first and shows the goal second.
    EXPECT_EQ(script["CouplingHappenEvent"][1]["target"], "#mission_00_goal");
    EXPECT_EQ(script["CouplingHappenEvent"][1]["argument"], true);
    EXPECT_FALSE(script["segments"].empty());

    // The siding, laid from the junction backwards, runs toward it: its last piece ends where the
    // main line's first piece ends, so a changer's route chains on.
    json siding, main;
    // Piece ids count from 0, so `siding_2` is the last of three pieces. The first child of the
    // root holds the track pieces.
    for (const json& piece : root["children"][0]["children"]) {
        if (piece["id"] == "mission_00_siding_2") siding = piece["components"][0]["points"];
        if (piece["id"] == "mission_00_main_0") main = piece["components"][0]["points"];
    }
    // An id that was not found leaves its variable null, which counts as empty, so this stops the
    // test before back() is called on it.
    ASSERT_FALSE(siding.empty());
    ASSERT_FALSE(main.empty());
    // Compares the written coordinates exactly, height included, so even a rounding difference
    // between the two lines would fail.
    EXPECT_EQ(siding.back(), main.back());

    // Extra vehicles start with their cameras off.
    const std::string rig = files.at("templates/cab/missions/extra_cab_rig.json");
    // Searches the raw text, so the check depends on key order and spacing as well as on the
    // value. Changing how templates are written may mean changing this string.
    EXPECT_NE(rig.find("\"name\": \"OrbitCamera\", \"active\": false"), std::string::npos);
    // The extra locomotive must refer to the extra cab rig, or the cameras switched off there
    // would have no effect on it.
    EXPECT_NE(
        files.at("templates/vehicles/missions/extra_locomotive.json").find("templates/cab/missions/extra_cab_rig.json"),
        std::string::npos);
}

TEST_F(MissionSource, FaultsAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        // Changes a sound mission in place, so that it carries the fault under test.
        std::function<void(json&)> spoil;
        const char* reason;
    };
    // Most faults can be read against the yard: main has pieces 0 to 2, so main.7 does not exist,
    // and main.1 is 300 m long, so 400 lies beyond it. A first mission with slot 1 breaks the slot
    // order. The rival case also sets the type to FullTrain and supplies the self-driving train,
    // so that the missing-train fault does not come first; its goods line starts at {3, 0}, near
    // enough to the main line to pass within 5 m of a volume.
    const Case cases[] = {
        {"unknown step",
         [](json& m) {
             m["steps"]["0"] = json::array({json::array({"say", "Go"}), json::array({"dance"})});
         },
         "unknown step \"dance\""},
        {"piece beyond its line",
         [](json& m) {
             m["route"] = {"main.0", "main.7"};
         },
         "no piece main.7"},
        {"distance beyond its piece", [](json& m) { m["volumes"][1]["at"] = "main.1:400"; }, "lies beyond its piece"},
        {"unknown line",
         [](json& m) {
             m["tracks"]["spur"] = {{"from", "yard.0"}, {"legs", "s50"}};
         },
         "no track line \"yard\""},
        {"unknown volume kind", [](json& m) { m["volumes"][0]["kind"] = "gate"; }, "of no kind I know"},
        {"full train without its self-driving train", [](json& m) { m["type"] = "FullTrain"; },
         "needs its self-driving train"},
        {"slot out of order", [](json& m) { m["slot"] = 1; }, "listed by slot"},
        {"silent step list",
         [](json& m) {
             m["steps"]["coupled"] = json::array({json::array({"show", "goal"})});
         },
         "coupled: the step list tells the player nothing"},
        {"rival over a volume",
         [](json& m) {
             m["type"] = "FullTrain";
             m["tracks"]["goods"] = {{"start", {3, 0}}, {"legs", "s800"}};
             m["rival"] = {{"train", 0}, {"track", {"goods.0"}}, {"t", 0.1}};
         },
         "passes within 5 m of volume points"},
    };
    for (const Case& c : cases) {
        // Starting from a new yard each time keeps one case's fault out of the next.
        json mission = Yard();
        c.spoil(mission);
        GeneratedFiles files;
        try {
            // The returned scene is of no interest here; only the exception counts, and arriving
            // at the next line is a failure.
            Generate(mission, files);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const SourceError& e) {
            // Looks for the reason anywhere in the message, so the surrounding wording may change
            // without breaking the test.
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace levelgen
