#pragma once
#include <optional>
#include <vector>

#include "game/progress/progress_keys.h"

// The shared procedures on the progress keys. Each reads the stores at the moment of use with
// the key's default and writes at once; nothing is cached.
namespace progress {

inline constexpr int kWinCash = 1000;  // every won level, last custom trip and mission
inline constexpr int kPassengerDutyWinGems = 2;
inline constexpr int kRewardedGems = 10;  // the garage's rewardGems

int Get(const PrefKey& key);  // the stored value, or the key's default
void Set(const PrefKey& key, int value);
std::vector<int> Load(const SaveKey& key);  // the stored array, or a fresh default
void Save(const SaveKey& key, const std::vector<int>& values);

// An unlock array element opens its vehicle or level only when it is exactly 1.
constexpr bool IsOpen(int element) { return element == 1; }

// Vehicle unlock array initialisation, picker form: an array stored by an older version, shorter
// than the key's length, is grown to the length with the default content under the old values and
// saved; an array already long enough (or longer) is left untouched. Nothing is returned.
void GrowTrainArray();
void GrowCoachArray();

// The same, garage form: the key is then loaded once more with its default and returned as the
// garage's working copy.
std::vector<int> InitialiseTrainArray();
std::vector<int> InitialiseCoachArray();

// Opens the level after `currentLevel` in the zone's unlock array on a passenger-duty win:
// reads "zone"; for zones 0 to 2 advances `currentLevel` by one and, when the new level lies
// within the stored array, sets its element to 1 and saves the array. Any other zone changes
// nothing. Pays nothing.
void OpenNextLevel(int& currentLevel);

// Everything a passenger-duty win does to the progress: OpenNextLevel, then 1000 cash and 2 gems.
void RewardPassengerDutyWin(int& currentLevel);

// Level button states of the stored zone: element i tells whether level button i may be pressed.
// Nothing for a zone outside 0 to 2 (the buttons keep the state the scene gave them).
std::optional<std::vector<bool>> LevelButtonStates();

// Counters change by read-modify-write: read with the default, add, write. The sum stops at the
// limits of a 32-bit integer instead of wrapping.
void AddCash(int delta);
void AddGems(int delta);

// A purchase: with fewer gems than `price` nothing changes and false is returned; otherwise the
// price is taken off.
bool SpendGems(int price);

// Marks vehicle `index` unlocked in "traindata" or "coachdata" (loaded with its default), saves the
// array and returns it. An index outside the stored array is logged as an error and saves nothing.
std::vector<int> UnlockVehicle(const SaveKey& key, int index);

}  // namespace progress
