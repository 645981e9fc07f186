/*
 * Tests how settings are put together: LoadSettings() reads a content file, lays an optional user
 * file over it key by key, and returns either the settings or a message that names the file and
 * key at fault. The content file has to supply every key; the user file may be absent or partial,
 * but what it holds must be known and valid. Further tests cover where the user file is looked for
 * and how installed settings become the current ones.
 */
#include "platform/settings/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/os/open_url.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::AdViewerAction;
using platform::LoadSettings;

// A relative path, so the tests have to run from the directory that contains content/.
const fs::path kShipped = "content/settings.json";

class SettingsFiles : public ::testing::Test {
protected:
    // Overwrites a file of the same name, which lets the table tests reuse user.json for each row.
    // The temporary stream closes at the end of its statement, so the text is written out before
    // the path is returned.
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
        return dir_ / name;
    }

    // Has to be declared before dir_, which is initialised from it; members are built in
    // declaration order.
    test_support::TempDir temp_{"settings"};
    fs::path dir_ = temp_.path();
};

TEST_F(SettingsFiles, ShippedFileNamesEveryKeyWithAUsableValue) {
    // Without a user file the shipped one must be complete on its own.
    const platform::SettingsResult result = LoadSettings(kShipped, std::nullopt);
    ASSERT_TRUE(result.ok()) << result.message;
    const platform::Settings& s = *result.settings;
    for (const std::string* id : {&s.ads.interstitialUnitId, &s.ads.rewardedUnitId, &s.ads.gemRewardedUnitId,
                                  &s.ads.startupInterstitialUnitId, &s.ads.missionRewardedUnitId, &s.ads.testDeviceId})
        EXPECT_FALSE(id->empty());
    // The placements keep ads of their own: their unit ids differ from the service's.
    EXPECT_NE(s.ads.gemRewardedUnitId, s.ads.rewardedUnitId);
    EXPECT_NE(s.ads.missionRewardedUnitId, s.ads.rewardedUnitId);
    EXPECT_NE(s.ads.startupInterstitialUnitId, s.ads.interstitialUnitId);
    for (const std::string* url :
         {&s.links.connectivityAddress, &s.links.makerStorePage, &s.links.gameStorePage, &s.links.videoChannel})
        EXPECT_TRUE(platform::CheckWebUrl(*url).ok) << *url;
    EXPECT_GE(s.adNetwork.fill, 0.0);
    EXPECT_LE(s.adNetwork.fill, 1.0);
}

TEST_F(SettingsFiles, UserFileOverridesKeyByKey) {
    // Sets three keys in two sections and leaves out the ads section altogether.
    const fs::path user = Write("user.json", R"({"adNetwork": {"fill": 0.25, "viewerAction": "close_early"},
                                               "links": {"connectivityAddress": "http://127.0.0.1:9/"}})");
    const auto shipped = LoadSettings(kShipped, std::nullopt);
    const auto merged = LoadSettings(kShipped, user);
    ASSERT_TRUE(merged.ok()) << merged.message;
    EXPECT_EQ(merged.settings->adNetwork.fill, 0.25);
    EXPECT_EQ(merged.settings->adNetwork.viewerAction, AdViewerAction::CloseEarly);
    EXPECT_EQ(merged.settings->links.connectivityAddress, "http://127.0.0.1:9/");
    // videoChannel belongs to the same section as the overridden connectivityAddress, so this
    // shows that sections are merged and not replaced as a whole.
    EXPECT_EQ(merged.settings->links.videoChannel, shipped.settings->links.videoChannel);
    EXPECT_EQ(merged.settings->ads.rewardedUnitId, shipped.settings->ads.rewardedUnitId);
    EXPECT_EQ(merged.settings->adNetwork.adDurationSeconds, shipped.settings->adNetwork.adDurationSeconds);
}

TEST_F(SettingsFiles, MissingUserFileIsNoError) {
    // A path is given but nothing exists there, which counts as having no overrides. A content
    // file that cannot be read is an error instead.
    const auto result = LoadSettings(kShipped, dir_ / "absent.json");
    EXPECT_TRUE(result.ok()) << result.message;
}

