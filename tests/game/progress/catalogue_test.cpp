/*
 * Loads small catalogue files through the runtime's asset database and checks what arrives in the
 * typed records: trains, coaches, statistics, routes and picker items. Each test gets a runtime of
 * its own, rooted at the catalogue fixtures, and fetches profiles and templates from that one
 * database, so references can be compared by pointer. The route lookup is also tried on databases
 * built in memory. The last test turns to faulty files and checks that the error names the file,
 * the field and the fault.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/content/asset_database.h"
#include "engine/content/reflect.h"
#include "engine/core/game_object.h"
#include "engine/runtime/runtime.h"
#include "game/progress/CarrierWinDB.h"
#include "game/progress/CoachProfile.h"
#include "game/progress/CoachStatsProfile.h"
#include "game/progress/LocoProfile.h"
#include "game/progress/RouteDatabase.h"
#include "game/progress/TrainProfile.h"
#include "game/progress/TrainstatsProfile.h"
#include "game/progress/VehicleItem.h"

namespace {

// Stands in for the vehicle picker, which embeds its items and its kind: the enum and the item
// record are read the same way wherever they sit.
class CataloguePickerFixture : public engine::DataAsset {
public:
    // Both defaults are the opposite of what the picker test expects from the file, so a field
    // that was never read would be noticed.
    VehicleItemType kind = VehicleItemType::Locomotive;
    VehicleItemType kindByNumber = VehicleItemType::Coach;
    std::vector<VehicleItem> items;
};

// Google Test builds a new object of this class for each test, so no asset loaded by one test is
// still held for the next.
class Catalogues : public ::testing::Test {
protected:
    // Paths given to Load and Template are relative to this folder, which also holds the faulty
    // files under bad/.
    void SetUp() override { runtime.assets().SetContentRoot("tests/fixtures/catalogues"); }

    // The checks in here do not stop the test, and the result may be null, so callers assert on
    // the pointer before using it. Null covers both a failed load and an asset of another type;
    // the error text tells them apart.
    template <class T>
    T* Load(const std::string& path) {
        engine::LoadResult result;
        T* asset = runtime.assets().LoadData<T>(path, result);
        EXPECT_TRUE(result.ok()) << result.error;
        EXPECT_NE(asset, nullptr) << path << " is not a " << typeid(T).name();
        return asset;
    }

    // Asking again for a loaded path gives the same stored object, which is what lets the tests
    // compare a profile's reference with this result.
    engine::GameObject* Template(const std::string& path) {
        engine::LoadResult result;
        engine::GameObject* root = runtime.assets().LoadTemplate(path, result);
        EXPECT_TRUE(result.ok()) << result.error;
        return root;
    }

    engine::Runtime runtime;
};

}  // namespace

// Stands outside the unnamed namespace. The type and field names registered here are the ones that
// error texts quote, such as "CataloguePickerFixture.kind".
RAILDUTY_DATA_ASSET(CataloguePickerFixture, FIELD(kind), FIELD(kindByNumber), FIELD(items));

TEST_F(Catalogues, TrainProfileKeepsItsTemplatesInOrderAndItsName) {
    auto* train = Load<TrainProfile>("data/train.json");
    ASSERT_NE(train, nullptr);
    // Composition names the train's root after the asset, so the content's name must win.
    EXPECT_EQ(train->name, "Fixture Express");
    // The profile points at the stored templates themselves; a copy would be instantiated twice.
    EXPECT_EQ(train->locomotiveTemplate.Get(), Template("templates/loco.json"));
    engine::GameObject* a = Template("templates/coach_a.json");
    engine::GameObject* b = Template("templates/coach_b.json");
    // The file lists coach A, B and A again: a repeated template is kept as an entry of its own,
    // in its place.
    ASSERT_EQ(train->wagonsTemplates.size(), 3u);
    EXPECT_EQ(train->wagonsTemplates[0].Get(), a);
    EXPECT_EQ(train->wagonsTemplates[1].Get(), b);
    EXPECT_EQ(train->wagonsTemplates[2].Get(), a);

    auto* empty = Load<TrainProfile>("data/empty_train.json");
    ASSERT_NE(empty, nullptr);
    // This profile has no name of its own to win, so the asset is called after its file, without
    // the extension.
    EXPECT_EQ(empty->name, "empty_train");
    EXPECT_FALSE(empty->locomotiveTemplate);
    EXPECT_TRUE(empty->wagonsTemplates.empty());
}

TEST_F(Catalogues, CustomModeProfilesReferenceTheirTemplates) {
    auto* loco = Load<LocoProfile>("data/loco.json");
    auto* coaches = Load<CoachProfile>("data/coaches.json");
    ASSERT_NE(loco, nullptr);
    ASSERT_NE(coaches, nullptr);
    EXPECT_EQ(loco->locomotiveTemplate.Get(), Template("templates/loco.json"));
    ASSERT_EQ(coaches->coachTemplates.size(), 2u);
    // B stands before A in the file, so the order is the author's and not sorted.
    EXPECT_EQ(coaches->coachTemplates[0]->name, "Fixture Coach B");
    EXPECT_EQ(coaches->coachTemplates[1]->name, "Fixture Coach A");
}

// Values pass through unchanged, with no trimming, clamping or conversion: free text stays text,
// and numbers keep their sign and full range.
TEST_F(Catalogues, StatisticsAreReadAsWritten) {
    auto* trains = Load<TrainstatsProfile>("data/train_stats.json");
    ASSERT_NE(trains, nullptr);
    ASSERT_EQ(trains->_Trainstats.size(), 2u);
    const TrainStats& pilot = trains->_Trainstats[0];
    EXPECT_EQ(pilot.Name, "Yard Pilot");
    EXPECT_EQ(pilot.PowerType, "Diesel");
    EXPECT_EQ(pilot.Jobtype, "Shunting");
    EXPECT_EQ(pilot.Builder, "Fixture Works");
    EXPECT_EQ(pilot.buildDate, "1961");
    EXPECT_EQ(pilot.MaxPower, "650 hp");
    EXPECT_EQ(pilot.TopSpeed, "40 km/h");
    EXPECT_EQ(pilot.price, 0);
    EXPECT_EQ(trains->_Trainstats[1].buildDate, "March 2004");
    // A negative price is not raised to zero.
    EXPECT_EQ(trains->_Trainstats[1].price, -3);

    auto* coaches = Load<CoachStatsProfile>("data/coach_stats.json");
    ASSERT_NE(coaches, nullptr);
    ASSERT_EQ(coaches->_Coachstats.size(), 2u);
    EXPECT_EQ(coaches->_Coachstats[0].Name, "Commuter Set");
    // The line break inside the text survives.
    EXPECT_EQ(coaches->_Coachstats[0].CoachDescription, "Four cars.\nStanding room.");
    EXPECT_EQ(coaches->_Coachstats[0].price, 0);
    EXPECT_EQ(coaches->_Coachstats[1].CoachDescription, "");
    // The largest value of a 32-bit signed integer, so the upper end of the range is read without
    // overflow.
    EXPECT_EQ(coaches->_Coachstats[1].price, 2147483647);

    auto* results = Load<CarrierWinDB>("data/results.json");
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->_carrierwinstats.size(), 2u);
    EXPECT_EQ(results->_carrierwinstats[0].Trip, "Xyz");
    EXPECT_EQ(results->_carrierwinstats[0].Distance, "42");
    // Distances are strings, so "7.5" needs no number type; a bare number in this field is refused
    // in the last test.
    EXPECT_EQ(results->_carrierwinstats[1].Distance, "7.5");
}

TEST_F(Catalogues, RouteDatabaseReadsEveryJourney) {
    auto* routes = Load<RouteDatabase>("data/routes.json");
    ASSERT_NE(routes, nullptr);
    ASSERT_EQ(routes->C_Routes.size(), 5u);
    EXPECT_EQ(routes->C_Routes[0].FromStation, 1);
    EXPECT_EQ(routes->C_Routes[0].ToStation, 2);
    EXPECT_EQ(routes->C_Routes[0].RoundSequence, std::vector<int>{0});  // a journey of one trip
    EXPECT_EQ(routes->C_Routes[2].RoundSequence, (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(routes->C_Routes[1].RoundSequence, (std::vector<int>{3, 2}));  // driving order kept
    // A journey without trips loads without an error here.
    EXPECT_TRUE(routes->C_Routes[4].RoundSequence.empty());
}

// The position returned is an index into C_Routes. Direction matters, and a pair that is not
// listed gives no value, which differs from position 0.
TEST_F(Catalogues, FindRouteTakesTheFirstEntryOfThePair) {
    auto* routes = Load<RouteDatabase>("data/routes.json");
    ASSERT_NE(routes, nullptr);
    struct Case {
        int from;
        int to;
        std::optional<int> position;
    };
    const Case cases[] = {
        {1, 2, 0},
        {2, 1, 1},  // listed again at 3: the lower position wins
        {1, 3, 2},
        {4, 25, 4},            // the last entry is reached
        {3, 1, std::nullopt},  // the pair reversed is another journey
        {2, 5, std::nullopt},
        {0, 0, std::nullopt},
        {1, 1, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(routes->FindRoute(c.from, c.to), c.position) << c.from << " -> " << c.to;

    RouteDatabase none;
    // An empty database gives no value either.
    EXPECT_EQ(none.FindRoute(1, 2), std::nullopt);

    // The duplicate far down the list, at positions 4 and 7 as a zone's catalogue may have it.
    RouteDatabase zone;
    // Eight entries from 1 to 9 serve as filler, so the search has to pass four that do not match
    // before it reaches position 4.
    zone.C_Routes.resize(8, RouteSequence{1, 9, {0}});
    zone.C_Routes[4] = {2, 5, {6}};
    zone.C_Routes[7] = {2, 5, {7, 8}};
    // Positions 4 and 7 hold the same pair with different trips; the lower one is returned.
    EXPECT_EQ(zone.FindRoute(2, 5), 4);
}

TEST_F(Catalogues, VehicleItemsAndKindsReadByName) {
    auto* picker = Load<CataloguePickerFixture>("data/picker.json");
    ASSERT_NE(picker, nullptr);
    // Coach here and Locomotive below are both the reverse of the defaults in the class.
    EXPECT_EQ(picker->kind, VehicleItemType::Coach);
    EXPECT_EQ(picker->kindByNumber, VehicleItemType::Locomotive);
    ASSERT_EQ(picker->items.size(), 2u);
    EXPECT_EQ(picker->items[0].VISprite, "coach_commuter");
    EXPECT_EQ(picker->items[0].VIName, "Commuter Set");
    EXPECT_EQ(picker->items[1].VIName, "Sleeper Set");
}

// Each line is a mistake an author makes; the error must lead to the file and the field.
TEST_F(Catalogues, BadContentNamesFileFieldAndFault) {
    struct Case {
        const char* file;
        // Pieces that must each occur somewhere in the error. They are looked for separately, so
        // the wording between them may change.
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"stats_price_text.json", {"TrainstatsProfile._Trainstats[0].price", "expected a whole number, got a string"}},
        {"stats_unknown_field.json", {"TrainstatsProfile._Trainstats[1]", "unknown field \"Price\" of TrainStats"}},
        {"coach_description_lines.json",
         {"CoachStatsProfile._Coachstats[0].CoachDescription", "expected a string, got an array"}},
        {"routes_unknown_field.json", {"RouteDatabase", "unknown field \"Routes\""}},
        {"routes_sequence_not_array.json",
         {"RouteDatabase.C_Routes[0].RoundSequence", "expected an array, got a whole number"}},
        {"routes_station_fraction.json",
         {"RouteDatabase.C_Routes[1].FromStation", "expected a whole number, got a number"}},
        {"results_distance_number.json",
         {"CarrierWinDB._carrierwinstats[0].Distance", "expected a string, got a whole number"}},
        {"picker_unknown_kind.json", {"CataloguePickerFixture.kind", "unknown value \"Wagon\""}},
        {"picker_item_unknown_field.json",
         {"CataloguePickerFixture.items[0]", "unknown field \"Name\" of VehicleItem"}},
        {"train_missing_template.json", {"TrainProfile.locomotiveTemplate", "missing asset \"templates/none.json\""}},
        {"train_template_is_data.json", {"TrainProfile.locomotiveTemplate", "does not point at a GameObject"}},
        {"train_template_as_text.json", {"TrainProfile.wagonsTemplates[1]", "got a string"}},
        {"loco_wagons_field.json", {"LocoProfile", "unknown field \"wagonsTemplates\""}},
        {"coaches_not_list.json", {"CoachProfile.coachTemplates", "expected an array, got an object"}},
        {"misspelt_type.json", {"unknown data asset type \"RouteDatabse\""}},
    };
    for (const Case& c : cases) {
        const std::string path = std::string("bad/") + c.file;
        engine::LoadResult result;
        // The form without a type argument takes the type from the file, so a misspelt type name
        // is itself one of the faults that can be tested.
        engine::DataAsset* asset = runtime.assets().LoadData(path, result);
        EXPECT_EQ(asset, nullptr) << path << " loaded in spite of its fault";
        // Stops at the first file that loads without an error, since the searches below need an
        // error text.
        ASSERT_FALSE(result.ok()) << path;
        EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
        for (const std::string& part : c.expected)
            EXPECT_NE(result.error.find(part), std::string::npos) << path << ": " << result.error;
    }
}
