/*
 * Checks the trains that run by themselves: those a traffic manager composes from train profiles
 * and puts on carrier or custom routes, and a scenery train that changes its look. The Traffic
 * fixture builds templates, profiles and routes first and activates the manager last; a request
 * that succeeds leaves its two trains in locomotiveInstance1 and locomotiveInstance2, where tests
 * read their pieces, wagons and start. Carrier requests add trains to the scene while custom
 * requests replace them, and the tests run a frame before they count what a replacement leaves.
 * The scenery tests step a follower along its pieces and compare the looks its vehicles show.
 */
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/runtime/runtime.h"
#include "game/progress/progress.h"
#include "game/traffic/AiSplinebasedLocomotive.h"
#include "game/traffic/AiTrainSkinManager.h"
#include "game/traffic/MyTrainFollower.h"
#include "game/traffic/TrafficManager.h"
#include "tests/game/modes/composition_support.h"
#include "tests/game/rail/train_fixture.h"
#include "tests/support/scoped_test_stores.h"

using namespace composition_test;
using engine::GameObject;

namespace {

using train_test::kFrame;

// A traffic locomotive that sets off at once and laps its route.
json TrafficLocomotive(const std::string& name) {
    json document = LocomotiveDocument(name, "AiSplinebasedLocomotive");
    json& component = document["root"]["components"][0];
    component["_acceleration"] = 1.0;
    component["_accelerationRate"] = 60.0;
    component["_maxSpeed"] = 120.0;
    component["followerBehaviour"] = "Loop";
    return document;
}

// A traffic manager with six one-wagon profiles, carrier routes of 5, 4 and 1 pieces and 0 pieces
// (levels 0 to 3) and custom routes of 2 and 3 pieces (levels 0 and 1), made the way a scene makes
// it: fields first, then activation.
class Traffic : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes the profile draws repeat from run to run, which the counts over many
        // draws rely on.
        engine::Random::InitState(7);
        locomotive = MakeTemplate(runtime, "templates/test/ai_loco.json", TrafficLocomotive("Traffic Loco"));
        wagon = MakeTemplate(runtime, "templates/test/wagon.json", WagonDocument("Box Wagon"));
        for (int i = 0; i < 6; ++i)
            profiles.push_back(MakeProfile("Traffic " + std::to_string(i), locomotive, {wagon}));

        // A route's index in its list is its level. The counts exercise different starts: 5 and 4
        // have an odd and an even half, 1 leaves no other piece to start on, and the empty route
        // added last is level 3.
        carrierPieces = {Pieces("C0_", 5), Pieces("C1_", 4), Pieces("C2_", 1)};
        std::vector<Route> carrier;
        for (std::size_t level = 0; level < carrierPieces.size(); ++level)
            carrier.push_back(RouteOf("Carrier " + std::to_string(level), carrierPieces[level]));
        carrier.emplace_back("No Pieces");
        customPieces = {Pieces("U0_", 2), Pieces("U1_", 3)};
        std::vector<Route> custom{RouteOf("Custom 0", customPieces[0]), RouteOf("Custom 1", customPieces[1])};

