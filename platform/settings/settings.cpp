/*
 * Fills a Settings object from JSON files and keeps one copy for the whole process. The kKeys
 * table ties each section and name to a kind of value; ApplyFile walks a document against it, and
 * ApplyValue checks and stores each value. LoadSettings applies the content file first, which must
 * hold every key, then the user file, which may override some. Problems from both files are
 * gathered into one message, and a single problem discards the whole result. Settings::Current
 * loads on first use unless Install has already supplied the settings.
 */
#include "platform/settings/settings.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "engine/core/bounded_file.h"
#include "engine/core/log.h"
#include "platform/os/base_dirs.h"
#include "platform/os/open_url.h"

namespace platform {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The kind decides both the check and which accessor of the Key row ApplyValue calls. A new kind
// needs a case there.
enum class Kind { AdUnitId, Text, WebAddress, Fraction, Seconds, Viewer, Bytes };

// A content file limit below this would refuse shipped files; above it, a file is not content.
constexpr double kMinContentFileBytes = 1 << 20;
// The shift needs the 64-bit literal, as 1 << 32 would overflow an int. Both limits are exact as
// doubles, and the refusal message in ApplyValue repeats them as 1048576 and 4294967296.
constexpr double kMaxContentFileBytes = 1ull << 32;

// AdUnitId, Text and WebAddress rows must set text; Fraction, Seconds and Bytes rows must set
// number. ApplyValue calls the accessor without a null check. A Viewer row sets neither, because
// its field is an enum that ApplyValue writes directly.
struct Key {
    std::string_view section;
    std::string_view name;
    Kind kind;
    std::string& (*text)(Settings&) = nullptr;
    double& (*number)(Settings&) = nullptr;
};

// clang-format off
const Key kKeys[] = {
    {"ads", "interstitialUnitId", Kind::AdUnitId, [](Settings& s) -> std::string& { return s.ads.interstitialUnitId; }},
    {"ads", "rewardedUnitId", Kind::AdUnitId, [](Settings& s) -> std::string& { return s.ads.rewardedUnitId; }},
    {"ads", "gemRewardedUnitId", Kind::AdUnitId, [](Settings& s) -> std::string& { return s.ads.gemRewardedUnitId; }},
    {"ads", "startupInterstitialUnitId", Kind::AdUnitId, [](Settings& s) -> std::string& { return s.ads.startupInterstitialUnitId; }},
    {"ads", "missionRewardedUnitId", Kind::AdUnitId, [](Settings& s) -> std::string& { return s.ads.missionRewardedUnitId; }},
    {"ads", "testDeviceId", Kind::Text, [](Settings& s) -> std::string& { return s.ads.testDeviceId; }},
    {"adNetwork", "fill", Kind::Fraction, nullptr, [](Settings& s) -> double& { return s.adNetwork.fill; }},
    {"adNetwork", "loadLatencySeconds", Kind::Seconds, nullptr, [](Settings& s) -> double& { return s.adNetwork.loadLatencySeconds; }},
    {"adNetwork", "adDurationSeconds", Kind::Seconds, nullptr, [](Settings& s) -> double& { return s.adNetwork.adDurationSeconds; }},
    {"adNetwork", "viewerAction", Kind::Viewer},
    {"links", "connectivityAddress", Kind::WebAddress, [](Settings& s) -> std::string& { return s.links.connectivityAddress; }},
    {"links", "connectivityTimeoutSeconds", Kind::Seconds, nullptr, [](Settings& s) -> double& { return s.links.connectivityTimeoutSeconds; }},
    {"links", "makerStorePage", Kind::WebAddress, [](Settings& s) -> std::string& { return s.links.makerStorePage; }},
    {"links", "gameStorePage", Kind::WebAddress, [](Settings& s) -> std::string& { return s.links.gameStorePage; }},
    {"links", "videoChannel", Kind::WebAddress, [](Settings& s) -> std::string& { return s.links.videoChannel; }},
    {"limits", "contentFileBytes", Kind::Bytes, nullptr, [](Settings& s) -> double& { return s.limits.contentFileBytes; }},
};
// clang-format on

std::optional<AdViewerAction> ParseViewerAction(std::string_view text) {
    // The hyphenated spellings are the ad network's own names for the same actions.
    if (text == "watch") return AdViewerAction::Watch;
    if (text == "close_early" || text == "close-early") return AdViewerAction::CloseEarly;
    if (text == "fail_to_show" || text == "fail-to-show") return AdViewerAction::FailToShow;
    return std::nullopt;
}

// The returned pointer refers into kKeys and so stays valid; ApplyFile also uses it as the
// identity of a key it has seen.
const Key* FindKey(std::string_view section, std::string_view name) {
    for (const Key& key : kKeys)
        if (key.section == section && key.name == name) return &key;
    return nullptr;
}

// Lets ApplyFile report an unknown section once, instead of once for every name inside it.
bool IsSection(std::string_view name) {
    for (const Key& key : kKeys)
        if (key.section == name) return true;
    return false;
}

class Problems {
public:
    // Gives a line such as: settings.json: key "adNetwork.fill": must be a number from 0 to 1.
    void Add(const fs::path& file, std::string_view key, std::string_view what) {
        lines_.push_back(file.string() + ": key \"" + std::string(key) + "\": " + std::string(what));
    }
    void AddFileProblem(const fs::path& file, std::string_view what) {
        lines_.push_back(file.string() + ": " + std::string(what));
    }
    bool empty() const { return lines_.empty(); }
    std::string Text() const {
        std::string text;
        // The separator goes before each line except the first, so the text has no trailing
        // newline.
        for (const auto& line : lines_) text += (text.empty() ? "" : "\n") + line;
        return text;
    }

private:
    std::vector<std::string> lines_;
};

// Checks one value and stores it, or notes why it does not fit.
void ApplyValue(const Key& key, const json& value, Settings& settings, const fs::path& file, Problems& problems) {
    const std::string path = std::string(key.section) + "." + std::string(key.name);
    switch (key.kind) {
        case Kind::AdUnitId:
        case Kind::Text:
        case Kind::WebAddress: {
            // Add returns void, so this notes the problem and leaves in one statement, with the
            // field keeping its earlier value.
            if (!value.is_string()) return problems.Add(file, path, "must be a string");
            const std::string text = value.get<std::string>();
            if (text.empty()) return problems.Add(file, path, "must not be empty");
            if (key.kind == Kind::WebAddress) {
                const UrlCheck check = CheckWebUrl(text);
                if (!check.ok) return problems.Add(file, path, "not an http or https address: " + check.message);
            }
            key.text(settings) = text;
            return;
        }
        case Kind::Fraction:
        case Kind::Seconds: {
            if (!value.is_number()) return problems.Add(file, path, "must be a number");
            const double number = value.get<double>();
            // Written as a negated range so that a NaN would be refused as well; both ends, 0 and
            // 1, are allowed.
            if (key.kind == Kind::Fraction && !(number >= 0.0 && number <= 1.0))
                return problems.Add(file, path, "must be a number from 0 to 1");
            if (key.kind == Kind::Seconds && !(number >= 0.0))
                return problems.Add(file, path, "must be a number of seconds, 0 or more");
            key.number(settings) = number;
            return;
        }
        case Kind::Bytes: {
            // Tests how the number is written, not just its value: 2000000 is accepted, while
            // 2000000.0 and 2e6 are parsed as floating point and refused.
            const bool whole = value.is_number_integer() || value.is_number_unsigned();
            const double number = whole ? value.get<double>() : 0.0;
            if (!whole || number < kMinContentFileBytes || number > kMaxContentFileBytes)
                return problems.Add(file, path, "must be a whole number of bytes from 1048576 to 4294967296");
            key.number(settings) = number;
            return;
        }
        case Kind::Viewer: {
            if (!value.is_string()) return problems.Add(file, path, "must be a string");
            const std::optional<AdViewerAction> action = ParseViewerAction(value.get<std::string>());
            if (!action) return problems.Add(file, path, "must be one of \"watch\", \"close_early\", \"fail_to_show\"");
            settings.adNetwork.viewerAction = *action;
            return;
        }
    }
}

// Reads one file into `settings`. Returns false when the file is absent.
bool ApplyFile(const fs::path& file, bool requireEveryKey, Settings& settings, Problems& problems) {
    // Taken before the file is parsed, so a contentFileBytes value inside it has no say over its
    // own size.
    const engine::ContentLimits limits = engine::GetContentLimits();
    engine::BoundedRead read = engine::ReadRegularFile(file, limits.maxFileBytes);
    if (read.missing) {
        // Absence is a problem only for the file that must hold every key; a missing user file is
        // normal.
        if (requireEveryKey) problems.AddFileProblem(file, "cannot be read");
        return false;
    }
    if (!read.ok()) {
        problems.AddFileProblem(file, read.problem);
        return true;
    }
    // Runs before the parser, so text nested too deeply never reaches it.
    if (std::string deep = engine::CheckJsonNesting(read.text, limits.maxNesting); !deep.empty()) {
        problems.AddFileProblem(file, deep);
        return true;
    }
    json document;
    try {
        document = json::parse(read.text);
    } catch (const json::exception& e) {
        // Out-of-range numbers (1e309) throw too, not only syntax errors.
        problems.AddFileProblem(file, std::string("not valid JSON: ") + e.what());
        return true;
    }
    if (!document.is_object()) {
        problems.AddFileProblem(file, "must hold a JSON object");
        return true;
    }

    // Records keys that are present, whether or not their values are valid.
    std::set<const Key*> seen;
    for (const auto& [sectionName, section] : document.items()) {
        if (!IsSection(sectionName)) {
            problems.Add(file, sectionName, "unknown key");
            continue;
        }
        if (!section.is_object()) {
            problems.Add(file, sectionName, "must be an object");
            continue;
        }
        for (const auto& [name, value] : section.items()) {
            const Key* key = FindKey(sectionName, name);
            if (!key) {
                problems.Add(file, sectionName + "." + name, "unknown key");
                continue;
            }
            // Inserted before the value is checked, so a key with a bad value is reported for that
            // alone and not as missing too.
            seen.insert(key);
            ApplyValue(*key, value, settings, file, problems);
        }
    }
    // A section that is absent or not an object yields one "missing" line for each of its keys
    // here.
    if (requireEveryKey)
        for (const Key& key : kKeys)
            if (!seen.count(&key))
                problems.Add(file, std::string(key.section) + "." + std::string(key.name), "missing");
    return true;
}

// Guards current, which stays empty until the first Current() or Install().
std::mutex currentMutex;
std::optional<Settings> current;

}  // namespace

