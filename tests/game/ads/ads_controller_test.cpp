/*
 * Drives AdsController through a simulated engine runtime and a scripted ad network, checking
 * start-up, the single instance, interstitial and rewarded ads, logging and the ad inspector. Each
 * test, or each row of a table test, builds a NetworkConfig, hands it to an AdWorld, spawns the
 * controller, calls its operations and then steps frames so that the network can answer. Results
 * are read from the held ads, the network's screen, the static state and a LogRecorder. Since the
 * controller's flag and instance are statics shared by the whole process, they are cleared when a
 * world is built. A recorder is created at the point from which log lines should count, so its
 * place in a test matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/content/configured_event.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "game/ads/AdsController.h"
#include "game/ads/AnalyticsBoot.h"
#include "game/ads/ad_network_ticker.h"
#include "game/ads/rewarded_placement.h"
#include "platform/analytics/analytics.h"
#include "platform/os/screen.h"
#include "platform/settings/settings.h"

namespace {

using namespace platform::ads;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kInterstitialUnit = "test/interstitial";
constexpr const char* kRewardedUnit = "test/rewarded";
constexpr const char* kTestDevice = "test-device-7";

platform::Settings TestSettings() {
    platform::Settings settings;
    settings.ads.interstitialUnitId = kInterstitialUnit;
    settings.ads.rewardedUnitId = kRewardedUnit;
    settings.ads.testDeviceId = kTestDevice;
    return settings;
}

// The menus' rewarded placement as the ad service sees it: counts how often custom mode opens.
class StandInPlacement final : public engine::Behaviour, public IRewardedPlacement {
public:
    engine::ConfiguredEvent CustomMode;
    int opened = 0;
    const engine::ConfiguredEvent& CustomModeEvent() const override { return CustomMode; }

protected:
    // Counting goes through a listener on CustomMode, so opened rises only when the event is
    // really invoked. Publishing this object in IRewardedPlacement::instance is what lets the
    // controller reach it; without this line the placement would exist but never be asked.
    void Awake() override {
        CustomMode.AddListener([this] { ++opened; });
        IRewardedPlacement::instance = this;
    }
};

// "info: ..." / "error: ...", so that a test pins down the level of each line as well.
std::vector<std::string> Lines(const engine::LogRecorder& log) {
    std::vector<std::string> lines;
    for (const auto& line : log.Lines())
        lines.push_back((line.level == engine::LogLevel::Error ? "error: " : "info: ") + line.text);
    return lines;
}

// A fresh runtime and ad network with the service's statics cleared: one per test or table row.
class AdWorld {
public:
    // The runtime member is already built when this body runs. The statics must be cleared here
    // because they outlive a runtime: a leftover true in _isInitialized would make the next
    // controller skip its start-up. Resetting the sleep timeout means that a NeverSleep seen later
    // was set within this world.
    explicit AdWorld(NetworkConfig config = {}) {
        AdNetwork::Reset(std::move(config));
        AdsController::_isInitialized = false;
        AdsController::instance = nullptr;
        IRewardedPlacement::instance = nullptr;
        platform::Screen::SetSleepTimeout(platform::SleepTimeout::SystemSetting);
    }
    // A destructor body runs before the members are destroyed, so the network is reset while the
    // runtime and its objects still exist.
    ~AdWorld() { AdNetwork::Reset(); }

    // A controller on its own object, through its first frame (its start-up).
    AdsController* Spawn(const std::string& name = "Ads") {
        // The frame is needed because start-up happens in it, not in AddComponent alone. When a
        // controller already exists, the new one removes itself, so the returned pointer should
        // then be ignored.
        auto* controller = engine::GameObject::Create(name)->AddComponent<AdsController>();
        runtime.Frame(kFrame);
        return controller;
    }
    StandInPlacement* AddPlacement() {
        return engine::GameObject::Create("RewardedAD")->AddComponent<StandInPlacement>();
    }
    // Rounds up to whole frames and adds one, so that an answer due exactly at the end has
    // arrived. For example, 0.5 seconds gives ceil(30) + 1 = 31 frames, and 0.25 gives 16. Timings
    // in the tests need at least that much slack.
    void RunSeconds(double seconds) { runtime.RunFrames(static_cast<int>(std::ceil(seconds * 60)) + 1, kFrame); }

    engine::Runtime runtime;
};

class AdsControllerTest : public ::testing::Test {
protected:
    // Installed anew before each test, so a test that installs other settings, such as a malformed
    // unit id, does not affect the next one.
    void SetUp() override { platform::Settings::Install(TestSettings()); }
    // AdWorld clears the flag only on construction, so it is cleared here too for whatever runs
    // next. Waiting for the analytics checks keeps one begun in this test from still being pending
    // when the next begins.
    void TearDown() override {
        AdsController::_isInitialized = false;
        platform::analytics::WaitForPendingChecks();
    }
};

// --- start-up ---

TEST_F(AdsControllerTest, StartUpConfiguresTheNetworkAndLogsEachAdapter) {
    NetworkConfig config;
    // Half a second leaves a gap between the request to start and the report. The first frame can
    // then be checked alone, and the later run of 0.6 seconds, 37 frames, passes the latency.
    config.initializeLatencySeconds = 0.5f;
    config.adapters = {{"HouseAdapter", AdapterState::Ready, ""}, {"PartnerAdapter", AdapterState::NotReady, ""}};
    AdWorld world(config);
    engine::LogRecorder log;
    world.Spawn();

    EXPECT_THAT(Lines(log), ElementsAre("info: Railduty Ads Initializing."));
    EXPECT_TRUE(AdNetwork::RaisesEventsOnMainThread());
    // ElementsAre also fixes the order: the simulator entry comes first, then the id from the
    // settings.
    EXPECT_THAT(AdNetwork::GetRequestConfiguration().testDeviceIds, ElementsAre("SIMULATOR", kTestDevice));
    EXPECT_FALSE(AdsController::_isInitialized) << "set only when the network reports";

    world.RunSeconds(0.6);
    EXPECT_THAT(Lines(log), ElementsAre("info: Railduty Ads Initializing.", "info: Adapter HouseAdapter is Ready",
                                        "info: Adapter PartnerAdapter is NotReady"));
    EXPECT_TRUE(AdsController::_isInitialized);
}

TEST_F(AdsControllerTest, StartUpWithoutStatusLogsNoAdapterAndStaysUninitialised) {
    NetworkConfig config;
    // The network answers without a status here. The flag depends on that status, so it must stay
    // false even after 31 frames.
    config.reportInitializationStatus = false;
    AdWorld world(config);
    engine::LogRecorder log;
    world.Spawn();
    world.RunSeconds(0.5);
    EXPECT_THAT(Lines(log), ElementsAre("info: Railduty Ads Initializing."));
    EXPECT_FALSE(AdsController::_isInitialized);
}

TEST_F(AdsControllerTest, AnAlreadyStartedNetworkIsNotStartedAgain) {
    AdWorld world;
    // Has to stand between building the world, which clears the flag, and Spawn, whose first frame
    // reads it. Moved above the world it would have no effect and the network would start.
    AdsController::_isInitialized = true;
    engine::LogRecorder log;
    world.Spawn();
    world.RunSeconds(0.5);
    EXPECT_THAT(Lines(log), IsEmpty());
    EXPECT_FALSE(AdNetwork::IsInitialized()) << "Initialize was asked for";
    EXPECT_THAT(AdNetwork::GetRequestConfiguration().testDeviceIds, IsEmpty());
}

// --- single instance, scenes, screen ---

TEST_F(AdsControllerTest, SurvivesSceneChangesAndALaterCopyRemovesItself) {
    NetworkConfig config;
    config.initializeLatencySeconds = 0.5f;  // still starting when the copy comes
    AdWorld world(config);
    engine::LogRecorder log;
    auto& scenes = world.runtime.sceneManager();
    ASSERT_TRUE(scenes.LoadSceneFileNow("tests/game/ads/fixtures/menu_scene.json").ok());
    world.runtime.Frame(kFrame);
    // A Ref is used rather than a raw pointer because it can be tested after the scene switch to
    // learn whether the object still lives.
    engine::Ref<AdsController> first = AdsController::instance;
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->GetComponent<AnalyticsBoot>()) << "the template carries the analytics start-up";
    EXPECT_EQ(first->gameObject()->scene(), world.runtime.persistentScene());

    ASSERT_TRUE(scenes.LoadSceneFileNow("tests/game/ads/fixtures/level_scene.json").ok());
    EXPECT_FALSE(engine::GameObject::Find("Menu")) << "the menu scene is gone";
    // The level's copy goes through its start-up in this frame and finds the first instance, so
    // the count below would be too early without it.
    world.runtime.Frame(kFrame);

    ASSERT_TRUE(first) << "the first service survives the switch";
    EXPECT_EQ(AdsController::instance.Get(), first.Get());
    int services = 0;
    // Both scenes are searched because the surviving service sits in the persistent scene while a
    // copy that failed to remove itself would be in the active one. Only root objects are looked
    // at, not their children.
    for (const auto* scene : {world.runtime.activeScene(), world.runtime.persistentScene()})
        for (const auto* root : scene->GetRootGameObjects())
            if (root->GetComponent<AdsController>()) ++services;
    EXPECT_EQ(services, 1) << "the level's copy destroyed its own object";
    // With the network still starting, _isInitialized is false and could not have held the copy
    // back. A count of 1 therefore shows that the copy stopped because an instance already
    // existed.
    EXPECT_EQ(log.Count("Railduty Ads Initializing."), 1);
    EXPECT_EQ(platform::Screen::sleepTimeout(), platform::SleepTimeout::NeverSleep)
        << "the copy's end must not give the screen back";
}

TEST_F(AdsControllerTest, KeepsTheScreenAwakeUntilTheGameQuits) {
    {
        AdWorld world;
        world.Spawn();
        EXPECT_EQ(platform::Screen::sleepTimeout(), platform::SleepTimeout::NeverSleep);
        world.RunSeconds(1);
        EXPECT_EQ(platform::Screen::sleepTimeout(), platform::SleepTimeout::NeverSleep);
    }
    EXPECT_EQ(platform::Screen::sleepTimeout(), platform::SleepTimeout::SystemSetting);
}

TEST_F(AdsControllerTest, PumpsTheNetworkOncePerFrameHoweverOftenAsked) {
    NetworkConfig config;
    // The latency equals 15 frames, chosen to tell one pump per frame from two. After 10 frames a
    // single pump has advanced about 0.17 seconds, so no ad is due; a double pump would have
    // reached 0.33 and answered. After 20 frames a single pump is past 0.25 as well.
    config.loadLatencySeconds = 0.25f;
    AdWorld world(config);
    auto* ads = world.Spawn();
    world.Spawn("Second");                // removes itself
    adservice::EnsureAdNetworkTicking();  // as the other ad placements ask
    ads->LoadAd();
    world.runtime.RunFrames(10, kFrame);
    EXPECT_FALSE(ads->interstitialAd()) << "answered early: the network ran faster than the frames";
    world.runtime.RunFrames(10, kFrame);
    EXPECT_TRUE(ads->interstitialAd());
}

// --- interstitial ---

TEST_F(AdsControllerTest, InterstitialLoadHoldsOnlyAFilledAdAndIsSilent) {
    struct Case {
        LoadOutcome outcome;
        bool held;
    };
    const Case cases[] = {
        {LoadOutcome::Fill, true},
        {LoadOutcome::NoFill, false},
        {LoadOutcome::NetworkError, false},
        {LoadOutcome::Empty, false},
    };
    for (const auto& c : cases) {
        NetworkConfig config;
        // One scripted outcome is enough, since each row makes one load.
        config.scriptedLoads = {c.outcome};
        AdWorld world(config);
        auto* ads = world.Spawn();
        world.RunSeconds(0.1);
        // Created after start-up has run, so its lines stay out. The interstitial load must add
        // none, whatever the outcome, unlike the rewarded load, which logs when asked and when
        // answered.
        engine::LogRecorder log;
        ads->LoadAd();
        world.RunSeconds(0.6);
        EXPECT_EQ(bool(ads->interstitialAd()), c.held) << ToString(c.outcome);
        if (c.held) {
            EXPECT_EQ(ads->interstitialAd()->AdUnitId(), kInterstitialUnit);
        }
        EXPECT_THAT(Lines(log), IsEmpty()) << ToString(c.outcome);
    }
}

TEST_F(AdsControllerTest, EachLoadDestroysTheHeldAdFirst) {
    NetworkConfig config;
    // Three seconds keeps the ad on screen when the second load comes 0.1 seconds after the show,
    // so the test covers destroying an ad that is being displayed.
    config.adDurationSeconds = 3;
    AdWorld world(config);
    auto* ads = world.Spawn();

    ads->LoadAd();
    world.RunSeconds(0.6);
    // This local handle lets the test question the old ad after the controller has let go of it.
    const auto first = ads->interstitialAd();
    ASSERT_TRUE(first);
    ads->ShowAd();
    world.RunSeconds(0.1);
    ASSERT_TRUE(AdNetwork::Screen());

    ads->LoadAd();
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_FALSE(ads->interstitialAd());
    EXPECT_FALSE(AdNetwork::Screen()) << "a destroyed ad leaves the screen";
    // Read before any frame runs: the old ad is dropped and the new request is already under way
    // within the same LoadAd call, leaving a span in which nothing is held.
    EXPECT_EQ(AdNetwork::PendingLoads(), 1);
    world.RunSeconds(0.6);
    ASSERT_TRUE(ads->interstitialAd());
    EXPECT_NE(ads->interstitialAd(), first);

    ads->LoadRewardAd();
    world.RunSeconds(0.6);
    const auto firstRewarded = ads->rewardedAd();
    ASSERT_TRUE(firstRewarded);
    ads->LoadRewardAd();
    EXPECT_TRUE(firstRewarded->IsDestroyed());
    EXPECT_FALSE(ads->rewardedAd());
    world.RunSeconds(0.6);
    EXPECT_TRUE(ads->rewardedAd());
}

// Loads overlap when a later one is asked for before the earlier one answers: each answer then
// replaces the held ad, and the one it replaces is destroyed rather than left unheld.
TEST_F(AdsControllerTest, AnAnswerReplacingAHeldAdDestroysIt) {
    AdWorld world;
    auto* ads = world.Spawn();
    ads->LoadAd();
    ads->LoadRewardAd();
    // These steps need the default load latency to lie between 19 and 35 frames. The second loads
    // are asked for after 16 frames, with the first unanswered. Another 19 frames bring the total
    // to 35, by which the first answers are in but the second, 19 frames old, are not. The last 19
    // frames bring the second to 38.
    world.RunSeconds(0.25);
    ads->LoadAd();  // nothing held yet: nothing to destroy
    ads->LoadRewardAd();
    world.RunSeconds(0.3);
    const auto firstInterstitial = ads->interstitialAd();
    const auto firstRewarded = ads->rewardedAd();
    ASSERT_TRUE(firstInterstitial && firstRewarded) << "the first answers are in";
    world.RunSeconds(0.3);
    EXPECT_TRUE(firstInterstitial->IsDestroyed());
    EXPECT_TRUE(firstRewarded->IsDestroyed());
    ASSERT_TRUE(ads->interstitialAd() && ads->rewardedAd());
    EXPECT_NE(ads->interstitialAd(), firstInterstitial);
    EXPECT_NE(ads->rewardedAd(), firstRewarded);
}

TEST_F(AdsControllerTest, ShowAdShowsOnlyAnAdThatCanShow) {
    NetworkConfig config;
    // The ad lasts one second, so it is still up after the first 0.1 seconds and gone after the
    // further 1.5.
    config.adDurationSeconds = 1;
    AdWorld world(config);
    auto* ads = world.Spawn();

    ads->ShowAd();  // nothing loaded yet
    world.RunSeconds(0.1);
    EXPECT_FALSE(AdNetwork::Screen());

    ads->LoadAd();
    world.RunSeconds(0.6);
    ads->ShowAd();
    world.RunSeconds(0.1);
    const auto screen = AdNetwork::Screen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->content, ScreenContent::Interstitial);
    EXPECT_EQ(screen->adUnitId, kInterstitialUnit);
    EXPECT_TRUE(AdNetwork::IsAppPausedByAd()) << "start-up asks the network to pause the app under an ad";
    world.RunSeconds(1.5);
    EXPECT_FALSE(AdNetwork::Screen());

    engine::LogRecorder log;
    ads->ShowAd();  // shown once already: the network says it cannot show again
    world.RunSeconds(0.1);
    EXPECT_FALSE(AdNetwork::Screen());
    EXPECT_TRUE(ads->interstitialAd()) << "a shown ad stays held until the next load";
    EXPECT_THAT(Lines(log), IsEmpty());
}

// --- rewarded ---

TEST_F(AdsControllerTest, RewardedLoadLogsEachOutcome) {
    struct Case {
        const char* what;
        LoadOutcome outcome;
        std::string unitId;
        std::string expected;  // empty: the loaded line, built from the held ad
    };
    const Case cases[] = {
        {"filled", LoadOutcome::Fill, kRewardedUnit, ""},
        {"no fill", LoadOutcome::NoFill, kRewardedUnit,
         "error: Rewarded ad failed to load an ad with error : No fill. (code 3)"},
        {"network error", LoadOutcome::NetworkError, kRewardedUnit,
         "error: Rewarded ad failed to load an ad with error : Network error. (code 2)"},
        {"neither ad nor error", LoadOutcome::Empty, kRewardedUnit,
         "error: Unexpected error: Rewarded load event fired with null ad and null error."},
        {"malformed unit id", LoadOutcome::Fill, "not a unit id",
         "error: Rewarded ad failed to load an ad with error : Invalid request: the ad unit id is empty or "
         "malformed. (code 1)"},
    };
    for (const auto& c : cases) {
        auto settings = TestSettings();
        settings.ads.rewardedUnitId = c.unitId;
        // Installed before the world and controller are built, so that the row's unit id is in
        // place whenever the controller reads it.
        platform::Settings::Install(settings);
        NetworkConfig config;
        // In the malformed row this says Fill, yet the expected line is an invalid request: the
        // unit id is rejected whatever the script holds.
        config.scriptedLoads = {c.outcome};
        AdWorld world(config);
        auto* ads = world.Spawn();
        world.RunSeconds(0.1);

        engine::LogRecorder log;
        ads->LoadRewardAd();
        // No frame has run since the call, so this line is written by LoadRewardAd itself and the
        // outcome line comes later with the answer.
        EXPECT_THAT(Lines(log), ElementsAre("info: Loading rewarded ad.")) << c.what;
        world.RunSeconds(0.6);
        if (c.expected.empty()) {
            ASSERT_TRUE(ads->rewardedAd()) << c.what;
            EXPECT_EQ(ads->rewardedAd()->AdUnitId(), kRewardedUnit);
            const std::string loaded =
                "info: Rewarded ad loaded with response : " + ads->rewardedAd()->GetResponseInfo()->ToString();
            EXPECT_THAT(Lines(log), ElementsAre("info: Loading rewarded ad.", loaded)) << c.what;
        } else {
            EXPECT_FALSE(ads->rewardedAd()) << c.what;
            EXPECT_THAT(Lines(log), ElementsAre("info: Loading rewarded ad.", c.expected)) << c.what;
        }
    }
}

TEST_F(AdsControllerTest, ShowRewardAdOpensCustomModeOnTheRewardOrWhenNoAdCanShow) {
    struct Case {
        const char* what;
        std::vector<LoadOutcome> loads;  // empty: no load at all
        bool showOnceBefore;
        ViewerAction viewer;
        // Openings counted straight after ShowRewardAd, before any frame. A 1 here means the
        // fallback ran within the call because no ad could show; a 0 means an ad was handed to the
        // network and the reward decides.
        int openedAtOnce;
        int openedInTheEnd;
    };
    // The fallback depends on whether the ad can show when asked, not on how the show ends. An ad
    // closed early or one that fails to reach the screen therefore opens nothing, while a missing
    // or used ad opens custom mode at once. In the watched row the count goes from 0 to 1 as the
    // reward arrives.
    const Case cases[] = {
        {"nothing loaded", {}, false, ViewerAction::WatchToEnd, 1, 1},
        {"load found no fill", {LoadOutcome::NoFill}, false, ViewerAction::WatchToEnd, 1, 1},
        {"watched to the end", {LoadOutcome::Fill}, false, ViewerAction::WatchToEnd, 0, 1},
        {"closed before the reward", {LoadOutcome::Fill}, false, ViewerAction::CloseBeforeReward, 0, 0},
        {"could not be put on screen", {LoadOutcome::Fill}, false, ViewerAction::FailToShow, 0, 0},
        {"already shown once", {LoadOutcome::Fill}, true, ViewerAction::WatchToEnd, 1, 1},
    };
    for (const auto& c : cases) {
        NetworkConfig config;
        config.scriptedLoads = c.loads;
        config.adDurationSeconds = 2;
        // Shorter than the two-second ad, so a viewer who closes early leaves before the reward.
        // The three-second runs below outlast both.
        config.viewerCloseAfterSeconds = 0.5f;
        config.viewer = c.viewer;
        AdWorld world(config);
        auto* ads = world.Spawn();
        auto* placement = world.AddPlacement();
        if (!c.loads.empty()) {
            ads->LoadRewardAd();
            world.RunSeconds(0.6);
        }
        if (c.showOnceBefore) {
            ads->ShowRewardAd();
            world.RunSeconds(3);
            // The first show has already earned its reward and raised the count. Clearing it
            // leaves only what the second show does, which is 1 at once and still 1 at the end.
            placement->opened = 0;
        }

        ads->ShowRewardAd();
        EXPECT_EQ(placement->opened, c.openedAtOnce) << c.what;
        world.RunSeconds(3);
        EXPECT_EQ(placement->opened, c.openedInTheEnd) << c.what;
        EXPECT_FALSE(AdNetwork::Screen()) << c.what;
    }
}

TEST_F(AdsControllerTest, ASecondShowRewardAdWhileTheAdIsOnScreenIsIgnored) {
    NetworkConfig config;
    config.adDurationSeconds = 2;
    AdWorld world(config);
    auto* ads = world.Spawn();
    auto* placement = world.AddPlacement();
    ads->LoadRewardAd();
    world.RunSeconds(0.6);
    ads->ShowRewardAd();
    world.RunSeconds(0.1);
    ASSERT_TRUE(AdNetwork::Screen());
    // The ad is used up for showing again at this moment too, so the controller has to tell an ad
    // on screen from one that is finished. Treating both alike would open custom mode here and
    // again on the reward, giving 2.
    ads->ShowRewardAd();
    EXPECT_EQ(placement->opened, 0) << "the press while the ad shows";
    world.RunSeconds(3);
    EXPECT_EQ(placement->opened, 1) << "custom mode opens once, on the reward";

    ads->ShowRewardAd();  // off screen again: a used ad falls back to opening at once
    EXPECT_EQ(placement->opened, 2);
}

TEST_F(AdsControllerTest, ShowRewardAdWithoutAPlacementRunsNothing) {
    NetworkConfig config;
    config.adDurationSeconds = 1;
    AdWorld world(config);
    auto* ads = world.Spawn();
    engine::LogRecorder log;

    ads->ShowRewardAd();  // no ad, no placement

    // A placement that is gone by the time the reward comes.
    auto* placement = world.AddPlacement();
    ads->LoadRewardAd();
    world.RunSeconds(0.6);
    ads->ShowRewardAd();
    world.RunSeconds(0.2);
    EXPECT_EQ(placement->opened, 0);
    // Comes 0.2 seconds into a one-second ad, so the reward is still ahead and arrives in the run
    // below with no placement to receive it. The local pointer must not be used from here on.
    engine::DestroyImmediate(placement->gameObject());
    world.RunSeconds(1.5);
    EXPECT_FALSE(AdNetwork::Screen());
    // Only errors are compared, because the rewarded load writes info lines of its own.
    EXPECT_THAT(log.Errors(), IsEmpty());
}

TEST_F(AdsControllerTest, ShowRewardAdIsCallableFromContent) {
    AdWorld world;
    world.Spawn();
    auto* placement = world.AddPlacement();
    std::string error;
    ASSERT_TRUE(
        engine::InvokeOperation(AdsController::instance->gameObject(), "AdsController", "ShowRewardAd", {}, &error))
        << error;
    EXPECT_EQ(placement->opened, 1);
}

// --- events, response info, inspector ---

TEST_F(AdsControllerTest, OnlyThePaidEventOfAShowIsLogged) {
    NetworkConfig config;
    config.adDurationSeconds = 1;
    // Makes the show produce a click as well, so that the exact list below proves that only the
    // payment leaves a line.
    config.viewerClicks = true;
    config.paid = {2500, "EUR", AdValuePrecision::Precise};
    AdWorld world(config);
    auto* ads = world.Spawn();
    auto* placement = world.AddPlacement();
    ads->LoadAd();
    ads->LoadRewardAd();
    world.RunSeconds(0.6);

    engine::LogRecorder log;
    ads->ShowAd();
    // Longer than the one-second ad, so the interstitial is over before the rewarded ad is shown
    // and the two paid lines have a fixed order.
    world.RunSeconds(1.5);
    ads->ShowRewardAd();
    world.RunSeconds(1.5);
    EXPECT_THAT(Lines(log), ElementsAre("info: Interstitial ad paid 2500 EUR.", "info: Rewarded ad paid 2500 EUR."));
    EXPECT_EQ(placement->opened, 1);
}

TEST_F(AdsControllerTest, ResponseInfoIsLoggedOnlyForAHeldAd) {
    AdWorld world;
    auto* ads = world.Spawn();
    engine::LogRecorder log;
    ads->LogResponseInfo();
    ads->LogRewardResponseInfo();
    EXPECT_THAT(Lines(log), IsEmpty());

    ads->LoadAd();
    ads->LoadRewardAd();
    world.RunSeconds(0.6);
    // Drops the lines written by the rewarded load, leaving just those of the two calls below.
    log.Clear();
    ads->LogResponseInfo();
    ads->LogRewardResponseInfo();
    EXPECT_THAT(Lines(log), ElementsAre("info: " + ads->interstitialAd()->GetResponseInfo()->ToString(),
                                        "info: " + ads->rewardedAd()->GetResponseInfo()->ToString()));

    // Each destroy also lets go of the ad, so the later log calls find nothing held and behave as
    // they did before the first load.
    ads->DestroyAd();
    ads->DestroyRewardAd();
    EXPECT_FALSE(ads->interstitialAd());
    EXPECT_FALSE(ads->rewardedAd());
    log.Clear();
    ads->LogResponseInfo();
    ads->LogRewardResponseInfo();
    EXPECT_THAT(Lines(log), IsEmpty());
}

TEST_F(AdsControllerTest, AdInspectorLogsWhyItCouldNotOpen) {
    struct Case {
        const char* what;
        bool started;
        std::string deviceId;
        bool simulator;
        std::string failure;  // empty: it opens and closes without a line
    };
    // The simulator opens the inspector even with an empty device id, and a real device needs its
    // id listed at start-up. Both failures are logged at info level, not as errors. The last row
    // fails for the missing start, although its device id is the one from the settings.
    const Case cases[] = {
        {"simulator", true, "", true, ""},
        {"listed test device", true, kTestDevice, false, ""},
        {"not a test device", true, "someone-else", false,
         "info: Ad Inspector failed to open with error: The ad inspector opens on test devices only. (code 8)"},
        {"network not started", false, kTestDevice, false,
         "info: Ad Inspector failed to open with error: The ad network has not been initialized. (code 7)"},
    };
    for (const auto& c : cases) {
        NetworkConfig config;
        config.deviceId = c.deviceId;
        config.simulator = c.simulator;
        AdWorld world(config);
        if (!c.started) AdsController::_isInitialized = true;  // start-up skipped: nothing starts the network
        auto* ads = world.Spawn();
        world.RunSeconds(0.1);

        engine::LogRecorder log;
        ads->OpenAdInspector();
        world.RunSeconds(0.5);
        if (c.failure.empty()) {
            EXPECT_THAT(Lines(log), ElementsAre("info: Opening ad Inspector.")) << c.what;
        } else {
            EXPECT_THAT(Lines(log), ElementsAre("info: Opening ad Inspector.", c.failure)) << c.what;
        }
        EXPECT_FALSE(AdNetwork::Screen()) << c.what;
    }
}

TEST_F(AdsControllerTest, AnAnswerAfterTheServiceIsGoneIsDropped) {
    AdWorld world;
    auto* ads = world.Spawn();
    world.RunSeconds(0.1);
    ads->LoadAd();
    ads->LoadRewardAd();
    // Placed after the loads so that the line LoadRewardAd writes at once is not recorded.
    // Anything recorded afterwards would come from an answer reaching the destroyed controller.
    engine::LogRecorder log;
    engine::DestroyImmediate(ads->gameObject());
    world.RunSeconds(0.6);
    EXPECT_FALSE(AdsController::instance);
    // Shows that the frames after the controller's end still cleared both requests, so the empty
    // log is not merely due to answers that are yet to come.
    EXPECT_EQ(AdNetwork::PendingLoads(), 0);
    EXPECT_THAT(Lines(log), IsEmpty());
}

}  // namespace