        manager = MakeManager(std::move(carrier), std::move(custom), 6);
    }

    // Straight 60 m pieces end to end along +X, each on its own row so that pieces of different
    // routes never meet.
    std::vector<Spline*> Pieces(const std::string& prefix, int count) {
        std::vector<Spline*> pieces;
        // Each call takes the next row, so the fourth call, for U0_, lies at z = 300 with its two
        // pieces covering x from 0 to 60 and from 60 to 120. Braced lists evaluate in order, so
        // the rows are the same on each run.
        const float row = 100.0f * static_cast<float>(rows++);
        for (int i = 0; i < count; ++i)
            pieces.push_back(
                train_test::StraightPiece(prefix + std::to_string(i), {60.0f * i, 0, row}, {60.0f * (i + 1), 0, row}));
        return pieces;
    }
    // Builds a route under this name; the overload below, which takes a train, reads the pieces
    // back from its locomotive.
    static Route RouteOf(const std::string& name, const std::vector<Spline*>& pieces) {
        Route route(name);
        route.SetSplines({pieces.begin(), pieces.end()});
        return route;
    }

    TrafficManager* MakeManager(std::vector<Route> carrier, std::vector<Route> custom, int profileCount) {
        GameObject* object = GameObject::Create("Traffic");
        // The object is inactive while its fields are set, so the manager does not wake with empty
        // lists; the last step activates it.
        object->SetActive(false);
        auto* traffic = object->AddComponent<TrafficManager>();
        traffic->SetRoutes(std::move(carrier));
        traffic->SetCustomRoutes(std::move(custom));
        std::vector<engine::Ref<TrainProfile>> sets;
        // The manager gets references only; the profiles stay owned by the fixture. The count
        // asked for must not exceed the number of profiles made.
        for (int i = 0; i < profileCount; ++i) sets.emplace_back(profiles[static_cast<std::size_t>(i)].get());
        traffic->SetTrainsets(std::move(sets));
        object->SetActive(true);
        return traffic;
    }

    // Roots of the scene that are traffic trains.
    std::vector<GameObject*> TrafficTrains() const {
        std::vector<GameObject*> trains;
        // The manager's own root has no such locomotive and is not counted; true takes in inactive
        // children too, so a train counts even when it is not active.
        for (GameObject* root : runtime.activeScene()->GetRootGameObjects())
            if (root->GetComponentInChildren<AiSplinebasedLocomotive>(true)) trains.push_back(root);
        return trains;
    }

    static AiSplinebasedLocomotive* LocomotiveOf(GameObject* train) {
        return train ? train->GetComponentInChildren<AiSplinebasedLocomotive>(true) : nullptr;
    }
    // Needs a train that has a self-driving locomotive, since the lookup's null result is not
    // tested here.
    static std::vector<Spline*> RouteOf(GameObject* train) {
        std::vector<Spline*> pieces;
        for (const auto& piece : LocomotiveOf(train)->splines) pieces.push_back(piece.Get());
        return pieces;
    }
    static std::vector<Spline*> Pick(const std::vector<Spline*>& pieces, std::initializer_list<int> order) {
        std::vector<Spline*> picked;
        for (int i : order) picked.push_back(pieces[static_cast<std::size_t>(i)]);
        return picked;
    }

    // Destroyed last, being declared first, so the profiles and the other members go while the
    // runtime still stands.
    engine::Runtime runtime;
    test_support::ScopedTestStores stores;
    GameObject* locomotive = nullptr;
    GameObject* wagon = nullptr;
    std::vector<std::unique_ptr<TrainProfile>> profiles;
    std::vector<std::vector<Spline*>> carrierPieces, customPieces;
    int rows = 0;
    TrafficManager* manager = nullptr;
};

}  // namespace

TEST_F(Traffic, TheFirstTrainStartsHalfwayRoundTheSecondOnTheRouteAsItIs) {
    struct Case {
        int level;
        std::initializer_list<int> firstTrain;
    };
    // The first train's route is the same ring entered at half the piece count, rounded up: 5
    // pieces start at index 3, 4 at index 2. A single piece wraps to index 0, so both trains get
    // the same route.
    const Case cases[] = {
        {0, {3, 4, 0, 1, 2}},
        {1, {2, 3, 0, 1}},
        {2, {0}},
    };
    for (const Case& c : cases) {
        manager->SpwanCarrierTraffic(c.level);
        const auto& pieces = carrierPieces[static_cast<std::size_t>(c.level)];
        ASSERT_TRUE(manager->locomotiveInstance1() && manager->locomotiveInstance2()) << "level " << c.level;
        EXPECT_EQ(RouteOf(manager->locomotiveInstance1()), Pick(pieces, c.firstTrain)) << "level " << c.level;
        EXPECT_EQ(RouteOf(manager->locomotiveInstance2()), pieces) << "level " << c.level;
        EXPECT_EQ(manager->CurrentLevel(), c.level);
    }
    // Earlier trains stay: three requests, six trains.
    EXPECT_EQ(TrafficTrains().size(), 6u);
}

