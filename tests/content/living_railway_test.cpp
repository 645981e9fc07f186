// The living railway of the shipped levels: the traffic trains of a career level take the points
// at their loop's station, stop at the island platform with their doors open on its side, set off
// again, ring their bell through the station, slow through the town and sound the horn before the
// level crossing, all by the trackside kit the level's content places. The player's train, standing
// at its start, is left alone.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/media/media.h"
#include "engine/runtime/runtime.h"
#include "game/cab/TrainDoor.h"
#include "game/cab/TrainDoorsController.h"
#include "game/modes/CustomMode.h"
#include "game/modes/Game_Controller.h"
#include "game/progress/progress.h"
#include "game/progress/progress_keys.h"
#include "game/rail/Spline.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "game/trackside/PlatformPassenger.h"
#include "game/trackside/RailroadSwitch_v3.h"
#include "game/trackside/TrainStationController.h"
#include "game/traffic/AiSplinebasedLocomotive.h"
#include "game/traffic/TrafficManager.h"
#include "tests/support/scoped_test_stores.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Doors {
    int leftOpen = 0, rightOpen = 0, count = 0;
};

// The passenger doors of a train's coaches, counted open by side.
Doors CountDoors(const AiSplinebasedLocomotive& locomotive) {
    Doors doors;
    for (engine::GameObject* wagon : locomotive.ConnectedWagons())
        if (auto* controller = wagon->GetComponent<TrainDoorsController>()) {
            for (const auto& d : controller->passengerDoorsLeft) doors.leftOpen += d && d->IsOpen();
            for (const auto& d : controller->passengerDoorsRight) doors.rightOpen += d && d->IsOpen();
            doors.count +=
                static_cast<int>(controller->passengerDoorsLeft.size() + controller->passengerDoorsRight.size());
        }
    return doors;
}

std::string PieceName(const AiSplinebasedLocomotive& locomotive) {
    const int index = locomotive.CurrentSplineIndex();
    if (index < 0 || index >= static_cast<int>(locomotive.splines.size())) return "";
    const Spline* piece = locomotive.splines[static_cast<size_t>(index)].Get();
    return piece ? piece->gameObject()->name : "";
}

engine::GameObject* FindNamed(engine::GameObject* root, const std::string& name) {
    if (root->name == name) return root;
    for (int i = 0; i < root->transform()->childCount(); ++i)
        if (engine::GameObject* found = FindNamed(root->transform()->GetChild(i)->gameObject(), name)) return found;
    return nullptr;
}

// What one traffic train was seen doing.
struct Seen {
    std::set<int> roadsStoodAt;  // platform roads it came to a stand on with its doors open there
    bool doorsOnTheWrongSide = false;
    bool departedClosed = false;  // moving again after a stand, every door shut
    bool standing = false;
    int road = 0;
    bool bellInStation = false, bellOnTheLine = false;
    float slowestTopSpeed = 1e9f;
    int hornBeforeCrossing = 0;
};

