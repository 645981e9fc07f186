/*
 * Exercises the ad placements of the menu against a scripted ad network whose connection, load
 * results and viewer behaviour each test chooses. A test builds a world, hangs the components on
 * objects in it, runs a first frame and then calls the public methods the menu would call. Loads,
 * checks and viewings finish over later frames, so results are awaited by polling a condition or
 * by letting a fixed time pass. The components are then judged by object activity, held ads, event
 * counts and recorded log lines.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/ads/AdInterStart.h"
#include "game/ads/AdsController.h"
#include "game/ads/RewardedAD.h"
#include "game/ads/internetCheker.h"
#include "tests/game/menus/menu_world.h"

namespace {

using namespace menu_test;
using platform::ads::AdNetwork;
using platform::ads::LoadOutcome;
using platform::ads::NetworkConfig;
using platform::ads::ViewerAction;

class PlacementsTest : public ::testing::Test {
protected:
    // The instances are static and outlive a test. A pointer left from an earlier world would make
    // the next RewardedAD look like a second copy, which is removed.
    void SetUp() override {
        AdsController::instance = nullptr;
        AdsController::_isInitialized = true;  // no start-up lines in the logs under test
        RewardedAD::instance = nullptr;
    }
    // The flag is static too, so it is put back for whatever runs next in the same process.
    void TearDown() override { AdsController::_isInitialized = false; }
};

// --- the connectivity check ---

TEST_F(PlacementsTest, CheckShowsTheNoticeWhileDownAndShowsTheInterstitialOnceUp) {
    MenuWorld world;
    auto* ads = world.Object("Ads")->AddComponent<AdsController>();
    auto* notice = world.Object("NoConnection", false);
    auto* checker = world.Object("Checker")->AddComponent<internetCheker>();
    checker->internetScreen = notice;
    world.Frames(1);
    ads->LoadAd();
    // The ad must be held before the connection drops. Otherwise the missing ad further down would
    // only prove that nothing had been loaded.
    ASSERT_TRUE(world.FramesUntil([&] { return ads->interstitialAd() != nullptr; }));

    world.NetworkUp(false);
    checker->Play();
    ASSERT_TRUE(world.FramesUntil([&] { return notice->activeSelf(); }));
    // A few extra frames give a wrongly opened ad the chance to appear before its absence is
    // checked.
    world.Frames(5);
    EXPECT_FALSE(AdNetwork::Screen()) << "no ad without a connection";
    checker->Play();  // a second failure leaves the notice as it is
    // The notice is already active here, so polling for it would succeed at once. A fixed wait
    // lets the second check finish first.
    world.Seconds(0.5);
    EXPECT_TRUE(notice->activeSelf());

    world.NetworkUp(true);
    checker->Play();
    ASSERT_TRUE(world.FramesUntil([&] { return !notice->activeSelf(); }));
    EXPECT_TRUE(AdNetwork::Screen()) << "the interstitial is on screen";
}

TEST_F(PlacementsTest, ARequestThatNeverAnswersEndsAtTheTimeOutAsNoConnection) {
    MenuWorld world;
    auto settings = MenuSettings(world.server.Url("/hang"));
    // The limit is far below the five seconds allowed for the notice, so the time-out has ample
    // room to fire. The settings are installed before the check starts.
    settings.links.connectivityTimeoutSeconds = 0.3;
    platform::Settings::Install(settings);
    auto* notice = world.Object("NoConnection", false);
    auto* checker = world.Object("Checker")->AddComponent<internetCheker>();
    checker->internetScreen = notice;
    world.Frames(1);
    checker->Play();
    EXPECT_TRUE(world.FramesUntil([&] { return notice->activeSelf(); }, std::chrono::seconds(5)));
}

TEST_F(PlacementsTest, CustomMenuAdIsRequestedOneSecondAfterASuccessfulCheck) {
    MenuWorld world;
    auto* ads = world.Object("Ads")->AddComponent<AdsController>();
    // The notice starts visible, so its disappearance marks the moment the check succeeded and the
    // one-second wait can be measured from there.
    auto* notice = world.Object("NoConnection", true);
    auto* placement = world.Object("RewardedAD")->AddComponent<RewardedAD>();
    placement->internetScreen = notice;
    world.Frames(1);

    engine::LogRecorder log;
    placement->loadCustomMenuAd();
    ASSERT_TRUE(world.FramesUntil([&] { return !notice->activeSelf(); }));
    // The two waits bracket the delay: 0.9 s is still too early, and 0.9 + 0.2 = 1.1 s is just
    // past it.
    world.Seconds(0.9);
    EXPECT_FALSE(log.Contains("Loading rewarded ad.")) << "requested before the 1 s wait";
    world.Seconds(0.2);
    EXPECT_TRUE(log.Contains("Loading rewarded ad."));
    ASSERT_TRUE(world.FramesUntil([&] { return ads->rewardedAd() != nullptr; }));

    // Down: the notice comes back and the service keeps the ad it has.
    const auto held = ads->rewardedAd();
    world.NetworkUp(false);
    placement->loadCustomMenuAd();
    ASSERT_TRUE(world.FramesUntil([&] { return notice->activeSelf(); }));
    // Longer than the one-second delay, so a request wrongly made after the failed check would
    // have started by now.
    world.Seconds(1.5);
    EXPECT_EQ(ads->rewardedAd(), held);
}

// --- the rewarded placement ---

TEST_F(PlacementsTest, IsTheSinglePlacementTheAdServiceOpensCustomModeThrough) {
    MenuWorld world;
    auto* ads = world.Object("Ads")->AddComponent<AdsController>();
    auto* first = world.Object("RewardedAD")->AddComponent<RewardedAD>();
    int opened = 0;
    first->CustomMode.AddListener([&] { ++opened; });
    auto* second = world.Object("Copy");
    second->AddComponent<RewardedAD>();
    // The reference turns false once its object is destroyed, which the raw pointer cannot show.
    engine::Ref<engine::GameObject> copy(second);
    world.Frames(1);
    EXPECT_FALSE(copy);
    EXPECT_EQ(RewardedAD::instance.Get(), first);
    // The cast gives the address of the interface part, which need not equal the address of the
    // whole object.
    EXPECT_EQ(IRewardedPlacement::instance.Get(), static_cast<IRewardedPlacement*>(first));

    ads->ShowRewardAd();  // nothing loaded: custom mode opens at once
    EXPECT_EQ(opened, 1);
}

// A rewarded placement wired to a collect button, a status object and a reward counter. The fields
// are assigned before the first frame runs.
struct GemWorld {
    explicit GemWorld(NetworkConfig config = {}) : world(std::move(config)) {
        collect = world.Object("Collect")->AddComponent<engine::Button>();
        status = world.Object("Loading", true);
        placement = world.Object("RewardedAD")->AddComponent<RewardedAD>();
        placement->collectBtn = collect;
        placement->AdLoadedStatus = status;
        // The listener captures this object's address, so a GemWorld must stay where it was built
        // and not be copied or moved.
        placement->RewardGems.AddListener([this] { ++rewards; });
        world.Frames(1);
    }
    // A non-null ad is not enough: after a viewing the placement can still hold the spent one,
    // which CanShowAd rules out.
    bool WaitForAd() {
        return world.FramesUntil([&] { return placement->rewardedAd() && placement->rewardedAd()->CanShowAd(); });
    }

    // The raw pointers below refer to objects living in this world and are valid only as long as
    // it is.
    MenuWorld world;
    engine::Button* collect;
    engine::GameObject* status;
    RewardedAD* placement;
    int rewards = 0;
};

TEST_F(PlacementsTest, GemCycleGreysTheButtonRewardsOnceAndReloadsAfterTheAd) {
    GemWorld gems;
    engine::LogRecorder log;
    gems.placement->LoadGemRewardAd();
    ASSERT_TRUE(gems.WaitForAd());
    EXPECT_TRUE(gems.collect->interactable);
    EXPECT_FALSE(gems.status->activeSelf());

    gems.placement->ShowGemRewardAd();
    gems.placement->ShowGemRewardAd();  // pressed twice quickly: the held ad is already shown
    EXPECT_FALSE(gems.collect->interactable);
    EXPECT_TRUE(gems.status->activeSelf());
    // Exactly one line: the first press opened the ad without an error and only the second was
    // refused.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Rewarded ad is not ready yet."});

    gems.world.Seconds(0.7);
    EXPECT_EQ(gems.rewards, 1);
    // One request came from the explicit load above, the other from the placement itself once the
    // ad closed.
    EXPECT_EQ(log.Count("Loading rewarded ad."), 2) << "a new gem ad after the viewing";
    ASSERT_TRUE(gems.WaitForAd());
    EXPECT_TRUE(gems.collect->interactable);
    // Checked again after the reload, because a fresh ad arriving must not grant a second reward.
    EXPECT_EQ(gems.rewards, 1);
}

TEST_F(PlacementsTest, GemAdClosedEarlyOrFailingToOpenGrantsNothingButIsReplaced) {
    for (const ViewerAction viewer : {ViewerAction::CloseBeforeReward, ViewerAction::FailToShow}) {
        SCOPED_TRACE(std::string(platform::ads::ToString(viewer)));
        NetworkConfig config;
        config.viewer = viewer;
        config.viewerCloseAfterSeconds = 0.1f;
        GemWorld gems(config);
        gems.placement->LoadGemRewardAd();
        ASSERT_TRUE(gems.WaitForAd());
        // Remembered so that the wait below can tell a replacement from the ad that was just used.
        const auto shown = gems.placement->rewardedAd();
        gems.placement->ShowGemRewardAd();
        ASSERT_TRUE(gems.world.FramesUntil([&] {
            return gems.placement->rewardedAd() != shown && gems.collect->interactable;
        })) << "the collect button must come back";
        EXPECT_EQ(gems.rewards, 0);
    }
}

TEST_F(PlacementsTest, GemLoadFailuresLeaveTheButtonDeadWithTheirErrorLines) {
    struct Case {
        LoadOutcome outcome;
        std::string error;
    };
    for (const Case& c :
         {Case{LoadOutcome::NoFill, "Rewarded ad failed to load an ad with error : "},
          Case{LoadOutcome::Empty, "Unexpected error: Rewarded load event fired with null ad and null error."}}) {
        NetworkConfig config;
        config.scriptedLoads = {c.outcome};
        GemWorld gems(config);
        // Disabled by hand so that a failed load which enabled the button would be noticed.
        gems.collect->interactable = false;
        engine::LogRecorder log;
        gems.placement->LoadGemRewardAd();
        // A fixed wait, not a poll for the first error, also leaves time for an unwanted second
        // line to show up.
        gems.world.Seconds(0.3);
        ASSERT_EQ(log.Errors().size(), 1u);
        // Only the beginning is compared, since the no-fill text stops where the network's own
        // error follows.
        EXPECT_THAT(log.Errors()[0], ::testing::StartsWith(c.error));
        EXPECT_FALSE(gems.collect->interactable);
        EXPECT_TRUE(gems.status->activeSelf());
    }
}

// --- the start-up interstitial ---

TEST_F(PlacementsTest, StartUpInterstitialLoadsAtStartAndLogsEachStep) {
    MenuWorld world;
    engine::LogRecorder log;
    auto* start = world.Object("AdInterStart")->AddComponent<AdInterStart>();
    // The component has not had its first frame yet, so this call is refused and its line comes
    // before the loading line.
    start->ShowAd();  // before anything loaded
    world.Frames(1);
    ASSERT_TRUE(world.FramesUntil([&] { return start->interstitialAd() != nullptr; }));
    start->ShowAd();
    EXPECT_TRUE(world.FramesUntil([] { return AdNetwork::Screen().has_value(); })) << "opens on a later frame";
    start->DestroyAd();
    start->DestroyAd();  // nothing held: silent
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) lines.push_back(line.text);
    // Four lines for five steps and more: neither the successful show nor the second destroy adds
    // one.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Interstitial ad is not ready yet.");
    EXPECT_EQ(lines[1], "Loading interstitial ad.");
    EXPECT_THAT(lines[2], ::testing::StartsWith("Interstitial ad loaded with response : "));
    EXPECT_EQ(lines[3], "Destroying interstitial ad.");
}

}  // namespace