TEST_F(Traffic, ATrafficTrainIsAWholeTrainThatKnowsItsManager) {
    manager->SpwanCarrierTraffic(0);
    for (GameObject* train : {manager->locomotiveInstance1(), manager->locomotiveInstance2()}) {
        ASSERT_NE(train, nullptr);
        EXPECT_EQ(train->name.rfind("Traffic ", 0), 0u) << train->name;
        AiSplinebasedLocomotive* loco = LocomotiveOf(train);
        ASSERT_NE(loco, nullptr);
        EXPECT_EQ(loco->Tm.Get(), manager);
        EXPECT_EQ(NamesOf(loco->ConnectedWagons()), (std::vector<std::string>{"Box Wagon"}));
        EXPECT_EQ(loco->ConnectedWagons()[0]->parent(), train);
        // 50 is the manager's unchanged position along the rails, one half, given in percent.
        EXPECT_FLOAT_EQ(loco->customStartPosition, 50.0f);
    }
}

// Only the first six profiles are drawn from, each train with a draw of its own.
TEST_F(Traffic, TrainsAreDrawnFromTheFirstSixProfilesOneDrawPerTrain) {
    // The extra profiles go in behind the fixture's six, so an Extra name among the draws would
    // show that the choice reaches past the sixth.
    for (int i = 6; i < 10; ++i) profiles.push_back(MakeProfile("Extra " + std::to_string(i), locomotive, {wagon}));
    std::vector<engine::Ref<TrainProfile>> sets;
    for (const auto& profile : profiles) sets.emplace_back(profile.get());
    manager->SetTrainsets(std::move(sets));
    std::set<std::string> drawn;
    int differentPairs = 0;
    for (int trip = 0; trip < 40; ++trip) {
        manager->SpwanCustomTraffic(0);
        const std::string first = manager->locomotiveInstance1()->name, second = manager->locomotiveInstance2()->name;
        drawn.insert(first);
        drawn.insert(second);
        if (first != second) ++differentPairs;
        runtime.Frame(kFrame);
    }
    EXPECT_EQ(drawn,
              (std::set<std::string>{"Traffic 0", "Traffic 1", "Traffic 2", "Traffic 3", "Traffic 4", "Traffic 5"}));
    // Two independent even draws from six differ five times in six, about 33 of 40 trips, so 20
    // leaves a wide margin; a copied draw would give 0.
    EXPECT_GT(differentPairs, 20) << "the second train draws again rather than copying the first";
}

TEST_F(Traffic, CarrierTrafficEntersAtTheManagersPositionCustomTrafficInTheMiddle) {
    manager->SetPositionAlongRails(0.8f);
    manager->SpwanCarrierTraffic(1);
    EXPECT_FLOAT_EQ(LocomotiveOf(manager->locomotiveInstance1())->customStartPosition, 80.0f);
    EXPECT_FLOAT_EQ(LocomotiveOf(manager->locomotiveInstance2())->customStartPosition, 80.0f);

    // The manager's 0.8 is still set here, so the 50 below shows that custom trips ignore it.
    // Three pieces are entered at index 2, half of 3 rounded up.
    manager->SpwanCustomTraffic(1);
    EXPECT_EQ(RouteOf(manager->locomotiveInstance1()), Pick(customPieces[1], {2, 0, 1}));
    EXPECT_EQ(RouteOf(manager->locomotiveInstance2()), customPieces[1]);
    EXPECT_FLOAT_EQ(LocomotiveOf(manager->locomotiveInstance1())->customStartPosition, 50.0f);
    EXPECT_FLOAT_EQ(LocomotiveOf(manager->locomotiveInstance2())->customStartPosition, 50.0f);
}

