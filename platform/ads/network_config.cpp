/*
 * Translates viewer actions and load outcomes to the names used in settings files and back. Each
 * enum has one table, and both directions read it through the NameOf and Parse templates, so a
 * name that is written out can also be read in.
 */
#include "platform/ads/network_config.h"

#include <array>
#include <utility>

namespace platform::ads {
namespace {

// The size must equal the number of rows: a spare slot would be zero-filled, and Parse would then
// accept empty text as the enum's first value.
constexpr std::array<std::pair<ViewerAction, std::string_view>, 4> kViewerNames = {{
    {ViewerAction::WatchToEnd, "watch"},
    {ViewerAction::CloseBeforeReward, "close-early"},
    {ViewerAction::FailToShow, "fail-to-show"},
    {ViewerAction::Interactive, "interactive"},
}};

constexpr std::array<std::pair<LoadOutcome, std::string_view>, 4> kOutcomeNames = {{
    {LoadOutcome::Fill, "fill"},
    {LoadOutcome::NoFill, "no-fill"},
    {LoadOutcome::NetworkError, "network-error"},
    {LoadOutcome::Empty, "empty"},
}};

template <typename Enum, std::size_t N>
std::string_view NameOf(const std::array<std::pair<Enum, std::string_view>, N>& names, Enum value) {
    for (const auto& [candidate, name] : names)
        if (candidate == value) return name;
    return "unknown";
}

// Matches exactly and case-sensitively, so "Watch" gives nullopt, and so does NameOf's fallback
// "unknown".
template <typename Enum, std::size_t N>
std::optional<Enum> Parse(const std::array<std::pair<Enum, std::string_view>, N>& names, std::string_view text) {
    for (const auto& [value, name] : names)
        if (name == text) return value;
    return std::nullopt;
}

}  // namespace

std::string_view ToString(ViewerAction action) { return NameOf(kViewerNames, action); }
std::string_view ToString(LoadOutcome outcome) { return NameOf(kOutcomeNames, outcome); }
std::optional<ViewerAction> ParseViewerAction(std::string_view text) { return Parse(kViewerNames, text); }
std::optional<LoadOutcome> ParseLoadOutcome(std::string_view text) { return Parse(kOutcomeNames, text); }

}  // namespace platform::ads