// Writes the underscore spellings, which ParseViewerAction reads back. A value outside the enum
// falls through to "watch".
std::string_view ToString(AdViewerAction action) {
    switch (action) {
        case AdViewerAction::Watch: return "watch";
        case AdViewerAction::CloseEarly: return "close_early";
        case AdViewerAction::FailToShow: return "fail_to_show";
    }
    return "watch";
}

SettingsResult LoadSettings(const fs::path& contentFile, const std::optional<fs::path>& userFile) {
    Settings settings;
    Problems problems;
    // The order matters: the user file comes second so that its values replace those of the
    // content file. It is read even if the content file had problems, so that one message covers
    // both.
    ApplyFile(contentFile, true, settings, problems);
    if (userFile) ApplyFile(*userFile, false, settings, problems);
    if (!problems.empty()) return {std::nullopt, problems.Text()};
    return {std::move(settings), {}};
}

SettingsResult LoadDefaultSettings(const fs::path& contentDir) {
    return LoadSettings(contentDir / "settings.json", UserSettingsFile());
}

// Returns where the file would be, without checking that it exists. With no configuration home
// there is no user file, and LoadSettings uses the content file alone.
std::optional<fs::path> UserSettingsFile() {
    const DirResult home = UserConfigHome();
    if (!home.ok()) return std::nullopt;
    return home.dir / "railduty" / "settings.json";
}

const Settings& Settings::Current() {
    std::lock_guard lock(currentMutex);
    // The lock is held through the load, so threads that arrive together load only once. Nothing
    // called during the load may call Current() or Install(), because the mutex is not recursive.
    if (!current) {
        SettingsResult loaded = LoadDefaultSettings();
        if (!loaded.ok()) engine::Debug::LogError("Settings could not be loaded:\n" + loaded.message);
        // A failed load stores the built-in defaults, so the error is logged once and later calls
        // do not try the files again.
        current = loaded.ok() ? std::move(*loaded.settings) : Settings{};
    }
    return *current;
}

// Called before the first Current(), this keeps the settings files from being read at all.
void Settings::Install(Settings settings) {
    std::lock_guard lock(currentMutex);
    current = std::move(settings);
}

}  // namespace platform