TEST_F(Traffic, EachCustomTripReplacesBothTrains) {
    manager->SpwanCustomTraffic(0);
    runtime.Frame(kFrame);
    // References rather than plain pointers, because these trains are destroyed and a reference
    // then tests false instead of dangling.
    const engine::Ref<GameObject> firstTrip[] = {manager->locomotiveInstance1(), manager->locomotiveInstance2()};
    manager->SpwanCustomTraffic(1);
    runtime.Frame(kFrame);

    EXPECT_EQ(TrafficTrains().size(), 2u);
    for (const auto& old : firstTrip) EXPECT_FALSE(old) << "a train of the first trip is still there";
    EXPECT_EQ(RouteOf(manager->locomotiveInstance2()), customPieces[1]);
}

// After one carrier request (two trains), the repeat: passenger duty adds two more, custom mode
// replaces both, missions and unknown modes do nothing.
struct RepeatCase {
    int mode;
    std::size_t trainsAfter;
};

class TrafficRepeat : public Traffic, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(TrafficRepeat, FollowsTheStoredMode) {
    progress::Set(progress::keys::GameMode, GetParam().mode);
    // Level 1 is not the first entry of either list, so a repeat that forgot the requested level
    // and fell back to 0 would show. The custom repeat uses the same number in the custom list.
    manager->SpwanCarrierTraffic(1);
    runtime.Frame(kFrame);
    manager->SpwanNewTrain();
    runtime.Frame(kFrame);

    EXPECT_EQ(TrafficTrains().size(), GetParam().trainsAfter);
    if (GetParam().mode == 0) {
        EXPECT_EQ(RouteOf(manager->locomotiveInstance2()), carrierPieces[1]);
    }
    if (GetParam().mode == 1) {
        EXPECT_EQ(RouteOf(manager->locomotiveInstance2()), customPieces[1]);
    }
}

// Two trains exist before the repeat: 4 means that two were added, and 2 either that both were
// replaced or that nothing happened. For mode 1 the route check tells these apart.
INSTANTIATE_TEST_SUITE_P(Modes, TrafficRepeat,
                         ::testing::Values(RepeatCase{0, 4}, RepeatCase{1, 2}, RepeatCase{2, 2}, RepeatCase{5, 2}));

TEST_F(Traffic, ALevelWithoutATrafficRouteIsReportedAndComposesNothing) {
    engine::LogRecorder log;
    manager->SpwanCarrierTraffic(9);
    runtime.Frame(kFrame);
    EXPECT_TRUE(log.Contains("TrafficManager: no carrier traffic route for level 9 (4 routes)"));
    EXPECT_TRUE(TrafficTrains().empty());
    EXPECT_EQ(manager->CurrentLevel(), 9);

    // A custom trip without traffic still takes the previous trip's trains away.
    manager->SpwanCustomTraffic(0);
    runtime.Frame(kFrame);
    // Asserted so that the empty scene after the failed trip can only come from removal.
    ASSERT_EQ(TrafficTrains().size(), 2u);
    manager->SpwanCustomTraffic(-1);
    runtime.Frame(kFrame);
    EXPECT_TRUE(log.Contains("TrafficManager: no custom traffic route for level -1 (2 routes)"));
    EXPECT_TRUE(TrafficTrains().empty());
    EXPECT_EQ(manager->locomotiveInstance1(), nullptr);
}

TEST_F(Traffic, ARouteWithoutPiecesStillGivesAWholeTrainStandingStill) {
    manager->SpwanCarrierTraffic(3);
    for (GameObject* train : {manager->locomotiveInstance1(), manager->locomotiveInstance2()}) {
        ASSERT_NE(train, nullptr);
        EXPECT_TRUE(LocomotiveOf(train)->splines.empty());
        EXPECT_EQ(LocomotiveOf(train)->ConnectedWagons().size(), 1u);
    }
    const glm::vec3 before = LocomotiveOf(manager->locomotiveInstance1())->transform()->position();
    train_test::RunSeconds(runtime, 1.0);
    EXPECT_EQ(LocomotiveOf(manager->locomotiveInstance1())->transform()->position(), before);
}

