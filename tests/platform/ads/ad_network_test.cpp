/*
 * Exercises a simulated ad network whose clock moves only when a test calls Tick, so latencies,
 * countdowns and event order can be checked frame by frame. The usual path is to reset the network
 * with a config, start a load, tick until it answers, hook a recorder to the ad, show it, tick on
 * and compare the recorded words with the expected list. The network is static state shared by the
 * whole process, so a test has to start from a reset, and the fixture resets it again afterwards.
 * Handlers must be hooked before the frames that raise their events.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/ads.h"

namespace platform::ads {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Thirty of these frames make half a second. The latency tests lean on that: 29 frames must still
// be too few and the 30th must be enough.
constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kUnit = "house/rewarded-1";

// What a load answered, once it has.
template <typename Ad>
struct LoadResult {
    // Needed beside the other two fields because a load may answer with neither an ad nor an
    // error. Without it, such an answer would look the same as no answer yet.
    bool answered = false;
    std::shared_ptr<Ad> ad;
    std::optional<AdError> error;
};

// Returns at once with a result that is still unanswered; the caller has to tick the network
// before reading it. The callback holds its own shared reference, so an answer that arrives after
// the caller has let go of the result still writes to live memory.
template <typename Ad>
std::shared_ptr<LoadResult<Ad>> StartLoad(const std::string& unitId = kUnit) {
    auto result = std::make_shared<LoadResult<Ad>>();
    Ad::Load(unitId, AdRequest{}, [result](std::shared_ptr<Ad> ad, std::optional<AdError> error) {
        result->answered = true;
        result->ad = std::move(ad);
        result->error = std::move(error);
    });
    return result;
}

// Records everything an ad raises, and its reward, as words in the order they came.
class EventRecorder {
public:
    // The handlers keep a bare pointer to this recorder, so it must stay alive and in place for as
    // long as ticks can raise events on the ad. Watching the same ad twice adds a second set of
    // handlers.
    void Watch(FullScreenAd& ad) {
        ad.OnOpened += [this] { events.push_back("opened"); };
        ad.OnImpressionRecorded += [this] { events.push_back("impression"); };
        ad.OnPaid += [this](const AdValue& value) {
            events.push_back("paid");
            paid.push_back(value);
        };
        ad.OnClicked += [this] { events.push_back("clicked"); };
        ad.OnClosed += [this] { events.push_back("closed"); };
        ad.OnFailedToOpen += [this](const AdError& error) {
            events.push_back("failed");
            failures.push_back(error.code);
        };
    }
    // The reward arrives through the callback given to Show and not through an event of the ad.
    // Writing it into the same list lets a test check that it falls between the paid and closed
    // events.
    RewardCallback OnReward() {
        return [this](const Reward& reward) {
            events.push_back("reward");
            rewards.push_back(reward);
        };
    }

    // The order of arrival across all kinds of event. The vectors below keep the payloads that a
    // word alone would lose.
    std::vector<std::string> events;
    std::vector<AdValue> paid;
    std::vector<Reward> rewards;
    std::vector<AdErrorCode> failures;
};

class AdNetworkTest : public ::testing::Test {
protected:
    // Keeps one test's config, pending loads and shown ads out of the next. Many callbacks refer
    // to locals of the test body, which are gone by now, so what is still pending must be dropped
    // here and not answered later.
    void TearDown() override { AdNetwork::Reset(); }

    // Most tests want handlers on this thread, as the game asks for them.
    static void Start(NetworkConfig config = {}) {
        // The reset has to come first, because it also turns main-thread events off again. In the
        // other order the handlers would not run on the test's thread.
        AdNetwork::Reset(std::move(config));
        AdNetwork::SetRaiseEventsOnMainThread(true);
    }

    // Makes separate ticks instead of one long one. The difference matters: a load started from a
    // callback is answered by a later Tick at the earliest, however much time a single Tick
    // covers.
    static void Frames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i) AdNetwork::Tick(dt);
    }

    // Ticks until the load answers, for at most 1000 frames or about 16.7 seconds, so a lost
    // answer fails the test instead of hanging it. The ASSERT macros cannot be used in a function
    // that returns a value, so this may return null and callers check the pointer themselves. The
    // ticks move the whole network, including an ad already on screen.
    template <typename Ad>
    static std::shared_ptr<Ad> Loaded(const std::string& unitId = kUnit) {
        auto result = StartLoad<Ad>(unitId);
        for (int i = 0; i < 1000 && !result->answered; ++i) AdNetwork::Tick(kFrame);
        EXPECT_TRUE(result->answered);
        EXPECT_TRUE(result->ad) << "the load was not filled";
        return result->ad;
    }

    // Only the rewarded kind takes a reward callback. Whatever is not a RewardedAd is cast to
    // InterstitialAd unchecked, so a third kind of ad would need its own branch here.
    static void Show(FullScreenAd& ad, EventRecorder& recorder) {
        if (auto* rewarded = dynamic_cast<RewardedAd*>(&ad))
            rewarded->Show(recorder.OnReward());
        else
            static_cast<InterstitialAd&>(ad).Show();
    }
};

// --- start-up ---

TEST_F(AdNetworkTest, StartUpReportsEveryAdapterAfterItsLatency) {
    NetworkConfig config;
    // Half a second is 30 frames, hence the 29 frames that must leave start-up unfinished and the
    // single one that must finish it.
    config.initializeLatencySeconds = 0.5f;
    config.adapters = {{"HouseAdapter", AdapterState::Ready, "ready"},
                       {"PartnerAdapter", AdapterState::NotReady, "timed out"}};
    Start(config);

    int completions = 0;
    std::optional<InitializationStatus> reported;
    AdNetwork::Initialize([&](std::optional<InitializationStatus> status) {
        ++completions;
        reported = std::move(status);
    });
    EXPECT_EQ(completions, 0) << "start-up must not complete inside Initialize";
    Frames(29);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(AdNetwork::IsInitialized());
    Frames(1);
    ASSERT_EQ(completions, 1);
    EXPECT_TRUE(AdNetwork::IsInitialized());
    // Stops the test here if there is no status, since the loop below dereferences it.
    ASSERT_TRUE(reported);

    // Formatting the state through fmt also checks the names the formatter gives to the states.
    // The expected order is both the configured and the alphabetical one, so this check does not
    // tell the two apart.
    std::vector<std::string> lines;
    for (const auto& [name, adapter] : reported->AdapterStatusMap())
        lines.push_back(fmt::format("Adapter {0} is {1}", name, adapter.initializationState));
    EXPECT_THAT(lines, ElementsAre("Adapter HouseAdapter is Ready", "Adapter PartnerAdapter is NotReady"));
    EXPECT_EQ(reported->AdapterStatusMap().at("PartnerAdapter").description, "timed out");

    Frames(60);
    EXPECT_EQ(completions, 1) << "a completion runs once";
}

TEST_F(AdNetworkTest, StartUpCanCompleteWithoutStatus) {
    NetworkConfig config;
    config.reportInitializationStatus = false;
    Start(config);
    int completions = 0;
    // Starts as true so that a false afterwards can only have been written by the callback.
    bool hadStatus = true;
    AdNetwork::Initialize([&](std::optional<InitializationStatus> status) {
        ++completions;
        hadStatus = status.has_value();
    });
    Frames(1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(hadStatus);
    EXPECT_TRUE(AdNetwork::IsInitialized());
}

// The first start-up takes its full 2 seconds, or 120 frames. The second gets a single frame, so
// it passes only if an already started network skips the latency, yet still runs the new
// completion.
TEST_F(AdNetworkTest, StartingAgainCompletesAgainWithoutTheLatency) {
    NetworkConfig config;
    config.initializeLatencySeconds = 2.0f;
    Start(config);
    int completions = 0;
    AdNetwork::Initialize([&](auto) { ++completions; });
    Frames(120);
    ASSERT_EQ(completions, 1);
    AdNetwork::Initialize([&](auto) { ++completions; });
    Frames(1);
    EXPECT_EQ(completions, 2);
}

// --- loads ---

TEST_F(AdNetworkTest, LoadAnswersWithAnAdAnErrorOrNeither) {
    // Each row runs for both kinds of ad. The expected ad and error are separate columns because
    // the empty answer brings neither. Rows with a script keep a fill of 1.0, so their failure can
    // only come from the script.
    struct Case {
        const char* what;
        double fill;
        std::vector<LoadOutcome> script;
        std::string unitId;
        bool allAdaptersDown;
        bool expectAd;
        std::optional<AdErrorCode> expectError;
    };
    const Case cases[] = {
        {"full fill", 1.0, {}, kUnit, false, true, std::nullopt},
        {"no fill", 0.0, {}, kUnit, false, false, AdErrorCode::NoFill},
        {"network error", 1.0, {LoadOutcome::NetworkError}, kUnit, false, false, AdErrorCode::NetworkError},
        {"empty answer", 1.0, {LoadOutcome::Empty}, kUnit, false, false, std::nullopt},
        {"empty unit id", 1.0, {}, "", false, false, AdErrorCode::InvalidRequest},
        {"unit id with spaces", 1.0, {}, "house/a b", false, false, AdErrorCode::InvalidRequest},
        {"unit id with quotes", 1.0, {}, "house/\"x\"", false, false, AdErrorCode::InvalidRequest},
        {"no adapter ready", 1.0, {}, kUnit, true, false, AdErrorCode::NoFill},
    };
    for (const auto& c : cases) {
        for (const AdKind kind : {AdKind::Interstitial, AdKind::Rewarded}) {
            NetworkConfig config;
            config.fill = c.fill;
            config.scriptedLoads = c.script;
            // Relies on the default config having one adapter: taking the first one down must
            // leave none ready. The fill stays at 1.0, so the expected NoFill comes from the
            // adapters and not from chance.
            if (c.allAdaptersDown) config.adapters[0].state = AdapterState::NotReady;
            Start(config);

            // The two kinds of ad give results of different types, so both branches copy into
            // these plain locals and share the checks below.
            bool answered = false, gotAd = false;
            std::optional<AdError> error;
            if (kind == AdKind::Interstitial) {
                auto r = StartLoad<InterstitialAd>(c.unitId);
                Frames(60);
                answered = r->answered, gotAd = r->ad != nullptr, error = r->error;
            } else {
                auto r = StartLoad<RewardedAd>(c.unitId);
                Frames(60);
                answered = r->answered, gotAd = r->ad != nullptr, error = r->error;
            }
            SCOPED_TRACE(fmt::format("{} ({})", c.what, kind));
            EXPECT_TRUE(answered);
            EXPECT_EQ(gotAd, c.expectAd);
            // A missing or unexpected error is reported here. The condition that follows merely
            // avoids reading an empty optional.
            EXPECT_EQ(error.has_value(), c.expectError.has_value());
            if (error && c.expectError) {
                EXPECT_EQ(error->code, *c.expectError);
                EXPECT_FALSE(error->GetMessage().empty());
            }
            // Requests refused for a bad unit id must leave the queue as well, not just those that
            // went through.
            EXPECT_EQ(AdNetwork::PendingLoads(), 0);
        }
    }
}

TEST_F(AdNetworkTest, LoadAnswersOnceItsLatencyHasPassedInTicks) {
    NetworkConfig config;
    config.loadLatencySeconds = 0.5f;
    Start(config);
    auto result = StartLoad<InterstitialAd>();
    EXPECT_FALSE(result->answered);
    Frames(29);
    EXPECT_FALSE(result->answered) << "29 frames are short of half a second";
    Frames(1);
    EXPECT_TRUE(result->answered);

    // Start takes its config by value, so this copy is still intact and can be changed and used
    // again. The second Start replaces the network, which makes the zero latency count from a
    // clean state.
    config.loadLatencySeconds = 0.0f;
    Start(config);
    auto immediate = StartLoad<InterstitialAd>();
    EXPECT_FALSE(immediate->answered) << "even without latency the answer waits for a Tick";
    Frames(1);
    EXPECT_TRUE(immediate->answered);
}

// The inner load has no latency and is started in the middle of a Tick, yet must not be answered
// by that same Tick. Otherwise a callback that asks again after each answer could keep one Tick
// running without end.
TEST_F(AdNetworkTest, LoadAskedFromALoadCallbackWaitsForTheNextTick) {
    NetworkConfig config;
    config.loadLatencySeconds = 0.0f;
    Start(config);
    std::shared_ptr<LoadResult<RewardedAd>> second;
    RewardedAd::Load(kUnit, AdRequest{}, [&](auto, auto) { second = StartLoad<RewardedAd>(); });
    Frames(1);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->answered);
    Frames(1);
    EXPECT_TRUE(second->answered);
}

// Runs 400 loads at a 0.3 fill rate, where 120 fills are to be expected. The standard deviation is
// about 9, so the limits of 80 and 160 lie more than four deviations away. With a fixed seed the
// count does not vary between runs, but a change to how the random numbers are drawn can shift it.
TEST_F(AdNetworkTest, FillShareFollowsTheSeed) {
    const auto outcomes = [](std::uint64_t seed) {
        NetworkConfig config;
        config.fill = 0.3;
        config.seed = seed;
        config.loadLatencySeconds = 0.0f;
        Start(config);
        std::vector<std::shared_ptr<LoadResult<InterstitialAd>>> loads;
        for (int i = 0; i < 400; ++i) loads.push_back(StartLoad<InterstitialAd>());
        Frames(1);
        std::vector<bool> filled;
        // Kept in the order the loads were asked for, so two runs are compared load by load and
        // not merely by their number of fills.
        for (const auto& load : loads) filled.push_back(load->ad != nullptr);
        return filled;
    };
    const auto first = outcomes(42);
    EXPECT_EQ(first, outcomes(42)) << "the same seed must give the same run";
    EXPECT_NE(first, outcomes(43));
    const auto fills = std::count(first.begin(), first.end(), true);
    EXPECT_GT(fills, 80);
    EXPECT_LT(fills, 160);
}

TEST_F(AdNetworkTest, ScriptedLoadsComeBeforeTheFillRate) {
    NetworkConfig config;
    config.fill = 1.0;
    config.scriptedLoads = {LoadOutcome::Empty, LoadOutcome::NoFill};
    Start(config);
    // Declarators in one declaration are initialised from left to right, so a takes the Empty
    // entry, b the NoFill entry, and c finds the script used up and falls back to the fill rate of
    // 1.0.
    auto a = StartLoad<RewardedAd>(), b = StartLoad<RewardedAd>(), c = StartLoad<RewardedAd>();
    Frames(60);
    EXPECT_TRUE(!a->ad && !a->error);
    EXPECT_TRUE(!b->ad && b->error && b->error->code == AdErrorCode::NoFill);
    EXPECT_TRUE(c->ad && !c->error);
}

// --- shows ---

TEST_F(AdNetworkTest, ShowRaisesItsEventsInOrderForEachViewer) {
    // The expected list is compared whole, so an extra, missing or misplaced event fails the row.
    // A click comes after paid and before the reward, and a failed showing raises nothing but the
    // failure.
    struct Case {
        AdKind kind;
        ViewerAction viewer;
        bool clicks;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {AdKind::Rewarded, ViewerAction::WatchToEnd, false, {"opened", "impression", "paid", "reward", "closed"}},
        {AdKind::Interstitial, ViewerAction::WatchToEnd, false, {"opened", "impression", "paid", "closed"}},
        {AdKind::Rewarded, ViewerAction::CloseBeforeReward, false, {"opened", "impression", "paid", "closed"}},
        {AdKind::Interstitial, ViewerAction::CloseBeforeReward, false, {"opened", "impression", "paid", "closed"}},
        {AdKind::Rewarded, ViewerAction::FailToShow, false, {"failed"}},
        {AdKind::Interstitial, ViewerAction::FailToShow, false, {"failed"}},
        {AdKind::Rewarded,
         ViewerAction::WatchToEnd,
         true,
         {"opened", "impression", "paid", "clicked", "reward", "closed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}{}", c.kind, ToString(c.viewer), c.clicks ? " clicking" : ""));
        NetworkConfig config;
        config.viewer = c.viewer;
        config.viewerClicks = c.clicks;
        Start(config);
        std::shared_ptr<FullScreenAd> ad;
        if (c.kind == AdKind::Rewarded)
            ad = Loaded<RewardedAd>();
        else
            ad = Loaded<InterstitialAd>();
        ASSERT_TRUE(ad);

        EventRecorder recorder;
        recorder.Watch(*ad);
        Show(*ad, recorder);
        EXPECT_THAT(recorder.events, IsEmpty()) << "events come from Tick only";
        // Ten seconds are longer than the default ad lasts, so each row has run to its end before
        // the lists are compared.
        Frames(60 * 10);
        EXPECT_EQ(recorder.events, c.expected);
        EXPECT_FALSE(AdNetwork::Screen());
        if (c.viewer == ViewerAction::FailToShow) {
            EXPECT_THAT(recorder.failures, ElementsAre(AdErrorCode::PresentationFailed));
        }
    }
}

TEST_F(AdNetworkTest, ViewersActAtTheirTimes) {
    // Frames of 0.25 s; the ad opens on the first one and counts from the next.
    struct Case {
        ViewerAction viewer;
        float closeAfter;
        // One frame to open, then the seconds divided by 0.25: 5 s gives 20 frames and 2 s gives
        // 8. In the last row the close time of 9 s is cut to the 5 s duration, again 20. A quarter
        // of a second is exact in binary floating point, so the sums meet these limits without
        // rounding.
        int framesUntilClosed;
        bool rewarded;
    };
    const Case cases[] = {
        {ViewerAction::WatchToEnd, 1.0f, 1 + 20, true},          // 5 s countdown
        {ViewerAction::CloseBeforeReward, 2.0f, 1 + 8, false},   // closed at 2 s
        {ViewerAction::CloseBeforeReward, 9.0f, 1 + 20, false},  // never later than the end, still no reward
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} after {}", ToString(c.viewer), c.closeAfter));
        NetworkConfig config;
        config.viewer = c.viewer;
        config.viewerCloseAfterSeconds = c.closeAfter;
        config.adDurationSeconds = 5.0f;
        Start(config);
        auto ad = Loaded<RewardedAd>();
        ASSERT_TRUE(ad);
        EventRecorder recorder;
        recorder.Watch(*ad);
        ad->Show(recorder.OnReward());

        // Stops one frame short, where the ad must still be up with no reward earned. The next
        // frame must bring the close, and for a viewer who watches to the end the reward in that
        // same frame.
        Frames(c.framesUntilClosed - 1, 0.25f);
        EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "closed"), 0);
        ASSERT_TRUE(AdNetwork::Screen());
        EXPECT_FALSE(AdNetwork::Screen()->rewardEarned);
        Frames(1, 0.25f);
        EXPECT_EQ(recorder.events.back(), "closed");
        EXPECT_EQ(recorder.rewards.size(), c.rewarded ? 1u : 0u);
    }
}

TEST_F(AdNetworkTest, RewardCarriesTheConfiguredTypeAndAmount) {
    NetworkConfig config;
    config.reward = {"gems", 10.0};
    Start(config);
    auto ad = Loaded<RewardedAd>();
    ASSERT_TRUE(ad);
    // The reward can be read from the loaded ad before it is shown, so a game can announce it in
    // advance.
    EXPECT_EQ(ad->GetRewardItem().type, "gems");
    EventRecorder recorder;
    ad->Show(recorder.OnReward());
    Frames(60 * 6);
    ASSERT_EQ(recorder.rewards.size(), 1u);
    EXPECT_EQ(recorder.rewards[0].type, "gems");
    EXPECT_DOUBLE_EQ(recorder.rewards[0].amount, 10.0);
}

TEST_F(AdNetworkTest, FrontEndActsAsTheViewer) {
    NetworkConfig config;
    config.viewer = ViewerAction::Interactive;
    config.adDurationSeconds = 5.0f;
    Start(config);

    // Closed at 2 s: no reward.
    auto early = Loaded<RewardedAd>();
    ASSERT_TRUE(early);
    EventRecorder earlyRecorder;
    earlyRecorder.Watch(*early);
    early->Show(earlyRecorder.OnReward());
    // This frame opens the ad and does not count towards its time. The next four take 2 s off the
    // 5, which leaves the 3 s checked below.
    Frames(1, 0.5f);
    Frames(4, 0.5f);
    auto screen = AdNetwork::Screen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->content, ScreenContent::Rewarded);
    EXPECT_EQ(screen->adUnitId, kUnit);
    EXPECT_FLOAT_EQ(screen->durationSeconds, 5.0f);
    EXPECT_FLOAT_EQ(screen->secondsLeft, 3.0f);
    // Both calls return whether there was an ad to act on. Their events are looked for after the
    // next frame, and the close comes with 3 s still to run, so no reward may appear.
    EXPECT_TRUE(AdNetwork::ClickShownAd());
    EXPECT_TRUE(AdNetwork::CloseShownAd());
    Frames(1, 0.5f);
    EXPECT_THAT(earlyRecorder.events, ElementsAre("opened", "impression", "paid", "clicked", "closed"));
    EXPECT_FALSE(AdNetwork::Screen());
    EXPECT_FALSE(AdNetwork::CloseShownAd()) << "nothing left to close";

    // Watched to the end: the reward comes at the end, the ad stays up until closed.
    auto watched = Loaded<RewardedAd>();
    ASSERT_TRUE(watched);
    EventRecorder recorder;
    recorder.Watch(*watched);
    watched->Show(recorder.OnReward());
    // One frame opens the ad and ten of half a second use up the 5 s countdown exactly. That earns
    // the reward without closing the ad, so the two must stay separate steps for an interactive
    // viewer.
    Frames(1 + 10, 0.5f);
    screen = AdNetwork::Screen();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->countdownOver);
    EXPECT_TRUE(screen->rewardEarned);
    EXPECT_FLOAT_EQ(screen->secondsLeft, 0.0f);
    EXPECT_THAT(recorder.events, ElementsAre("opened", "impression", "paid", "reward"));
    Frames(20, 0.5f);
    EXPECT_TRUE(AdNetwork::Screen()) << "an interactive ad waits for its close button";
    AdNetwork::CloseShownAd();
    Frames(1);
    EXPECT_THAT(recorder.events, ElementsAre("opened", "impression", "paid", "reward", "closed"));
    EXPECT_EQ(recorder.rewards.size(), 1u);
}

// The amount is larger than 32 bits can hold: cut to 32 bits, 5000000123 would turn into
// 705032827. One frame is enough, because opened, impression and paid all come in the frame that
// opens the ad.
TEST_F(AdNetworkTest, PaidCarriesSixtyFourBitMicros) {
    NetworkConfig config;
    config.paid = {5'000'000'123, "EUR", AdValuePrecision::Precise};
    Start(config);
    auto ad = Loaded<InterstitialAd>();
    ASSERT_TRUE(ad);
    EventRecorder recorder;
    recorder.Watch(*ad);
    ad->Show();
    Frames(1);
    ASSERT_EQ(recorder.paid.size(), 1u);
    EXPECT_EQ(recorder.paid[0].valueMicros, 5'000'000'123);
    EXPECT_EQ(recorder.paid[0].precision, AdValuePrecision::Precise);
    EXPECT_EQ(fmt::format("Interstitial ad paid {0} {1}.", recorder.paid[0].valueMicros, recorder.paid[0].currencyCode),
              "Interstitial ad paid 5000000123 EUR.");
}

TEST_F(AdNetworkTest, AnAdShowsOnce) {
    Start();
    auto ad = Loaded<RewardedAd>();
    ASSERT_TRUE(ad);
    EXPECT_TRUE(ad->CanShowAd());
    EventRecorder recorder;
    recorder.Watch(*ad);
    ad->Show(recorder.OnReward());
    EXPECT_FALSE(ad->CanShowAd()) << "a second press right after the first finds no ready ad";
    Frames(60 * 6);
    EXPECT_FALSE(ad->CanShowAd());

    // Clears the words but not the rewards, so the count at the end covers both showings and still
    // has to be 1.
    recorder.events.clear();
    ad->Show(recorder.OnReward());
    Frames(60 * 6);
    EXPECT_THAT(recorder.events, ElementsAre("failed"));
    EXPECT_THAT(recorder.failures, ElementsAre(AdErrorCode::AdAlreadyUsed));
    EXPECT_EQ(recorder.rewards.size(), 1u) << "the first showing's reward, no second one";
}

TEST_F(AdNetworkTest, OnlyOneAdIsOnScreenAtATime) {
    Start();
    auto first = Loaded<InterstitialAd>();
    auto second = Loaded<RewardedAd>();
    ASSERT_TRUE(first && second);
    EventRecorder a, b;
    a.Watch(*first);
    b.Watch(*second);
    first->Show();
    // Puts the first ad on screen before the second is shown. The second must then fail without
    // disturbing the first, which still runs to its normal close.
    Frames(1);
    second->Show(b.OnReward());
    Frames(60 * 6);
    EXPECT_THAT(a.events, ElementsAre("opened", "impression", "paid", "closed"));
    EXPECT_THAT(b.events, ElementsAre("failed"));
    EXPECT_THAT(b.failures, ElementsAre(AdErrorCode::ScreenBusy));
}

TEST_F(AdNetworkTest, ASecondLoadWhileOneIsHeldGivesItsOwnAd) {
    Start();
    auto held = Loaded<RewardedAd>();
    auto next = Loaded<RewardedAd>();
    ASSERT_TRUE(held && next);
    EXPECT_NE(held, next);
    // Has to be compared before the destroy below, since a destroyed ad no longer has response
    // info to read.
    EXPECT_NE(held->GetResponseInfo()->responseId, next->GetResponseInfo()->responseId);

    held->Destroy();
    EXPECT_TRUE(next->CanShowAd()) << "destroying one ad leaves the other alone";
    EventRecorder recorder;
    recorder.Watch(*next);
    next->Show(recorder.OnReward());
    Frames(60 * 6);
    EXPECT_THAT(recorder.events, ElementsAre("opened", "impression", "paid", "reward", "closed"));
}

TEST_F(AdNetworkTest, ClosedHandlerCanReplaceItsAd) {
    // The gem placement destroys the closed ad and loads a fresh one from the closed event.
    Start();
    std::shared_ptr<RewardedAd> held = Loaded<RewardedAd>();
    ASSERT_TRUE(held);
    int loadsAnswered = 0;
    // Destroys the ad and drops the test's reference while that ad's own event is still being
    // raised. Destroying also empties the handler list, so the network has to keep both the ad and
    // the running handler alive until the handler returns.
    held->OnClosed += [&] {
        held->Destroy();
        held.reset();
        RewardedAd::Load(kUnit, AdRequest{}, [&](std::shared_ptr<RewardedAd> ad, auto) {
            ++loadsAnswered;
            held = std::move(ad);
        });
    };
    EventRecorder recorder;
    held->Show(recorder.OnReward());
    Frames(60 * 7);
    EXPECT_EQ(recorder.rewards.size(), 1u);
    EXPECT_EQ(loadsAnswered, 1);
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->CanShowAd());
}

// --- destroy ---

TEST_F(AdNetworkTest, DestroyEndsAnAdWhereverItIs) {
    // With 0 frames the ad has been shown but no Tick has opened it, so the destroy must cancel
    // the opening itself. After 60 frames, or one second, it is on screen with its reward still to
    // come.
    struct Case {
        const char* when;
        int framesBeforeDestroy;  // after Show
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"before it opened", 0, {}},
        {"while on screen", 60, {"opened", "impression", "paid"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        Start();
        auto ad = Loaded<RewardedAd>();
        ASSERT_TRUE(ad);
        EventRecorder recorder;
        recorder.Watch(*ad);
        ad->Show(recorder.OnReward());
        Frames(c.framesBeforeDestroy);
        ad->Destroy();
        // Checked without a Tick in between: the screen must be free as soon as Destroy returns.
        EXPECT_FALSE(AdNetwork::Screen());
        Frames(60 * 6);
        EXPECT_EQ(recorder.events, c.expected) << "no closed event, no reward after a destroy";

        // The screen is free for the next ad.
        auto next = Loaded<InterstitialAd>();
        ASSERT_TRUE(next);
        EventRecorder nextRecorder;
        nextRecorder.Watch(*next);
        next->Show();
        Frames(60 * 6);
        EXPECT_THAT(nextRecorder.events, ElementsAre("opened", "impression", "paid", "closed"));
    }
}

TEST_F(AdNetworkTest, ADestroyedAdIsInert) {
    Start();
    auto ad = Loaded<InterstitialAd>();
    ASSERT_TRUE(ad);
    EventRecorder recorder;
    recorder.Watch(*ad);
    ad->Destroy();
    ad->Destroy();
    EXPECT_TRUE(ad->IsDestroyed());
    EXPECT_FALSE(ad->CanShowAd());
    EXPECT_FALSE(ad->GetResponseInfo());
    EXPECT_EQ(ad->OnClosed.Count(), 0u) << "a destroyed ad lets go of its handlers";
    // The destroy removed the handlers, so an empty list would prove nothing without hooking them
    // up again. A destroyed ad must stay silent even when shown, unlike a used one, which raises a
    // failure.
    recorder.Watch(*ad);
    ad->Show();
    Frames(60 * 6);
    EXPECT_THAT(recorder.events, IsEmpty());
    EXPECT_FALSE(AdNetwork::Screen());
}

// The rest of the sequence must stop at the handler that destroys the ad, even inside one frame:
// destroying in opened means that impression and paid, due in the same Tick, never come.
TEST_F(AdNetworkTest, HandlersMayDestroyAndDropTheAdTheyRunFor) {
    struct Case {
        const char* in;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"opened", {"opened"}},
        {"paid", {"opened", "impression", "paid"}},
        {"reward", {"opened", "impression", "paid", "reward"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        Start();
        std::shared_ptr<RewardedAd> ad = Loaded<RewardedAd>();
        ASSERT_TRUE(ad);
        EventRecorder recorder;
        // Hooked before the destroying handler, so the recorder writes its word first. With the
        // order swapped, the event that triggers the destroy could be missing from the list.
        recorder.Watch(*ad);
        // Leaves the pointer null, so it can run just once per row. That holds because it is tied
        // to a single event, which an ad raises once.
        const auto destroy = [&] {
            ad->Destroy();
            ad.reset();  // the game's last reference
        };
        const std::string in = c.in;
        if (in == "opened") ad->OnOpened += destroy;
        if (in == "paid") ad->OnPaid += [&](const AdValue&) { destroy(); };
        RewardCallback onReward = recorder.OnReward();
        if (in == "reward") {
            // The recording callback is captured by copy and called before the destroy, so the
            // reward is on the list by the time the ad goes away.
            ad->Show([&, onReward](const Reward& reward) {
                onReward(reward);
                destroy();
            });
        } else {
            ad->Show(onReward);
        }
        Frames(60 * 6);
        EXPECT_EQ(recorder.events, c.expected);
        EXPECT_FALSE(AdNetwork::Screen());
    }
}

// The test gives up its reference before any Tick has opened the ad. From Show onwards the network
// therefore needs a reference of its own, or the ad would be gone before its first event.
TEST_F(AdNetworkTest, AShownAdLivesOnWhenTheGameLetsGoOfIt) {
    Start();
    auto ad = Loaded<InterstitialAd>();
    ASSERT_TRUE(ad);
    EventRecorder recorder;
    recorder.Watch(*ad);
    ad->Show();
    ad.reset();
    Frames(60 * 6);
    EXPECT_THAT(recorder.events, ElementsAre("opened", "impression", "paid", "closed"));
}

TEST_F(AdNetworkTest, PumpingTheNetworkFromAHandlerDoesNothing) {
    Start();
    auto ad = Loaded<InterstitialAd>();
    ASSERT_TRUE(ad);
    EventRecorder recorder;
    // Had this nested Tick counted, its 100 seconds would have carried the ad past its end, with a
    // closed event and an empty screen. It is hooked before the recorder, so events raised inside
    // it would also have landed ahead of opened.
    ad->OnOpened += [] { AdNetwork::Tick(100.0f); };
    recorder.Watch(*ad);
    ad->Show();
    Frames(1);
    EXPECT_THAT(recorder.events, ElementsAre("opened", "impression", "paid"));
    EXPECT_TRUE(AdNetwork::Screen());
}

// --- test devices ---

TEST_F(AdNetworkTest, TestDevicesGetTestAds) {
    // A device counts as a test device when its own id is listed, or when it is a simulator and
    // the simulator id is listed. Being a simulator is not enough by itself, and an empty id
    // matches nothing, even an empty entry in the list.
    struct Case {
        std::vector<std::string> testDevices;
        std::string deviceId;
        bool simulator;
        bool expectTest;
    };
    const Case cases[] = {
        {{"SIMULATOR", "dev-1"}, "dev-1", false, true},
        {{"SIMULATOR", "dev-1"}, "dev-2", false, false},
        {{"SIMULATOR", "dev-1"}, "", true, true},
        {{"dev-1"}, "", true, false},  // a simulator not on the list
        {{""}, "", false, false},      // an empty id names no device
        {{}, "dev-1", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            fmt::format("device '{}' simulator {} list {}", c.deviceId, c.simulator, fmt::join(c.testDevices, ",")));
        NetworkConfig config;
        config.deviceId = c.deviceId;
        config.simulator = c.simulator;
        Start(config);
        AdNetwork::SetRequestConfiguration({c.testDevices});
        EXPECT_EQ(AdNetwork::GetRequestConfiguration().testDeviceIds, c.testDevices);
        EXPECT_EQ(AdNetwork::IsTestDevice(), c.expectTest);

        // Loaded after the device list is set, so the ad is made under it. The flag must then
        // agree in the response info, in its text form and on the screen.
        auto ad = Loaded<RewardedAd>("house/gems");
        ASSERT_TRUE(ad);
        const auto info = ad->GetResponseInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->testAd, c.expectTest);
        EXPECT_EQ(info->adUnitId, "house/gems");
        EXPECT_EQ(info->adapterName, "HouseAdapter");
        EXPECT_NE(info->ToString().find(c.expectTest ? "\"testAd\":true" : "\"testAd\":false"), std::string::npos)
            << info->ToString();
        // A rewarded ad can be shown without a reward callback.
        ad->Show();
        Frames(1);
        ASSERT_TRUE(AdNetwork::Screen());
        EXPECT_EQ(AdNetwork::Screen()->testAd, c.expectTest);
    }
}

// --- the inspector ---

TEST_F(AdNetworkTest, InspectorOpensOnAStartedTestDeviceOnly) {
    struct Case {
        const char* what;
        bool initialize;
        bool testDevice;
        bool adOnScreen;
        std::optional<AdErrorCode> expectError;
    };
    const Case cases[] = {
        {"started test device", true, true, false, std::nullopt},
        {"not started", false, true, false, AdErrorCode::NotInitialized},
        {"not a test device", true, false, false, AdErrorCode::NotATestDevice},
        {"an ad on screen", true, true, true, AdErrorCode::ScreenBusy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NetworkConfig config;
        config.deviceId = "dev-1";
        Start(config);
        if (c.testDevice) AdNetwork::SetRequestConfiguration({{"SIMULATOR", "dev-1"}});
        // A null completion is accepted here. The frame that follows lets start-up finish before
        // the inspector is asked for, as the rows that expect it to open require.
        if (c.initialize) AdNetwork::Initialize(nullptr);
        Frames(1);
        std::shared_ptr<InterstitialAd> ad;
        if (c.adOnScreen) {
            ad = Loaded<InterstitialAd>();
            ad->Show();
            Frames(1);
        }

        int completions = 0;
        std::optional<AdError> error;
        AdNetwork::OpenAdInspector([&](std::optional<AdError> e) {
            ++completions;
            error = std::move(e);
        });
        // In the good case this frame opens the inspector, and the next one closes it, since the
        // default viewer does not wait for a button. Refused requests have both frames to deliver
        // their error, so one completion is expected either way.
        Frames(1);
        if (!c.expectError) {
            ASSERT_TRUE(AdNetwork::Screen());
            EXPECT_EQ(AdNetwork::Screen()->content, ScreenContent::Inspector);
            EXPECT_EQ(completions, 0) << "completes when it closes";
        }
        Frames(1);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(error.has_value(), c.expectError.has_value());
        if (error && c.expectError) {
            EXPECT_EQ(error->code, *c.expectError);
        }
        // Left out for the row with an ad, because the screen still belongs to that ad.
        if (!c.adOnScreen) {
            EXPECT_FALSE(AdNetwork::Screen());
        }
    }
}

TEST_F(AdNetworkTest, InteractiveInspectorWaitsForItsCloseButton) {
    NetworkConfig config;
    config.viewer = ViewerAction::Interactive;
    config.simulator = true;
    Start(config);
    AdNetwork::SetRequestConfiguration({{std::string(kSimulatorDeviceId)}});
    AdNetwork::Initialize(nullptr);
    Frames(1);
    int completions = 0;
    AdNetwork::OpenAdInspector([&](std::optional<AdError> error) {
        ++completions;
        EXPECT_FALSE(error);
    });
    // A full second of frames must not close it, whereas under the default viewer the inspector is
    // gone one frame after opening. Here the completion waits for CloseShownAd and the Tick after
    // it.
    Frames(60);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(AdNetwork::Screen());
    EXPECT_FALSE(AdNetwork::ClickShownAd()) << "the inspector is not an ad";
    AdNetwork::CloseShownAd();
    Frames(1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(AdNetwork::Screen());
}

// --- options ---

TEST_F(AdNetworkTest, HandlersRunOnTheTickingThreadOnlyWhenAskedTo) {
    for (const bool onMainThread : {false, true}) {
        SCOPED_TRACE(onMainThread ? "on the main thread" : "off the main thread");
        // Calls Reset directly and not Start, because Start would turn the option on and hide its
        // default.
        AdNetwork::Reset();
        EXPECT_FALSE(AdNetwork::RaisesEventsOnMainThread()) << "off unless asked for";
        AdNetwork::SetRaiseEventsOnMainThread(onMainThread);
        EXPECT_EQ(AdNetwork::RaisesEventsOnMainThread(), onMainThread);

        // Filled from another thread when the option is off, and without a lock. The test
        // therefore depends on handlers running one at a time and being done when Tick returns.
        std::vector<std::thread::id> threads;
        InterstitialAd::Load(kUnit, AdRequest{}, [&](std::shared_ptr<InterstitialAd> ad, auto) {
            threads.push_back(std::this_thread::get_id());
            ad->OnOpened += [&] { threads.push_back(std::this_thread::get_id()); };
            ad->OnClosed += [&] { threads.push_back(std::this_thread::get_id()); };
            // Shown from inside the load callback, whose parameter is the last reference held on
            // this side, so the network has to keep the ad for the two events that follow. Load,
            // opened and closed give the three ids expected below.
            ad->Show();
        });
        Frames(60 * 7);
        ASSERT_EQ(threads.size(), 3u);
        for (const auto id : threads) EXPECT_EQ(id == std::this_thread::get_id(), onMainThread);
    }
}

// Runs with the option off as well, so a pause that ignored the setting would be caught. When the
// option is on, the pause must end by itself once the ad has closed.
TEST_F(AdNetworkTest, AppPausesWhileAnAdCoversItWhenAskedTo) {
    for (const bool pause : {false, true}) {
        Start();
        AdNetwork::SetPauseAppWhileAdShown(pause);
        auto ad = Loaded<InterstitialAd>();
        ASSERT_TRUE(ad);
        EXPECT_FALSE(AdNetwork::IsAppPausedByAd());
        ad->Show();
        Frames(1);
        EXPECT_EQ(AdNetwork::IsAppPausedByAd(), pause);
        Frames(60 * 6);
        EXPECT_FALSE(AdNetwork::IsAppPausedByAd());
    }
}

TEST_F(AdNetworkTest, ResetLeavesEarlierAdsInert) {
    Start();
    auto ad = Loaded<RewardedAd>();
    // Started after the other ad is ready, with no Tick in between. The ticks inside Loaded would
    // otherwise have moved this load along and perhaps answered it before the reset.
    auto pending = StartLoad<RewardedAd>();
    ASSERT_TRUE(ad);
    Start();
    EXPECT_FALSE(ad->CanShowAd());
    EventRecorder recorder;
    // Hooked after the reset, so the silence below shows that the old ad raises nothing at all,
    // not even a failure for being shown on a replaced network.
    recorder.Watch(*ad);
    ad->Show(recorder.OnReward());
    Frames(60 * 6);
    EXPECT_THAT(recorder.events, IsEmpty());
    EXPECT_FALSE(pending->answered) << "a load of the old network is dropped";
}

// Uses no fixture, as it converts names and leaves the network alone. The values are listed by
// hand, so a new enumerator is covered only once it is added here.
TEST(AdNetworkConfig, SettingNamesReadBack) {
    for (const auto action : {ViewerAction::WatchToEnd, ViewerAction::CloseBeforeReward, ViewerAction::FailToShow,
                              ViewerAction::Interactive})
        EXPECT_EQ(ParseViewerAction(ToString(action)), action);
    for (const auto outcome : {LoadOutcome::Fill, LoadOutcome::NoFill, LoadOutcome::NetworkError, LoadOutcome::Empty})
        EXPECT_EQ(ParseLoadOutcome(ToString(outcome)), outcome);
    // An unknown or empty name must give no value instead of falling back to some default, so a
    // caller can tell a mistyped setting from a real one.
    EXPECT_EQ(ParseViewerAction("Watch"), std::nullopt);
    EXPECT_EQ(ParseLoadOutcome(""), std::nullopt);
}

}  // namespace
}  // namespace platform::ads
