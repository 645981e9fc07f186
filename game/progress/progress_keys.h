#pragma once
#include <array>
#include <string_view>
#include <vector>

// Every key of the two progress stores, with its default. No other key exists; the game reads and
// writes them one at a time, at the moment of the change.
namespace progress {

// An integer of the preference store.
struct PrefKey {
    std::string_view name;
    int defaultValue;
};

// An integer array of the save store. Its default holds `length` elements, 1 at the open
// positions and 0 elsewhere.
struct SaveKey {
    std::string_view name;
    int length;
    std::array<int, 2> openElements;
    int openCount;

    // Built afresh at each call, so no caller can change another caller's default.
    std::vector<int> Default() const {
        std::vector<int> values(static_cast<std::size_t>(length), 0);
        for (int i = 0; i < openCount; ++i) values[static_cast<std::size_t>(openElements[i])] = 1;
        return values;
    }
};

namespace keys {

// Money earned; only grows.
inline constexpr PrefKey Cash{"cash", 0};
// Premium currency that unlocks vehicles.
inline constexpr PrefKey Gems{"gems", 10};
// Mode of the next gameplay scene: 0 passenger duty, 1 custom route, 2 mission.
inline constexpr PrefKey GameMode{"gamemode", 0};
// Railway zone: 0 southern, 1 central, 2 northern.
inline constexpr PrefKey Zone{"zone", 0};
// Zero-based level (or mission slot) to play.
inline constexpr PrefKey Level{"level", 0};
// Index into the mission controller's train profiles.
inline constexpr PrefKey Train{"train", 0};
// Locomotive chosen for custom mode.
inline constexpr PrefKey CustomLocomotive{"customlocomotive", 0};
// Coach set chosen for custom mode.
inline constexpr PrefKey CustomCoach{"customcoach", 0};
// Entry of the zone's route database chosen for custom mode.
inline constexpr PrefKey CustomIndex{"customindex", 0};

// Locomotive unlock array: room for locomotives 0 to 8, locomotive 0 open.
inline constexpr SaveKey TrainData{"traindata", 9, {0, 0}, 1};
// Coach unlock array: room for coach sets 0 to 11, sets 0 and 11 open.
inline constexpr SaveKey CoachData{"coachdata", 12, {0, 11}, 2};
// Level unlock arrays of the three zones, level 0 open.
inline constexpr SaveKey SouthernLevels{"leveldata", 18, {0, 0}, 1};
inline constexpr SaveKey CentralLevels{"cr", 10, {0, 0}, 1};
inline constexpr SaveKey NorthernLevels{"nr", 19, {0, 0}, 1};
// Trip sequence of the chosen custom route, used for every zone despite its prefix.
inline constexpr SaveKey RouteSequence{"SR_routesequence", 1, {0, 0}, 0};

inline constexpr std::array<PrefKey, 9> AllPrefKeys{
    Cash, Gems, GameMode, Zone, Level, Train, CustomLocomotive, CustomCoach, CustomIndex};
inline constexpr std::array<SaveKey, 6> AllSaveKeys{TrainData,     CoachData,      SouthernLevels,
                                                    CentralLevels, NorthernLevels, RouteSequence};

}  // namespace keys

// The level unlock array of a zone, or null for a zone number outside 0 to 2.
constexpr const SaveKey* LevelArrayOfZone(int zone) {
    switch (zone) {
        case 0: return &keys::SouthernLevels;
        case 1: return &keys::CentralLevels;
        case 2: return &keys::NorthernLevels;
        default: return nullptr;
    }
}

const PrefKey* FindPrefKey(std::string_view name);
const SaveKey* FindSaveKey(std::string_view name);

}  // namespace progress