TEST_F(Traffic, FewerProfilesThanDrawnAreReportedAndDrawnFrom) {
    profiles.push_back(MakeProfile("Only One", locomotive, {wagon}));
    manager->SetTrainsets({profiles.back().get()});
    // Recording starts after the profiles are set, so the report can only come from the traffic
    // request.
    engine::LogRecorder log;
    manager->SpwanCarrierTraffic(0);
    EXPECT_TRUE(
        log.Contains("TrafficManager: 1 train profiles where 6 are drawn from; traffic is drawn from those there are"));
    ASSERT_TRUE(manager->locomotiveInstance1() && manager->locomotiveInstance2());
    EXPECT_EQ(manager->locomotiveInstance1()->name, "Only One");
    EXPECT_EQ(manager->locomotiveInstance2()->name, "Only One");

    manager->SetTrainsets({});
    manager->SpwanCarrierTraffic(1);
    EXPECT_TRUE(log.Contains("TrafficManager: no train profiles to compose traffic from"));
    // Carrier requests do not clear the scene, and this one composed nothing, so the pair from the
    // request before is what remains.
    EXPECT_EQ(TrafficTrains().size(), 2u);
}

TEST_F(Traffic, AProfileWhoseLocomotiveCannotDriveItselfIsAnErrorNotACrash) {
    GameObject* playerLoco = MakeTemplate(runtime, "templates/test/player_loco.json", LocomotiveDocument("Player"));
    auto wrong = MakeProfile("Player Set", playerLoco, {wagon});
    engine::LogRecorder log;
    // The train is still returned, with the error logged, whereas a missing profile gives null; a
    // non-null result is therefore no proof that the train can drive.
    GameObject* train = manager->ConvertToTrainTemplate(wrong.get(), manager->Routes()[0]);
    ASSERT_NE(train, nullptr);
    EXPECT_TRUE(
        log.ContainsSubstring("TrafficManager: train 'Player Set': the locomotive template 'Player' "
                              "carries no AiSplinebasedLocomotive"));
    EXPECT_EQ(manager->ConvertToTrainTemplate(nullptr, manager->Routes()[0]), nullptr);
    EXPECT_TRUE(log.Contains("TrafficManager: the train profile is missing"));
}

TEST_F(Traffic, ASecondManagerRemovesItself) {
    GameObject* second = GameObject::Create("Second Traffic");
    second->AddComponent<TrafficManager>();
    // Within this one frame the second manager's whole object goes, not just its component, and
    // the instance stays the first one.
    runtime.Frame(kFrame);
    EXPECT_EQ(TrafficManager::Instance(), manager);
    EXPECT_EQ(GameObject::Find("Second Traffic"), nullptr);
}

TEST_F(Traffic, TrafficTrainsRunOnTheirOwnAndLap) {
    manager->SpwanCustomTraffic(0);  // two 60 m pieces: a lap is short
    AiSplinebasedLocomotive* loco = LocomotiveOf(manager->locomotiveInstance2());
    const glm::vec3 start = loco->transform()->position();
    int laps = 0, lastPiece = loco->CurrentSplineIndex();
    for (int frame = 0; frame < 360; ++frame) {
        runtime.Frame(kFrame);
        // The piece index only grows along the route, so a drop, here from 1 to 0, is a lap. At
        // 120 km/h the 120 m round takes about 3.6 seconds.
        if (loco->CurrentSplineIndex() < lastPiece) ++laps;
        lastPiece = loco->CurrentSplineIndex();
    }
    EXPECT_NEAR(loco->Speed_KPH(), 120.0f, 0.01f) << "the template's throttle and top speed";
    EXPECT_NE(loco->transform()->position(), start);
    EXPECT_GE(laps, 1) << "a looping traffic train runs on past the end of its route";
}

namespace {

// A scenery train of three vehicles with three looks each, looping over two 30 m pieces.
struct SceneryTrain {
    MyTrainFollower* follower = nullptr;
    std::vector<AiTrainSkinManager*> vehicles;
    int endReached = 0;