TEST_F(SettingsFiles, BadUserFileNamesTheFileAndTheKey) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The expected texts are fragments of the message, with a key written as section, dot, name.
    // The values 1.5 and -0.1 fall on either side of the allowed 0 to 1 for fill. The last two
    // rows fail on the document as a whole, so their fragments name no key.
    const Case cases[] = {
        {R"({"ads": {"bogus": "x"}})", R"(key "ads.bogus": unknown key)"},
        {R"({"advertising": {}})", R"(key "advertising": unknown key)"},
        {R"({"ads": ["x"]})", R"(key "ads": must be an object)"},
        {R"({"ads": {"interstitialUnitId": 5}})", R"(key "ads.interstitialUnitId": must be a string)"},
        {R"({"ads": {"testDeviceId": ""}})", R"(key "ads.testDeviceId": must not be empty)"},
        {R"({"adNetwork": {"fill": "all"}})", R"(key "adNetwork.fill": must be a number)"},
        {R"({"adNetwork": {"fill": 1.5}})", R"(key "adNetwork.fill": must be a number from 0 to 1)"},
        {R"({"adNetwork": {"fill": -0.1}})", R"(key "adNetwork.fill": must be a number from 0 to 1)"},
        {R"({"adNetwork": {"loadLatencySeconds": -1}})",
         R"(key "adNetwork.loadLatencySeconds": must be a number of seconds)"},
        {R"({"adNetwork": {"adDurationSeconds": true}})", R"(key "adNetwork.adDurationSeconds": must be a number)"},
        {R"({"adNetwork": {"viewerAction": "skip"}})", R"(key "adNetwork.viewerAction": must be one of)"},
        {R"({"links": {"videoChannel": "ftp://example.com/"}})",
         R"(key "links.videoChannel": not an http or https address)"},
        {R"({"links": {"gameStorePage": "https://example.com/a b"}})", R"(key "links.gameStorePage": not an http)"},
        {R"([1, 2])", "must hold a JSON object"},
        {R"({"ads": )", "not valid JSON"},
    };
    for (const auto& c : cases) {
        const fs::path user = Write("user.json", c.text);
        const auto result = LoadSettings(kShipped, user);
        EXPECT_FALSE(result.ok()) << c.text;
        // The shipped file loads without error, so the path in the message has to be that of the
        // user file.
        EXPECT_NE(result.message.find(user.string() + ": "), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(c.expected), std::string::npos) << c.text << "\n" << result.message;
    }
}

TEST_F(SettingsFiles, ContentFileMustNameEveryKey) {
    const fs::path content = Write("settings.json", R"({"ads": {"interstitialUnitId": "house/i"}})");
    const auto result = LoadSettings(content, std::nullopt);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.message.find(content.string() + R"(: key "ads.rewardedUnitId": missing)"), std::string::npos)
        << result.message;
    // Checking goes on after the first missing key, so a single message lists keys from both the
    // ads and the links sections.
    EXPECT_NE(result.message.find(R"(key "links.videoChannel": missing)"), std::string::npos);
    EXPECT_EQ(result.message.find("interstitialUnitId"), std::string::npos) << "a given key is not missing";

    const auto absent = LoadSettings(dir_ / "nothing.json", std::nullopt);
    EXPECT_FALSE(absent.ok());
    EXPECT_NE(absent.message.find("nothing.json: cannot be read"), std::string::npos) << absent.message;
}

TEST_F(SettingsFiles, ViewerActionSpellings) {
    struct Case {
        const char* text;
        AdViewerAction action;
    };
    // Underscore and hyphen spellings are both read, but ToString() gives the underscore form.
    const Case cases[] = {{"watch", AdViewerAction::Watch},
                          {"close_early", AdViewerAction::CloseEarly},
                          {"close-early", AdViewerAction::CloseEarly},
                          {"fail_to_show", AdViewerAction::FailToShow},
                          {"fail-to-show", AdViewerAction::FailToShow}};
    for (const auto& c : cases) {
        // The raw string stops inside the opening quote of the value. For watch the result is
        // {"adNetwork": {"viewerAction": "watch"}}.
        const fs::path user = Write("user.json", std::string(R"({"adNetwork": {"viewerAction": ")") + c.text + "\"}}");
        const auto result = LoadSettings(kShipped, user);
        ASSERT_TRUE(result.ok()) << result.message;
        EXPECT_EQ(result.settings->adNetwork.viewerAction, c.action) << c.text;
    }
    EXPECT_EQ(platform::ToString(AdViewerAction::CloseEarly), "close_early");
}

TEST(UserSettingsFile, FollowsTheConfigHome) {
    const char* oldXdg = getenv("XDG_CONFIG_HOME");
    // The value is copied because the pointer from getenv() may not survive the setenv() calls
    // below. Afterwards oldXdg is only tested for null, to choose between restoring the variable
    // and unsetting it.
    const std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_CONFIG_HOME", "/config-home", 1);
    EXPECT_EQ(platform::UserSettingsFile(), fs::path("/config-home/railduty/settings.json"));
    // A relative XDG_CONFIG_HOME is ignored, and the path falls back to .config under HOME.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    // The fallback needs HOME, so a value is supplied when the environment has none.
    setenv("HOME", getenv("HOME") ? getenv("HOME") : "/root", 1);
    EXPECT_EQ(platform::UserSettingsFile(), fs::path(getenv("HOME")) / ".config/railduty/settings.json");
    if (oldXdg)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(CurrentSettings, InstalledSettingsAreTheOnesInForce) {
    platform::Settings settings;
    settings.links.connectivityAddress = "http://127.0.0.1:1/";
    // Settings built in code need no file; once installed they are what Current() returns.
    platform::Settings::Install(settings);
    EXPECT_EQ(platform::Settings::Current().links.connectivityAddress, "http://127.0.0.1:1/");
}

}  // namespace
