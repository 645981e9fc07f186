#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What the headless viewer does with a shown ad.
enum class AdViewerAction {
    Watch,       // watches to the end: a rewarded ad grants its reward
    CloseEarly,  // closes the ad before the reward
    FailToShow,  // the ad never opens
};
std::string_view ToString(AdViewerAction action);  // the settings file's name of it

// The game's settings: shipped in content/settings.json, which must name every key, and
// overridable key by key by the user's settings file. No id or address lives in code.
struct Settings {
    struct Ads {
        std::string interstitialUnitId;         // the ad service's interstitial
        std::string rewardedUnitId;             // the ad service's rewarded ad (opens custom mode)
        std::string gemRewardedUnitId;          // the rewarded gems placement
        std::string startupInterstitialUnitId;  // the start-up interstitial placement
        std::string missionRewardedUnitId;      // the mission menu's rewarded ad
        std::string testDeviceId;               // the one test device besides the simulator
    } ads;

    // How the local ad network behaves.
    struct AdNetwork {
        double fill = 0.0;                // share of loads that succeed, 0..1
        double loadLatencySeconds = 0.0;  // from a load request to its answer
        double adDurationSeconds = 0.0;   // the countdown of a shown ad
        AdViewerAction viewerAction = AdViewerAction::Watch;
    } adNetwork;

    struct Links {
        std::string connectivityAddress;  // fetched by every connectivity check
        // A check whose request has not answered by then ends as "no connection".
        double connectivityTimeoutSeconds = 10.0;
        std::string makerStorePage;  // the store's page of the maker's games
        std::string gameStorePage;   // the store's page of this game
        std::string videoChannel;    // the game's video channel
    } links;

    struct Limits {
        // The largest content file read (scenes, templates, tables, settings); a larger file,
        // or anything but a regular file, is a load error. Whole bytes.
        double contentFileBytes = 64.0 * 1024 * 1024;
    } limits;

    // The settings in force: those installed by the app, or else, at first use, those loaded by
    // LoadDefaultSettings() (an error is then logged once and every value is empty).
    static const Settings& Current();
    static void Install(Settings settings);
};

struct SettingsResult {
    std::optional<Settings> settings;
    std::string message;  // every problem found, one per line, each naming its file and key
    bool ok() const { return settings.has_value(); }
};

// Reads `contentFile` (every key required) and then, when it exists, `userFile` (any subset of
// the keys). An unknown key, a value of the wrong type or out of range, or a file that is not
// JSON is an error naming the file and the key; a missing user file is not.
SettingsResult LoadSettings(const std::filesystem::path& contentFile,
                            const std::optional<std::filesystem::path>& userFile);

// `contentDir`/settings.json with the user's file from UserSettingsFile().
SettingsResult LoadDefaultSettings(const std::filesystem::path& contentDir = "content");

// $XDG_CONFIG_HOME/railduty/settings.json (default ~/.config/railduty/settings.json); nothing
// when no home directory can be found.
std::optional<std::filesystem::path> UserSettingsFile();

}  // namespace platform