    // The object stays inactive until splines, vehicles and looks are in place, so that the look
    // drawn at the start reaches a complete train. The struct deletes none of the objects it
    // makes, and a runtime must exist before it is built.
    explicit SceneryTrain(SplineFollowerBehaviour behaviour, int looks = 3) {
        GameObject* object = GameObject::Create("Scenery Train");
        object->SetActive(false);
        follower = object->AddComponent<MyTrainFollower>();
        follower->splines = {train_test::StraightPiece("S0", {0, 0, -50}, {30, 0, -50}),
                             train_test::StraightPiece("S1", {30, 0, -50}, {60, 0, -50})};
        follower->speed = 40.0f;
        follower->followerBehaviour = behaviour;
        for (int v = 0; v < 3; ++v) {
            GameObject* vehicle = GameObject::Create("Vehicle " + std::to_string(v), object->transform());
            auto* skins = vehicle->AddComponent<AiTrainSkinManager>();
            for (int s = 0; s < looks; ++s)
                skins->Skins.emplace_back(GameObject::Create("Look " + std::to_string(s), vehicle->transform()));
            vehicles.push_back(skins);
            follower->Vehicles.emplace_back(skins);
        }
        // The listener holds this, so the struct has to stay where it was built; a copy would not
        // see the count rise.
        follower->EndReachedAction.AddListener([this] { ++endReached; });
        object->SetActive(true);
    }

    // The look every vehicle shows, or -1 when they differ or a vehicle shows other than one look.
    int Shown() const {
        // -2 means that no vehicle has been looked at yet, which keeps it apart from -1, the
        // answer for a mismatch. Vehicles showing 1, 1 and 2 end in -1 at the third; so does a
        // vehicle with every look hidden, as its count is 0.
        int shown = -2;
        for (const AiTrainSkinManager* vehicle : vehicles) {
            int active = -1, count = 0;
            for (std::size_t s = 0; s < vehicle->Skins.size(); ++s)
                if (vehicle->Skins[s]->activeSelf()) active = static_cast<int>(s), ++count;
            if (count != 1 || (shown != -2 && shown != active)) return -1;
            shown = active;
        }
        return shown;
    }
};

}  // namespace

TEST(SceneryTrain, ChangesItsLookAtStartAndOnEveryLap) {
    engine::Runtime runtime;
    engine::Random::InitState(3);
    SceneryTrain train(SplineFollowerBehaviour::Loop);

    // Every look is hidden after each frame: the train shows one again exactly in the frames it
    // changes its look, at the start and on each lap.
    const auto hideAll = [&train] {
        for (AiTrainSkinManager* vehicle : train.vehicles)
            for (const auto& look : vehicle->Skins) look->SetActive(false);
    };
    int laps = 0, pieceChanges = 0, lookChanges = 0;
    int lastPiece = 0;
    std::set<int> looksSeen;
    for (int frame = 0; frame < 600; ++frame) {
        runtime.Frame(kFrame);
        const int piece = train.follower->CurrentSplineIndex();
        if (piece != lastPiece) ++pieceChanges;
        // With two pieces the only way from 1 to 0 is the wrap. Each lap therefore holds two piece
        // changes but only one new look.
        const bool lapped = piece == 0 && lastPiece == 1;
        if (lapped) ++laps;
        lastPiece = piece;
        if (frame == 0 || lapped) {
            ASSERT_EQ(train.Shown(), train.follower->CurrentLook()) << "frame " << frame;
            looksSeen.insert(train.Shown());
        }
        if (train.Shown() >= 0) ++lookChanges;
        // Hiding comes last in the frame: after it Shown gives -1 until a look is set again, so
        // the count above rises only in frames with a change.
        hideAll();
    }
    ASSERT_GE(laps, 5);
    EXPECT_EQ(lookChanges, 1 + laps);
    EXPECT_GT(looksSeen.size(), 1u) << "laps draw new looks";
    // Every piece change, the wrap included, runs the configured end action.
    EXPECT_EQ(train.endReached, pieceChanges);
}

