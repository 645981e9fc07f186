/*
 * Keeps the player's counters, unlock arrays and level progress in two stores: integers in
 * PlayerPrefs, integer arrays in SaveStore. The other procedures reach the stores through Get,
 * Set, Load and Save, which pass the key's default on each read. A change loads the value, alters
 * a local copy and writes it back whole, so an array returned to a caller does not follow later
 * saves.
 */
#include "game/progress/progress.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "platform/stores/stores.h"

namespace progress {
namespace {

void GrowUnlockArray(const SaveKey& key) {
    const std::vector<int> stored = Load(key);
    // Past this check the stored array is shorter than key.length, so the copy below cannot run
    // past the end of the grown one.
    if (stored.size() >= static_cast<std::size_t>(key.length)) return;
    // The old values go over a full default, so positions an older version did not know (coach
    // set 11) arrive open.
    std::vector<int> grown = key.Default();
    // With 11 stored coach values, elements 0 to 10 are overwritten and element 11 keeps its
    // default 1.
    std::copy(stored.begin(), stored.end(), grown.begin());
    Save(key, grown);
}

int SaturatingAdd(int value, int delta) {
    // Two ints cannot overflow a 64-bit sum, so the clamp sees the true value: 2147483647 plus 10
    // comes back as 2147483647.
    const std::int64_t sum = std::int64_t{value} + delta;
    return static_cast<int>(
        std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// The result points into the AllPrefKeys table, which holds copies: it stays valid for the whole
// run, but its address is not that of keys::Cash and its siblings, so compare names, not pointers.
const PrefKey* FindPrefKey(std::string_view name) {
    for (const PrefKey& key : keys::AllPrefKeys)
        if (key.name == name) return &key;
    return nullptr;
}

const SaveKey* FindSaveKey(std::string_view name) {
    for (const SaveKey& key : keys::AllSaveKeys)
        if (key.name == name) return &key;
    return nullptr;
}

int Get(const PrefKey& key) { return platform::PlayerPrefs::GetInt(key.name, key.defaultValue); }
void Set(const PrefKey& key, int value) { platform::PlayerPrefs::SetInt(key.name, value); }
std::vector<int> Load(const SaveKey& key) { return platform::SaveStore::Load(key.name, key.Default()); }
void Save(const SaveKey& key, const std::vector<int>& values) { platform::SaveStore::Save(key.name, values); }

void GrowTrainArray() { GrowUnlockArray(keys::TrainData); }
void GrowCoachArray() { GrowUnlockArray(keys::CoachData); }

std::vector<int> InitialiseTrainArray() {
    GrowTrainArray();
    return Load(keys::TrainData);
}

std::vector<int> InitialiseCoachArray() {
    GrowCoachArray();
    return Load(keys::CoachData);
}

void OpenNextLevel(int& currentLevel) {
    const SaveKey* levels = LevelArrayOfZone(Get(keys::Zone));
    if (!levels) return;
    // The largest level a store can hold has no next one to open.
    if (currentLevel == std::numeric_limits<int>::max()) return;
    std::vector<int> open = Load(*levels);
    // The caller's level advances even when nothing is opened: with 18 southern levels, 17 becomes
    // 18 and the bounds check then returns without saving.
    ++currentLevel;
    // Compared with the stored array's own length: an older, shorter array opens nothing beyond it.
    if (currentLevel < 0 || static_cast<std::size_t>(currentLevel) >= open.size()) return;
    open[static_cast<std::size_t>(currentLevel)] = 1;
    Save(*levels, open);
}

// The cash and gems are paid even when OpenNextLevel opens nothing, as after the last level of a
// zone.
void RewardPassengerDutyWin(int& currentLevel) {
    OpenNextLevel(currentLevel);
    AddCash(kWinCash);
    AddGems(kPassengerDutyWinGems);
}

std::optional<std::vector<bool>> LevelButtonStates() {
    const SaveKey* levels = LevelArrayOfZone(Get(keys::Zone));
    if (!levels) return std::nullopt;
    const std::vector<int> open = Load(*levels);
    std::vector<bool> states(open.size());
    std::transform(open.begin(), open.end(), states.begin(), IsOpen);
    return states;
}

void AddCash(int delta) { Set(keys::Cash, SaturatingAdd(Get(keys::Cash), delta)); }
void AddGems(int delta) { Set(keys::Gems, SaturatingAdd(Get(keys::Gems), delta)); }

bool SpendGems(int price) {
    const int gems = Get(keys::Gems);
    // A balance equal to the price is enough: 10 gems pay a price of 10 and leave 0.
    if (gems < price) return false;
    Set(keys::Gems, SaturatingAdd(gems, -price));
    return true;
}

std::vector<int> UnlockVehicle(const SaveKey& key, int index) {
    std::vector<int> unlocked = Load(key);
    // The bound is the loaded array's size, not key.length: a stored coach array of 11 elements
    // refuses index 11 until GrowCoachArray has run.
    if (index < 0 || static_cast<std::size_t>(index) >= unlocked.size()) {
        engine::Debug::LogError("Cannot unlock vehicle " + std::to_string(index) + ": \"" + std::string(key.name) +
                                "\" has " + std::to_string(unlocked.size()) + " elements.");
        return unlocked;
    }
    unlocked[static_cast<std::size_t>(index)] = 1;
    Save(key, unlocked);
    return unlocked;
}

}  // namespace progress