// Watches a loop's traffic for five minutes of play with the player's train standing at its start,
// and checks what the kit under `kit` made of it.
void WatchTheLoop(engine::Runtime& runtime, const engine::LogRecorder& log, AiSplinebasedLocomotive* const trains[2],
                  engine::GameObject* kit, SplineBasedLocomotive* player, const std::function<bool()>& ended) {
    const glm::vec3 playerAt = player->transform()->position();
    engine::GameObject* pointsObject = FindNamed(kit, "Points");
    ASSERT_NE(pointsObject, nullptr);
    auto* points = pointsObject->GetComponent<RailroadSwitch_v3>();
    ASSERT_NE(points, nullptr);

    engine::GameObject* waiting = FindNamed(kit, "Passengers");
    ASSERT_NE(waiting, nullptr);
    std::vector<engine::Ref<PlatformPassenger>> passengers;
    for (int i = 0; i < waiting->transform()->childCount(); ++i)
        passengers.push_back(waiting->transform()->GetChild(i)->gameObject()->GetComponent<PlatformPassenger>());
    ASSERT_FALSE(passengers.empty());
    int mostAboard = 0;
    float farthestRide = 0;  // metres a passenger was carried while aboard
    std::map<const PlatformPassenger*, glm::vec3> boardedAt;
    bool someoneAlighted = false;

    Seen seen[2];
    std::set<bool> pointsSettings;
    std::map<int, int> hornAtStraight;  // the horn's play count as the train came onto straight B
    float closest = 1e9f;               // between the two locomotives
    for (int frame = 0; frame < 60 * 300; ++frame) {
        runtime.Frame(kFrame);
        pointsSettings.insert(points->Activated());
        int aboard = 0;
        for (const auto& p : passengers) {
            ASSERT_TRUE(p);
            const glm::vec3 at = p->transform()->position();
            if (p->Riding()) {
                ++aboard;
                if (!boardedAt.count(p.Get())) boardedAt[p.Get()] = at;
                farthestRide = std::max(farthestRide, glm::length(at - boardedAt[p.Get()]));
            } else if (boardedAt.erase(p.Get())) {
                someoneAlighted = true;
            }
        }
        mostAboard = std::max(mostAboard, aboard);
        for (int t = 0; t < 2; ++t) {
            AiSplinebasedLocomotive& train = *trains[t];
            Seen& s = seen[t];
            auto* station = train.gameObject()->GetComponent<TrainStationController>();
            ASSERT_NE(station, nullptr);
            const std::string piece = PieceName(train);
            const int road = piece.find("road 2") != std::string::npos   ? 2
                             : piece.find("road 1") != std::string::npos ? 1
                                                                         : 0;
            if (road) s.road = road;
            const Doors doors = CountDoors(train);
            const bool still = std::abs(train.Speed_KPH()) < 0.01f && station->StopUnderWay();
            if (still && doors.count > 0 && (doors.leftOpen || doors.rightOpen)) {
                // Road 1 has the island platform on its left, road 2 on its right.
                const bool platformLeft = s.road == 1;
                if ((platformLeft ? doors.rightOpen : doors.leftOpen) > 0) s.doorsOnTheWrongSide = true;
                if ((platformLeft ? doors.leftOpen : doors.rightOpen) == doors.count / 2) s.roadsStoodAt.insert(s.road);
            }
            if (still) s.standing = true;
            if (s.standing && !station->StopUnderWay() && train.Speed_KPH() > 10) {
                s.standing = false;
                if (doors.leftOpen + doors.rightOpen == 0) s.departedClosed = true;
            }
            if (piece.find("road") != std::string::npos && train.BellOn()) s.bellInStation = true;
            if (piece == "Traffic bend A" && train.BellOn()) s.bellOnTheLine = true;
            if (piece.find("road") != std::string::npos)
                s.slowestTopSpeed = std::min(s.slowestTopSpeed, train.MaxSpeed());
            engine::GameObject* hornObject = FindNamed(train.gameObject(), "Horn");
            engine::AudioSource* hornSound = hornObject ? hornObject->GetComponent<engine::AudioSource>() : nullptr;
            const int horn = hornSound ? hornSound->playCount() : 0;
            // Headless play has no mixer to end a clip: end each blast as the mixer would, so
            // that the next one sounds.
            if (hornSound) hornSound->MarkFinished();
            if (piece == "Traffic bend A") hornAtStraight[t] = horn;
            if (piece == "Traffic bend B" && hornAtStraight.count(t))
                s.hornBeforeCrossing = std::max(s.hornBeforeCrossing, horn - hornAtStraight[t]);
        }
    }

    std::set<int> roads;
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(::testing::Message() << "train " << t << " " << trains[t]->gameObject()->name);
        EXPECT_FALSE(seen[t].doorsOnTheWrongSide);
        if (CountDoors(*trains[t]).count > 0) {
            EXPECT_FALSE(seen[t].roadsStoodAt.empty()) << "never stood at the platform with its doors open";
            EXPECT_TRUE(seen[t].departedClosed) << "never left the platform with its doors shut";
            roads.insert(seen[t].roadsStoodAt.begin(), seen[t].roadsStoodAt.end());
        }
        EXPECT_TRUE(seen[t].bellInStation);
        EXPECT_FALSE(seen[t].bellOnTheLine);
        EXPECT_FLOAT_EQ(seen[t].slowestTopSpeed, 40.0f) << "the town speed";
        EXPECT_GE(seen[t].hornBeforeCrossing, 1) << "no horn on the way to the level crossing";
    }
    EXPECT_EQ(pointsSettings, (std::set<bool>{false, true})) << "the points never turned";
    EXPECT_EQ(roads, (std::set<int>{1, 2})) << "the trains with doors did not stand at both roads";

    EXPECT_GE(mostAboard, 2) << "passengers did not board";
    EXPECT_GT(farthestRide, 200) << "passengers did not ride along";
    EXPECT_TRUE(someoneAlighted) << "nobody got off again";

    // Half a lap apart they stay: no train catches the other up at the platform.
    EXPECT_GT(closest, 100) << "the traffic trains closed up";
    EXPECT_FALSE(ended());
    EXPECT_EQ(player->transform()->position(), playerAt);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    EXPECT_EQ(log.Count("Spl not fount"), 0) << "a wagon or coupler met a track changer";
}

// The traffic of the scene just loaded, once the traffic manager has drawn at least one train with
// doors (seeds are tried until it has, as play would sooner or later); false to try another seed.
bool TrafficWithDoors(AiSplinebasedLocomotive* trains[2]) {
    TrafficManager* traffic = TrafficManager::Instance();
    if (!traffic) return false;
    bool anyDoors = false;
    for (int t = 0; t < 2; ++t) {
        engine::GameObject* root = t ? traffic->locomotiveInstance2() : traffic->locomotiveInstance1();
        trains[t] = root ? root->GetComponentInChildren<AiSplinebasedLocomotive>() : nullptr;
        if (!trains[t]) return false;
        anyDoors = anyDoors || CountDoors(*trains[t]).count > 0;
    }
    return anyDoors;
}

// The scene object whose track a train runs on: the root of its first piece.
engine::GameObject* RootOfTrack(const AiSplinebasedLocomotive& train) {
    const Spline* piece = train.splines.empty() ? nullptr : train.splines.front().Get();
    return piece ? piece->transform()->root()->gameObject() : nullptr;
}

