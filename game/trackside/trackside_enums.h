/*
 * Defines the choices that trackside objects offer to scenes, together with the tables that tie
 * each enumerator to its written name. A table's count is written by hand beside its array, so a
 * new enumerator needs a value, a table entry and a higher count. The two helper functions turn
 * such settings into a yes or no.
 */
#pragma once
#include <utility>

#include "engine/content/fields.h"
#include "game/rail/ITrainDoorsController.h"

// The stored values of these enumerations are part of the content: scenes write them by name or
// by number.
enum class SwitchMode { Always = 0, Once = 1, Random = 2, IfActivated = 3, IfDeactivated = 4 };
enum class ReverseDirectionMode { Always = 0, OnlyIfMovingForward = 1, OnlyIfMovingBackwards = 2 };
enum class ZoneTriggerType { Activate = 0, Deactivate = 1 };
// Shares its first three values with SwitchMode but not the rest: 3 is IfActivated there and
// OnlyIfMovingForward here, so stored numbers cannot be carried from one to the other.
enum class StopMode { Always = 0, Once = 1, Random = 2, OnlyIfMovingForward = 3, OnlyIfMovingBackwards = 4 };
// TrainStationController schedules a departure for LeaveAfterTime alone; with StopForever its stop
// stays under way, so it ignores later stop requests.
enum class StationBehaviour { LeaveAfterTime = 0, StopForever = 1 };

namespace trackside {

// Whether a throttle `a` is reversed under `mode`: the test is on the throttle's sign, not on the
// actual speed.
inline bool ShouldReverse(ReverseDirectionMode mode, float a) {
    // Both comparisons are strict, so a throttle of 0 is reversed by Always alone; -0.5 passes
    // OnlyIfMovingBackwards and fails OnlyIfMovingForward.
    switch (mode) {
        case ReverseDirectionMode::Always: return true;
        case ReverseDirectionMode::OnlyIfMovingForward: return a > 0.0f;
        case ReverseDirectionMode::OnlyIfMovingBackwards: return a < 0.0f;
    }
    // Reached only by a value outside the enumerators; such a mode reverses nothing.
    return false;
}

// A draw in [1, 101) against a chance in percent: 0 never passes, 100 always does.
bool ChanceSucceeds(int percent);

}  // namespace trackside

namespace engine {

template <>
struct EnumNames<SwitchMode> {
    static constexpr std::pair<const char*, SwitchMode> names[] = {{"Always", SwitchMode::Always},
                                                                   {"Once", SwitchMode::Once},
                                                                   {"Random", SwitchMode::Random},
                                                                   {"IfActivated", SwitchMode::IfActivated},
                                                                   {"IfDeactivated", SwitchMode::IfDeactivated}};
    static constexpr int count = 5;
};

template <>
struct EnumNames<ReverseDirectionMode> {
    static constexpr std::pair<const char*, ReverseDirectionMode> names[] = {
        {"Always", ReverseDirectionMode::Always},
        {"OnlyIfMovingForward", ReverseDirectionMode::OnlyIfMovingForward},
        {"OnlyIfMovingBackwards", ReverseDirectionMode::OnlyIfMovingBackwards}};
    static constexpr int count = 3;
};

template <>
struct EnumNames<ZoneTriggerType> {
    static constexpr std::pair<const char*, ZoneTriggerType> names[] = {{"Activate", ZoneTriggerType::Activate},
                                                                        {"Deactivate", ZoneTriggerType::Deactivate}};
    static constexpr int count = 2;
};

template <>
struct EnumNames<StopMode> {
    static constexpr std::pair<const char*, StopMode> names[] = {
        {"Always", StopMode::Always},
        {"Once", StopMode::Once},
        {"Random", StopMode::Random},
        {"OnlyIfMovingForward", StopMode::OnlyIfMovingForward},
        {"OnlyIfMovingBackwards", StopMode::OnlyIfMovingBackwards}};
    static constexpr int count = 5;
};

template <>
struct EnumNames<StationBehaviour> {
    static constexpr std::pair<const char*, StationBehaviour> names[] = {
        {"LeaveAfterTime", StationBehaviour::LeaveAfterTime}, {"StopForever", StationBehaviour::StopForever}};
    static constexpr int count = 2;
};

// The one table here for an enumeration that this header does not declare itself.
template <>
struct EnumNames<StationDoorDirection> {
    static constexpr std::pair<const char*, StationDoorDirection> names[] = {
        {"BothSides", StationDoorDirection::BothSides},
        {"Left", StationDoorDirection::Left},
        {"Right", StationDoorDirection::Right}};
    static constexpr int count = 3;
};

}  // namespace engine
