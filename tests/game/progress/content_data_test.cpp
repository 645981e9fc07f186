/*
 * Loads the shipped JSON content through a real asset database and checks that its tables agree
 * with each other and with the progress code. The fixture points a runtime at the content folder,
 * and its loading helper reports a missing or wrongly typed asset itself. One test loads each
 * .json file under the data folder; the others compare table sizes with the lengths of the saved
 * unlock arrays, and each zone's routes with its result texts. Nothing is written, so the tests
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/asset_database.h"
#include "engine/runtime/runtime.h"
#include "game/progress/CarrierWinDB.h"
#include "game/progress/CoachProfile.h"
#include "game/progress/CoachStatsProfile.h"
#include "game/progress/LocoProfile.h"
#include "game/progress/RouteDatabase.h"
#include "game/progress/TrainstatsProfile.h"
#include "game/progress/progress_keys.h"

namespace {

// An unset or empty variable falls back to the working directory, giving "./content"; with "/src"
// the result is "/src/content". The null test has to come before the dereference.
std::filesystem::path ShippedContent() {
    const char* source = std::getenv("RAILDUTY_SOURCE_DIR");
    return std::filesystem::path(source && *source ? source : ".") / "content";
}

class ShippedData : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test gets its own runtime and needs
    // the content root set again.
    void SetUp() override { runtime.assets().SetContentRoot(ShippedContent()); }

    // The path is relative to the content root. ASSERT macros work only in functions returning
    // void, so a failure here is recorded but the null pointer still reaches the caller, which
    // must test it before use.
    template <class T>
    T* Load(const std::string& path) {
        engine::LoadResult result;
        T* asset = runtime.assets().LoadData<T>(path, result);
        EXPECT_TRUE(result.ok()) << result.error;
        EXPECT_NE(asset, nullptr) << path << " is missing or of another type";
        return asset;
    }

    engine::Runtime runtime;
};

// The number selects the zone's unlock array and the name builds its file paths, as in
// "data/routes/central_routes.json", so the two must stay paired.
struct Zone {
    int number;
    const char* name;  // prefix of the zone's files
};
const Zone kZones[] = {{0, "southern"}, {1, "central"}, {2, "northern"}};
// The northern zone's menu fixes the destination at this station.
constexpr int kNorthernDestination = 25;

}  // namespace

TEST_F(ShippedData, EveryFileLoadsCleanly) {
    const std::filesystem::path data = ShippedContent() / "data";
    int files = 0;
    // The iterator throws if the folder does not exist, which also fails the test.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        ++files;
        // generic_string gives forward slashes on every platform, the form in which the other
        // tests write asset paths.
        const std::string path = std::filesystem::relative(entry.path(), ShippedContent()).generic_string();
        engine::LoadResult result;
        EXPECT_NE(runtime.assets().LoadData(path, result), nullptr) << path;
        EXPECT_TRUE(result.ok()) << result.error;
    }
    // Without this count an empty folder would pass, since the loop would check nothing.
    EXPECT_GT(files, 0) << "no data assets under " << data;
}

// The menus index these tables without bounds tests, so every index they can produce must exist.
TEST_F(ShippedData, VehicleTablesHaveAnEntryPerUnlockSlot) {
    // Taken from the save keys, so adding a vehicle slot there without extending the tables fails
    // here.
    const std::size_t locomotives = static_cast<std::size_t>(progress::keys::TrainData.length);
    const std::size_t coaches = static_cast<std::size_t>(progress::keys::CoachData.length);

    auto* trainStats = Load<TrainstatsProfile>("data/garage/locomotive_stats.json");
    auto* coachStats = Load<CoachStatsProfile>("data/garage/coach_stats.json");
    // The tables are dereferenced below, so a failed load has to end the test here.
    ASSERT_NE(trainStats, nullptr);
    ASSERT_NE(coachStats, nullptr);
    ASSERT_EQ(trainStats->_Trainstats.size(), locomotives);
    ASSERT_EQ(coachStats->_Coachstats.size(), coaches);
    for (const TrainStats& s : trainStats->_Trainstats) {
        EXPECT_FALSE(s.Name.empty() || s.PowerType.empty() || s.Jobtype.empty() || s.Builder.empty() ||
                     s.buildDate.empty() || s.MaxPower.empty() || s.TopSpeed.empty())
            << s.Name;
        EXPECT_GE(s.price, 0) << s.Name;  // a negative price would pay the player for unlocking
    }
    for (const CoachStats& s : coachStats->_Coachstats) {
        EXPECT_FALSE(s.Name.empty() || s.CoachDescription.empty()) << s.Name;
        EXPECT_GE(s.price, 0) << s.Name;
    }

    engine::LoadResult result;
    // Compares just the number of profiles with the slots; which profile belongs to which slot is
    // not checked.
    const auto locoProfiles = runtime.assets().LoadAllData("data/custom/locomotives", "LocoProfile", result);
    EXPECT_TRUE(result.ok()) << result.error;
    const auto coachProfiles = runtime.assets().LoadAllData("data/custom/coaches", "CoachProfile", result);
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(locoProfiles.size(), locomotives);
    EXPECT_EQ(coachProfiles.size(), coaches);
}

TEST_F(ShippedData, EveryZoneHasReachableRoutesAndResultTexts) {
    for (const Zone& zone : kZones) {
        // Adds the zone's name to failure messages, as several checks below do not mention it.
        SCOPED_TRACE(zone.name);
        const std::string name = zone.name;
        auto* routes = Load<RouteDatabase>("data/routes/" + name + "_routes.json");
        auto* routeResults = Load<CarrierWinDB>("data/results/" + name + "_route_results.json");
        auto* levelResults = Load<CarrierWinDB>("data/results/" + name + "_level_results.json");
        // Ends the whole test, so zones after a broken one are not checked in that run.
        ASSERT_TRUE(routes && routeResults && levelResults);

        // One result per level the zone's unlock array can open.
        const progress::SaveKey* levels = progress::LevelArrayOfZone(zone.number);
        ASSERT_NE(levels, nullptr);
        EXPECT_EQ(levelResults->_carrierwinstats.size(), static_cast<std::size_t>(levels->length));
        // An empty route table would skip the loop below and pass unnoticed.
        ASSERT_FALSE(routes->C_Routes.empty());
        // A route's position is also the index of its result texts.
        EXPECT_EQ(routeResults->_carrierwinstats.size(), routes->C_Routes.size());
        // FindRoute has to return i for the pair at i; if routes 2 and 5 shared a pair, a
        // first-match search would return 2 for both and the check would fail at 5.
        for (std::size_t i = 0; i < routes->C_Routes.size(); ++i) {
            const RouteSequence& r = routes->C_Routes[i];
            SCOPED_TRACE("route " + std::to_string(i));
            // Station 0 is the dropdowns' "no choice" and the menu refuses a pair of one station.
            EXPECT_NE(r.FromStation, 0);
            EXPECT_NE(r.ToStation, 0);
            EXPECT_NE(r.FromStation, r.ToStation);
            if (zone.number == 2) {
                EXPECT_EQ(r.ToStation, kNorthernDestination);
            }
            EXPECT_FALSE(r.RoundSequence.empty());
            for (int trip : r.RoundSequence) EXPECT_GE(trip, 0);
            // A later duplicate of a pair could never be chosen.
            EXPECT_EQ(routes->FindRoute(r.FromStation, r.ToStation), static_cast<int>(i));
        }
        for (const auto* table : {routeResults, levelResults})
            for (const CarrierwinStats& s : table->_carrierwinstats) {
                // In the distance check "12.5" passes, while "12 Km" fails at the space and an
                // empty text fails outright.
                EXPECT_FALSE(s.Trip.empty());
                // The card appends "Km" itself.
                EXPECT_FALSE(s.Distance.empty() || s.Distance.find_first_not_of("0123456789.") != std::string::npos)
                    << s.Trip << ": \"" << s.Distance << "\"";
            }
    }
}