TEST(LivingRailway, CareerTrafficTakesThePointsStopsWithDoorsOnThePlatformSideAndLeavesAgain) {
    // Southern level 1: its points turn at random for half the trains.
    for (std::uint64_t seed = 1;; ++seed) {
        ASSERT_LT(seed, 40u) << "no seed gives a train with passenger doors";
        test_support::ScopedTestStores stores;
        progress::Set(progress::keys::Level, 0);
        engine::Random::InitState(seed);
        engine::Runtime runtime;
        engine::LogRecorder log;
        ASSERT_TRUE(runtime.sceneManager().LoadTable().ok());
        runtime.sceneManager().LoadScene(3);
        runtime.Frame(kFrame);
        runtime.Frame(kFrame);
        AiSplinebasedLocomotive* trains[2] = {nullptr, nullptr};
        if (!TrafficWithDoors(trains)) continue;
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        Game_Controller* controller = Game_Controller::instance.Get();
        ASSERT_NE(controller, nullptr);
        auto* player = dynamic_cast<SplineBasedLocomotive*>(controller->Locomotive());
        ASSERT_NE(player, nullptr);
        engine::GameObject* level = RootOfTrack(*trains[0]);
        ASSERT_NE(level, nullptr);
        EXPECT_TRUE(level->name.starts_with("Level 1:")) << level->name;
        WatchTheLoop(runtime, log, trains, level, player, [controller] { return controller->GameWin; });
        return;
    }
}

// A custom journey's traffic runs on its line's loop with the same kit.
TEST(LivingRailway, CustomJourneyTrafficLivesOnItsLinesLoop) {
    for (std::uint64_t seed = 1;; ++seed) {
        ASSERT_LT(seed, 40u) << "no seed gives a train with passenger doors";
        test_support::ScopedTestStores stores;
        progress::Set(progress::keys::GameMode, 1);
        progress::Save(progress::keys::RouteSequence, std::vector<int>{0, 2, 4});
        engine::Random::InitState(seed);
        engine::Runtime runtime;
        engine::LogRecorder log;
        ASSERT_TRUE(runtime.sceneManager().LoadTable().ok());
        runtime.sceneManager().LoadScene(3);
        runtime.Frame(kFrame);
        runtime.Frame(kFrame);
        AiSplinebasedLocomotive* trains[2] = {nullptr, nullptr};
        if (!TrafficWithDoors(trains)) continue;
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        CustomMode* controller = CustomMode::instance.Get();
        ASSERT_NE(controller, nullptr);
        auto* player = dynamic_cast<SplineBasedLocomotive*>(controller->Locomotive());
        ASSERT_NE(player, nullptr);
        engine::GameObject* line = RootOfTrack(*trains[0]);
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->name.starts_with("Custom line ")) << line->name;
        WatchTheLoop(runtime, log, trains, line, player, [controller] { return controller->GameWin; });
        return;
    }
}

// Custom mode takes the traffic away at every trip: a train removed while it is between the
// points' lock zones leaves the lock closed behind the next train, so no wagon meets a changer.
TEST(LivingRailway, ATrainTakenAwayAtThePointsLeavesThemInStep) {
    test_support::ScopedTestStores stores;
    progress::Set(progress::keys::Level, 0);
    engine::Random::InitState(1);
    engine::Runtime runtime;
    engine::LogRecorder log;
    ASSERT_TRUE(runtime.sceneManager().LoadTable().ok());
    runtime.sceneManager().LoadScene(3);
    runtime.Frame(kFrame);
    runtime.Frame(kFrame);
    AiSplinebasedLocomotive* trains[2] = {nullptr, nullptr};
    TrafficWithDoors(trains);
    ASSERT_TRUE(trains[0] && trains[1]);
    engine::GameObject* level = RootOfTrack(*trains[0]);
    ASSERT_NE(level, nullptr);
    engine::GameObject* changers = FindNamed(level, "Points changers");
    ASSERT_NE(changers, nullptr);

    int frame = 0;
    while (!changers->activeSelf() && frame++ < 60 * 120) runtime.Frame(kFrame);
    ASSERT_TRUE(changers->activeSelf()) << "no train reached the points";
    const glm::vec3 points = changers->transform()->GetChild(0)->position();
    const int near = glm::length(trains[0]->transform()->position() - points) <
                             glm::length(trains[1]->transform()->position() - points)
                         ? 0
                         : 1;
    engine::Destroy(trains[near]->transform()->root()->gameObject());
    AiSplinebasedLocomotive* remaining = trains[1 - near];

    std::set<std::string> pieces;
    for (int f = 0; f < 60 * 300; ++f) {
        runtime.Frame(kFrame);
        pieces.insert(PieceName(*remaining));
    }
    EXPECT_EQ(log.Count("Spl not fount"), 0) << "a wagon or coupler met a track changer";
    EXPECT_FALSE(changers->activeSelf());
    EXPECT_TRUE(pieces.contains("Traffic station road 1") || pieces.contains("Traffic station road 2"));
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

}  // namespace