TEST(SceneryTrain, TurningAtTheEndRunsTheEndActionWithoutANewLook) {
    engine::Runtime runtime;
    engine::LogRecorder log;
    SceneryTrain train(SplineFollowerBehaviour::BackAndForward);
    runtime.Frame(kFrame);
    const int look = train.follower->CurrentLook();
    // At 40 m/s the train ends 20 m back from the turn, at about 40 m, and has not crossed the
    // joint at 30 m again; a longer run would bring another piece change on top of the 3.
    train_test::RunSeconds(runtime, 2.0);  // 80 m: past the 60 m end and back
    EXPECT_LT(train.follower->speed, 0.0f) << "the train turned";
    // One piece change on the way out, then the end: its piece-change call and the turn.
    EXPECT_EQ(train.endReached, 3);
    EXPECT_EQ(train.follower->CurrentLook(), look);
}

TEST(AiTrainSkinManager, ShowsOneLookAndKeepsItsLookForOneItLacks) {
    engine::Runtime runtime;
    engine::LogRecorder log;
    SceneryTrain train(SplineFollowerBehaviour::Loop, 2);
    AiTrainSkinManager* vehicle = train.vehicles[0];

    // The calls are made directly and no frame is run, so a look must change within ChangeSkin
    // itself.
    vehicle->ChangeSkin(1);
    EXPECT_FALSE(vehicle->Skins[0]->activeSelf());
    EXPECT_TRUE(vehicle->Skins[1]->activeSelf());

    vehicle->ChangeSkin(2);
    EXPECT_TRUE(log.Contains("AiTrainSkinManager on 'Scenery Train/Vehicle 0': no look 2 among its 2 looks"));
    EXPECT_TRUE(vehicle->Skins[1]->activeSelf()) << "the vehicle keeps showing a look";
    vehicle->ChangeSkin(-1);
    EXPECT_TRUE(vehicle->Skins[1]->activeSelf());
}

// The shipped traffic profiles: six of them, each a train whose locomotive drives itself.
TEST_F(Traffic, EveryShippedProfileComposesASelfDrivingTrain) {
    engine::LoadResult result;
    const std::vector<engine::DataAsset*> shipped =
        runtime.assets().LoadAllData("data/traffic", "TrainProfile", result);
    ASSERT_TRUE(result.ok()) << result.error;
    // The number of shipped profiles must equal the number drawn from: one more would never be
    // drawn, and one fewer would bring the report about too few.
    ASSERT_EQ(shipped.size(), static_cast<std::size_t>(TrafficManager::kTrainProfilesDrawn));

    std::set<std::string> names;
    engine::LogRecorder log;
    for (engine::DataAsset* asset : shipped) {
        const auto* profile = dynamic_cast<const TrainProfile*>(asset);
        ASSERT_NE(profile, nullptr) << asset->assetPath;
        names.insert(profile->name);
        // Carrier route 1 has four pieces, the number expected of each locomotive below. The
        // trains stay in the scene, where TrafficTrains finds them at the end.
        GameObject* train = manager->ConvertToTrainTemplate(profile, manager->Routes()[1]);
        ASSERT_NE(train, nullptr) << profile->name;
        AiSplinebasedLocomotive* loco = LocomotiveOf(train);
        ASSERT_NE(loco, nullptr) << profile->name;
        EXPECT_EQ(loco->ConnectedWagons().size(), profile->wagonsTemplates.size()) << profile->name;
        EXPECT_EQ(loco->splines.size(), 4u) << profile->name;
    }
    // The message is built only when the check fails, so front is never called on an empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    EXPECT_EQ(names.size(), shipped.size()) << "each profile has a name of its own";

    // They set off by themselves.
    train_test::RunSeconds(runtime, 2.0);
    for (GameObject* train : TrafficTrains()) EXPECT_GT(LocomotiveOf(train)->Speed_KPH(), 20.0f) << train->name;
}
