/*
 * Checks how the player's progress is read, grown, rewarded and spent. Integers such as cash and
 * gems live in PlayerPrefs and unlock arrays in SaveStore, and each scenario opens its own
 * ScopedTestStores so that it starts with nothing saved. The tests write older or odd data
 * straight into the stores, call the progress functions, then look at the stores directly, because
 * reading through the progress functions would show a default where nothing was saved. Expected
 * values are mostly spelled out as literals, so a changed default or reward shows up here.
 */
#include "game/progress/progress.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <optional>

#include "engine/core/log.h"
#include "platform/stores/stores.h"
#include "tests/support/scoped_test_stores.h"

namespace {

using platform::PlayerPrefs;
using platform::SaveStore;
using Ints = std::vector<int>;

// Separates a key that was never saved (nullopt) from one saved as an empty array (an empty
// vector). progress::Load would hide the difference by returning the default.
std::optional<Ints> Stored(std::string_view key) {
    if (!SaveStore::HasKey(key)) return std::nullopt;
    return SaveStore::Load(key, {});
}

// The key table as the game's data model gives it, written out here rather than taken from the
// constants under test.
TEST(ProgressKeys, FreshInstallReadsEveryDefaultAndStoresNothing) {
    test_support::ScopedTestStores stores;
    // Gems are the one entry here with a default other than 0; the reward and spending tests below
    // count from that 10.
    const std::pair<const char*, int> prefs[] = {
        {"cash", 0},       {"gems", 10}, {"gamemode", 0},         {"zone", 0},
        {"level", 0},      {"train", 0}, {"customlocomotive", 0}, {"customcoach", 0},
        {"customindex", 0}};
    // A key added to the game's table fails here until it gets a row above, so no default goes
    // unchecked.
    ASSERT_EQ(progress::keys::AllPrefKeys.size(), std::size(prefs));
    for (const auto& [name, value] : prefs) {
        const progress::PrefKey* key = progress::FindPrefKey(name);
        ASSERT_NE(key, nullptr) << name;
        EXPECT_EQ(progress::Get(*key), value) << name;
    }
    // The array lengths are part of the check: 9 locomotives, 12 coach sets, then 18, 10 and 19
    // levels for zones 0, 1 and 2. The coach default opens the last set as well as the first.
    const std::pair<const char*, Ints> saves[] = {
        {"traindata", {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"coachdata", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"leveldata", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"cr", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"nr", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"SR_routesequence", {0}},
    };
    ASSERT_EQ(progress::keys::AllSaveKeys.size(), std::size(saves));
    for (const auto& [name, values] : saves) {
        const progress::SaveKey* key = progress::FindSaveKey(name);
        ASSERT_NE(key, nullptr) << name;
        EXPECT_EQ(progress::Load(*key), values) << name;
    }
    // The reads above must not save the defaults they return, or a fresh install would look like
    // one with saved progress.
    EXPECT_TRUE(platform::Stores::Current().AllInts().empty());
    EXPECT_TRUE(platform::Stores::Current().AllArrays().empty());
    // Names are case-sensitive, and the two tables are searched separately: "cash" is a preference
    // key, so the save key lookup must not find it.
    EXPECT_EQ(progress::FindPrefKey("Cash"), nullptr);
    EXPECT_EQ(progress::FindSaveKey("cash"), nullptr);
}

TEST(UnlockArrays, OldArraysGrowAndLongEnoughOnesStayAsTheyAre) {
    struct Case {
        const char* what;
        // A reference, because the loop below tells the two arrays apart by the key's address,
        // which a copy would not share.
        const progress::SaveKey& key;
        std::optional<Ints> stored;
        std::optional<Ints> afterwards;  // nothing: the key stays unsaved
    };
    // Growing keeps the stored elements and takes the missing ones from the default at the same
    // positions: 8 locomotives gain element 8, which is 0, while 11 coach sets gain element 11,
    // which is 1. A key that was never saved stays unsaved, but a saved empty array is filled and
    // stored. Arrays already at or above the default length are left alone, even where they differ
    // from the default.
    const Case cases[] = {
        {"fresh locomotives", progress::keys::TrainData, std::nullopt, std::nullopt},
        {"8 locomotives grow to 9", progress::keys::TrainData, Ints{1, 1, 0, 1, 0, 0, 0, 2},
         Ints{1, 1, 0, 1, 0, 0, 0, 2, 0}},
        {"an empty array grows to the default", progress::keys::TrainData, Ints{}, Ints{1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"old values win over the default", progress::keys::TrainData, Ints{0}, Ints{0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"9 locomotives untouched", progress::keys::TrainData, Ints{1, 0, 0, 0, 0, 0, 0, 0, 1},
         Ints{1, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"10 locomotives untouched", progress::keys::TrainData, Ints{1, 0, 0, 0, 0, 0, 0, 0, 0, 1},
         Ints{1, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"11 coach sets grow to 12 with set 11 open", progress::keys::CoachData, Ints{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
         Ints{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"12 coach sets keep a closed set 11", progress::keys::CoachData, Ints{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         Ints{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"13 coach sets untouched", progress::keys::CoachData, Ints(13, 1), Ints(13, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Garage form: grows, then hands back the key loaded afresh.
        {
            // Each form has stores of its own, so the second cannot pass on an array the first has
            // already grown.
            test_support::ScopedTestStores stores;
            if (c.stored) SaveStore::Save(c.key.name, *c.stored);
            const Ints working = &c.key == &progress::keys::TrainData ? progress::InitialiseTrainArray()
                                                                      : progress::InitialiseCoachArray();
            EXPECT_EQ(Stored(c.key.name), c.afterwards);
            // With nothing saved, the returned array is the default even though the store stays
            // empty.
            EXPECT_EQ(working, c.afterwards.value_or(c.key.Default()));
        }
        // Picker form: the same change to the store.
        {
            test_support::ScopedTestStores stores;
            if (c.stored) SaveStore::Save(c.key.name, *c.stored);
            if (&c.key == &progress::keys::TrainData)
                progress::GrowTrainArray();
            else
                progress::GrowCoachArray();
            // The picker functions return nothing here, so the store is the one place to see their
            // effect.
            EXPECT_EQ(Stored(c.key.name), c.afterwards);
        }
    }
}

// A win raises the caller's level by one, sets that element of the zone's array to 1 and adds 1000
// cash and 2 gems. From a fresh central zone, level 0 becomes 1, the array becomes 1, 1, 0 and so
// on, and gems go from the default 10 to 12.
TEST(LevelUnlock, PassengerDutyWinOpensTheNextLevelOfTheZoneAndPays) {
    struct Case {
        const char* what;
        int zone;
        std::optional<Ints> stored;  // of the zone's array
        int level;
        int levelAfter;
        std::optional<Ints> arrayAfter;  // nothing: the zone's array stays unsaved
    };
    // The stored array's own length is the limit: winning level 17 of 18 moves the level to 18 but
    // saves nothing, and three stored elements stay three. Zones without an array leave the level
    // alone, and the largest int is not incremented, which would overflow. The payment is the same
    // in all cases.
    const Case cases[] = {
        {"first win in the central zone", 1, std::nullopt, 0, 1, Ints{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a middle southern level", 0, std::nullopt, 4, 5, Ints{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"last southern level", 0, std::nullopt, 17, 18, std::nullopt},
        {"last central level", 1, std::nullopt, 9, 10, std::nullopt},
        {"last northern level", 2, std::nullopt, 18, 19, std::nullopt},
        {"a short stored array opens within its length", 0, Ints{1, 1, 0}, 1, 2, Ints{1, 1, 1}},
        {"and nothing beyond it", 0, Ints{1, 1, 1}, 2, 3, Ints{1, 1, 1}},
        {"an odd element is overwritten with 1", 2, Ints{1, 7, 0}, 0, 1, Ints{1, 1, 0}},
        {"a zone above 2 touches no array", 3, std::nullopt, 4, 4, std::nullopt},
        {"a negative zone touches no array", -1, std::nullopt, 4, 4, std::nullopt},
        {"the largest level has no next one", 0, std::nullopt, std::numeric_limits<int>::max(),
         std::numeric_limits<int>::max(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::ScopedTestStores stores;
        PlayerPrefs::SetInt("zone", c.zone);
        // No case uses 6 as its level before or after the win, so a stray write of the current
        // level would show up in the last check.
        PlayerPrefs::SetInt("level", 6);
        const progress::SaveKey* array = progress::LevelArrayOfZone(c.zone);
        // The array pointer may be null for a zone outside 0 to 2; those cases store nothing, so
        // it is not dereferenced.
        if (c.stored) SaveStore::Save(array->name, *c.stored);

        int currentLevel = c.level;
        progress::RewardPassengerDutyWin(currentLevel);

        EXPECT_EQ(currentLevel, c.levelAfter);
        // Looks at all three arrays, so a win that opens a level in the wrong zone fails too.
        for (const char* key : {"leveldata", "cr", "nr"})
            EXPECT_EQ(Stored(key), array && array->name == key ? c.arrayAfter : std::nullopt) << key;
        // The fallback of -1 makes an unwritten key fail instead of looking like a balance.
        EXPECT_EQ(PlayerPrefs::GetInt("cash", -1), 1000);
        EXPECT_EQ(PlayerPrefs::GetInt("gems", -1), 12);
        EXPECT_EQ(PlayerPrefs::GetInt("level", -1), 6) << "the stored level is not changed by a win";
    }
}

TEST(LevelUnlock, WinsAddUpOverSessions) {
    test_support::ScopedTestStores stores;
    PlayerPrefs::SetInt("zone", 2);
    for (int level = 0; level < 3; ++level) {
        // The reward function changes its argument, so it gets a copy; passing the loop variable
        // would skip levels.
        int currentLevel = level;
        progress::RewardPassengerDutyWin(currentLevel);
        // Reopening after each win makes the next one build on what was really stored. Levels 0 to
        // 2 open elements 1 to 3, and gems reach 10 + 3 * 2 = 16.
        stores.Reopen();
    }
    EXPECT_EQ(progress::Load(progress::keys::NorthernLevels),
              (Ints{1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(progress::Get(progress::keys::Cash), 3000);
    EXPECT_EQ(progress::Get(progress::keys::Gems), 16);
}

TEST(LevelButtons, InteractableExactlyWhereTheElementIsOne) {
    struct Case {
        int zone;
        std::optional<Ints> stored;
        std::optional<std::vector<bool>> states;
    };
    // Only an element equal to 1 enables its button, so 2 and -1 do not. The result is as long as
    // the stored array, 6 here rather than the zone's default 10, and a zone without an array
    // gives no result at all.
    const Case cases[] = {
        {0, std::nullopt,
         std::vector<bool>{true, false, false, false, false, false, false, false, false, false, false, false, false,
                           false, false, false, false, false}},
        {1, Ints{1, 1, 2, -1, 0, 1}, std::vector<bool>{true, true, false, false, false, true}},
        {2, std::nullopt,
         [] {
             std::vector<bool> v(19, false);
             v[0] = true;
             return v;
         }()},
        {3, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        test_support::ScopedTestStores stores;
        PlayerPrefs::SetInt("zone", c.zone);
        if (c.stored) SaveStore::Save(progress::LevelArrayOfZone(c.zone)->name, *c.stored);
        EXPECT_EQ(progress::LevelButtonStates(), c.states);
    }
}

TEST(Currency, ReadModifyWriteFromTheDefaults) {
    {
        test_support::ScopedTestStores stores;
        // The reward is added to the unsaved default: 10 + 10 = 20.
        progress::AddGems(progress::kRewardedGems);
        EXPECT_EQ(PlayerPrefs::GetInt("gems", -1), 20) << "the first gem reward on a fresh install";
        progress::AddCash(1000);
        progress::AddCash(1000);
        EXPECT_EQ(PlayerPrefs::GetInt("cash", -1), 2000);
    }
    {
        test_support::ScopedTestStores stores;
        // Spending counts the default 10 gems as owned although nothing has been saved yet, and
        // may take the balance exactly to 0.
        EXPECT_TRUE(progress::SpendGems(10));
        EXPECT_EQ(PlayerPrefs::GetInt("gems", -1), 0) << "a first unlock costing 10";
        EXPECT_FALSE(progress::SpendGems(1));
        EXPECT_EQ(PlayerPrefs::GetInt("gems", -1), 0);
    }
    {
        test_support::ScopedTestStores stores;
        EXPECT_FALSE(progress::SpendGems(11));
        EXPECT_FALSE(PlayerPrefs::HasKey("gems")) << "a refused purchase writes nothing";
        // A price of 0 succeeds and still writes the balance, so the default 10 becomes a stored
        // value.
        EXPECT_TRUE(progress::SpendGems(0));
        EXPECT_EQ(PlayerPrefs::GetInt("gems", -1), 10);
    }
    {
        test_support::ScopedTestStores stores;
        // The sum would pass INT_MAX by 500, so it is held at the limit; below, INT_MIN + 1 - 5 is
        // held at the lower one.
        PlayerPrefs::SetInt("cash", INT_MAX - 500);
        progress::AddCash(1000);
        EXPECT_EQ(PlayerPrefs::GetInt("cash", 0), INT_MAX) << "stops at the top instead of turning negative";
        PlayerPrefs::SetInt("gems", INT_MIN + 1);
        progress::AddGems(-5);
        EXPECT_EQ(PlayerPrefs::GetInt("gems", 0), INT_MIN);
    }
}

TEST(VehicleUnlock, SetsTheElementAndSavesTheWholeArray) {
    test_support::ScopedTestStores stores;
    // Nothing was saved before, so the default is the starting point, and its open set 11 has to
    // be saved along with the new element 5.
    EXPECT_EQ(progress::UnlockVehicle(progress::keys::CoachData, 5), (Ints{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(Stored("coachdata"), (Ints{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}));

    // Has to exist before the refused calls so that it records one error for each of them.
    engine::LogRecorder log;
    // Valid indices run from 0 to 8, so 9 is the first one past the end.
    EXPECT_EQ(progress::UnlockVehicle(progress::keys::TrainData, 9), progress::keys::TrainData.Default());
    EXPECT_EQ(progress::UnlockVehicle(progress::keys::TrainData, -1), progress::keys::TrainData.Default());
    EXPECT_FALSE(Stored("traindata")) << "an index outside the array saves nothing";
    EXPECT_EQ(log.Errors().size(), 2u);
}

}  // namespace
