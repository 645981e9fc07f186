/*
 * Checks how ConvertToTrainTemplate turns a profile, or a locomotive with a wagon list, into a
 * train in the scene: the order of the vehicles, their places on the route, the coupling, the
 * targets, and what is left when an input is missing. The fixture makes the templates and one
 * route; a test picks a profile and options, composes, and reads the result back through the root,
 * the locomotive and the targets. The route arrives through a callback in the options, which has
 * to run before the wagons are placed, since they are set out along it behind the locomotive.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "game/modes/train_composition.h"
#include "game/rail/route_holder.h"
#include "game/traffic/AiSplinebasedLocomotive.h"
#include "tests/game/modes/composition_support.h"
#include "tests/game/rail/train_fixture.h"

using namespace composition_test;
using engine::GameObject;

namespace {

// Templates of a locomotive, two wagons and a piece of scenery, and a holder's list of one
// straight route along +X, 100 m then 100 m.
class Composition : public ::testing::Test {
protected:
    void SetUp() override {
        locomotive = MakeTemplate(runtime, "templates/test/loco.json", LocomotiveDocument("Test Loco"));
        coachA = MakeTemplate(runtime, "templates/test/coach_a.json", WagonDocument("Coach A"));
        coachB = MakeTemplate(runtime, "templates/test/coach_b.json", WagonDocument("Coach B"));
        scenery = MakeTemplate(runtime, "templates/test/crate.json", PlainDocument("Crate"));
        // Shaped like a locomotive, with the same tag and couplers, but its root carries a
        // MeshRenderer, so the search for a locomotive component finds nothing.
        noLocomotive =
            MakeTemplate(runtime, "templates/test/shell.json", LocomotiveDocument("Loco Shell", "MeshRenderer"));
        routes.push_back(
            train_test::PreparedRoute("Route 1", {train_test::StraightPiece("P0", {0, 0, 0}, {100, 0, 0}),
                                                  train_test::StraightPiece("P1", {100, 0, 0}, {200, 0, 0})}));
    }

    // The passenger-duty form: route `level` of the holder at its custom position.
    CompositionOptions OnLevel(int level, bool* applied = nullptr) {
        CompositionOptions options;
        // The callback keeps `this` and the `applied` pointer, so the options must not outlive the
        // fixture or the caller's flag. The position is read when the callback runs, not when the
        // options are made.
        options.applyRoute = [this, level, applied](SplineBasedLocomotive& loco) {
            const bool ok = RouteHolder::ApplyRoute(routes, &loco, level, true, positionAlongRails);
            // Written only when the composition calls back, so the flag's starting value shows
            // whether the route was asked for at all.
            if (applied) *applied = ok;
        };
        return options;
    }

    engine::Runtime runtime;
    GameObject* locomotive = nullptr;
    GameObject* coachA = nullptr;
    GameObject* coachB = nullptr;
    GameObject* scenery = nullptr;
    GameObject* noLocomotive = nullptr;
    std::vector<Route> routes;
    float positionAlongRails = 0.6f;
};

// Unwraps the handles into plain pointers, so that one vector comparison checks both the members
// and their order.
std::vector<engine::Transform*> TargetsOf(const ComposedTrain& train) {
    std::vector<engine::Transform*> targets;
    for (const auto& target : train.targets) targets.push_back(target.Get());
    return targets;
}

}  // namespace

TEST_F(Composition, KeepsTheWagonOrderAndLeavesOutWhatIsNoVehicle) {
    // The crate sits between the coaches, so the test sees both that it is dropped and that the
    // coaches around it close up without changing places.
    auto profile = MakeProfile("Morning Local", locomotive, {coachA, scenery, coachB});
    const ComposedTrain train = ConvertToTrainTemplate(profile.get(), OnLevel(0));

    ASSERT_TRUE(train.ok()) << train.error;
    GameObject* root = train.root.Get();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "Morning Local");
    EXPECT_EQ(root->transform()->position(), glm::vec3(0.0f));
    EXPECT_EQ(root->transform()->rotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(root->parent(), nullptr);

    const std::vector<GameObject*> children = Children(root);
    EXPECT_EQ(NamesOf(children), (std::vector<std::string>{"Test Loco", "Coach A", "Coach B"}));
    ASSERT_EQ(children.size(), 3u);
    // The targets follow the children: locomotive first, then each wagon from front to back.
    EXPECT_EQ(TargetsOf(train), (std::vector<engine::Transform*>{children[0]->transform(), children[1]->transform(),
                                                                 children[2]->transform()}));
    EXPECT_EQ(train.locomotive, children[0]->GetComponent<SplineBasedLocomotive>());
    // The copies are new objects, not the templates.
    EXPECT_NE(children[0], locomotive);
    EXPECT_FALSE(children[0]->isTemplate());
    EXPECT_EQ(train.locomotive->ConnectedWagons(), (std::vector<GameObject*>{children[1], children[2]}));
}

TEST_F(Composition, PutsTheTrainAtItsStartPositionWithTheWagonsBehindOnTheRoute) {
    auto profile = MakeProfile("Morning Local", locomotive, {coachA, coachB});
    const ComposedTrain train = ConvertToTrainTemplate(profile.get(), OnLevel(0));
    ASSERT_TRUE(train.ok()) << train.error;

    // 0.6 of the first 100 m piece; the wagons hang 9 + 11 and then 22 more steps behind. Had the
    // wagons been placed before the route was given, they would stand in a straight line at the
    // origin instead.
    const std::vector<GameObject*> children = Children(train.root.Get());
    EXPECT_EQ(train.locomotive->splines.size(), 2u);
    // The fraction applies to the first piece, not to the whole route: 0.6 x 100 m gives 60, where
    // the full 200 m would give 120.
    EXPECT_FLOAT_EQ(train.locomotive->customStartPosition, 60.0f);
    EXPECT_NEAR(children[0]->transform()->position().x, 60.0f, 0.5f);
    // 60 - 20 = 40 for the first coach, and 40 - 22 = 18 for the second, which is still on the
    // route's first piece.
    EXPECT_NEAR(children[1]->transform()->position().x, 40.0f, 0.5f);
    EXPECT_NEAR(children[2]->transform()->position().x, 18.0f, 0.5f);
    for (GameObject* vehicle : children) EXPECT_NEAR(vehicle->transform()->position().z, 0.0f, 0.01f);

    // Running frames lets the components start up, which must not put the locomotive back at the
    // beginning of the route.
    runtime.RunFrames(3, 1.0 / 60);
    EXPECT_NEAR(children[0]->transform()->position().x, 60.0f, 0.5f) << "the start position holds at start-up";
}

TEST_F(Composition, AProfileWithoutWagonsGivesTheLocomotiveAlone) {
    auto profile = MakeProfile("Light Engine", locomotive, {});
    const ComposedTrain train = ConvertToTrainTemplate(profile.get(), OnLevel(0));

    ASSERT_TRUE(train.ok()) << train.error;
    EXPECT_EQ(NamesOf(Children(train.root.Get())), (std::vector<std::string>{"Test Loco"}));
    ASSERT_EQ(train.targets.size(), 1u);
    EXPECT_EQ(train.targets[0].Get(), train.locomotiveObject->transform());
    EXPECT_TRUE(train.locomotive->ConnectedWagons().empty());
}

TEST_F(Composition, TheRootIsNamedAfterTheProfileOrAfterTheLocomotiveTemplate) {
    auto profile = MakeProfile("Evening Express", locomotive, {coachA});
    EXPECT_EQ(ConvertToTrainTemplate(profile.get(), OnLevel(0)).root->name, "Evening Express");

    // This form has no profile and so no name of its own; the root takes the locomotive template's
    // name and shares it with its first child.
    const ComposedTrain custom =
        ConvertToTrainTemplate(TrainTemplates::FromLocomotive(locomotive, {coachA, coachB}), OnLevel(0));
    ASSERT_TRUE(custom.ok()) << custom.error;
    EXPECT_EQ(custom.root->name, "Test Loco");
    EXPECT_EQ(NamesOf(Children(custom.root.Get())), (std::vector<std::string>{"Test Loco", "Coach A", "Coach B"}));
}

TEST_F(Composition, TwoCompositionsMakeTwoIndependentTrains) {
    auto profile = MakeProfile("Morning Local", locomotive, {coachA, coachB});
    const ComposedTrain first = ConvertToTrainTemplate(profile.get(), OnLevel(0));
    // Copied before the second train is made, so that the comparison further down would show a
    // change to the first train's coupling.
    const std::vector<GameObject*> firstWagons = first.locomotive->ConnectedWagons();
    const ComposedTrain second = ConvertToTrainTemplate(profile.get(), OnLevel(0));

    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_NE(first.root.Get(), second.root.Get());
    EXPECT_NE(first.locomotive, second.locomotive);
    const std::vector<GameObject*> secondWagons = second.locomotive->ConnectedWagons();
    ASSERT_EQ(secondWagons.size(), 2u);
    for (GameObject* wagon : secondWagons) {
        EXPECT_EQ(wagon->parent(), second.root.Get());
        // Wagons are matched by pointer: both trains carry the same names, so only identity can
        // tell a shared wagon from a new copy.
        EXPECT_EQ(std::count(firstWagons.begin(), firstWagons.end(), wagon), 0);
    }
    // The first train keeps its own make-up.
    EXPECT_EQ(first.locomotive->ConnectedWagons(), firstWagons);
    EXPECT_EQ(Children(first.root.Get()).size(), 3u);
}

TEST_F(Composition, ARejectedRouteLeavesTheLocomotiveWithoutOneButTheTrainWhole) {
    auto profile = MakeProfile("Morning Local", locomotive, {coachA, coachB});
    // Starts as true, so a false afterwards proves that the callback ran and the route was
    // refused. The holder's list has only route 0, and 5 lies beyond it.
    bool applied = true;
    const ComposedTrain train = ConvertToTrainTemplate(profile.get(), OnLevel(5, &applied));

    EXPECT_FALSE(applied);
    ASSERT_TRUE(train.ok()) << train.error;
    EXPECT_TRUE(train.locomotive->splines.empty());
    EXPECT_EQ(train.locomotive->ConnectedWagons().size(), 2u);
    EXPECT_EQ(Children(train.root.Get()).size(), 3u);
}

TEST_F(Composition, ATemplateWithoutTheLocomotiveIsAConfigurationErrorNamingIt) {
    engine::LogRecorder log;
    auto profile = MakeProfile("Broken Set", noLocomotive, {coachA});
    bool routeAsked = false;
    CompositionOptions options;
    // Replaces the fixture's callback with one that only notes the call: with no locomotive found
    // there is nothing to give a route to.
    options.applyRoute = [&](SplineBasedLocomotive&) { routeAsked = true; };
    const ComposedTrain train = ConvertToTrainTemplate(profile.get(), options);

    EXPECT_FALSE(train.ok());
    EXPECT_NE(train.error.find("'Loco Shell'"), std::string::npos) << train.error;
    EXPECT_NE(train.error.find("SplineBasedLocomotive"), std::string::npos) << train.error;
    EXPECT_FALSE(routeAsked);
    EXPECT_EQ(train.locomotive, nullptr);
    // What was made stays in the scene.
    ASSERT_TRUE(train.root);
    // The coach is there as well, so the missing component does not keep the wagons from being
    // made.
    EXPECT_EQ(NamesOf(Children(train.root.Get())), (std::vector<std::string>{"Loco Shell", "Coach A"}));
    // A removal put off to the end of a frame would show only now, so the root is checked again
    // after two frames.
    runtime.RunFrames(2, 1.0 / 60);
    EXPECT_TRUE(train.root);
}

TEST_F(Composition, TheLocomotiveLookedForIsTheCallers) {
    // A traffic caller asks for the self-driving kind; a plain locomotive is then an error.
    auto profile = MakeProfile("Player Set", locomotive, {});
    CompositionOptions options;
    // The type decides which component is searched for; the string is the name that the error
    // message is expected to carry.
    options.locomotive = LocomotiveLookup::Of<AiSplinebasedLocomotive>("AiSplinebasedLocomotive");
    const ComposedTrain train = ConvertToTrainTemplate(profile.get(), options);
    EXPECT_FALSE(train.ok());
    EXPECT_NE(train.error.find("AiSplinebasedLocomotive"), std::string::npos) << train.error;
}

TEST_F(Composition, MissingInputsAreConfigurationErrors) {
    struct Case {
        const char* what;
        std::unique_ptr<TrainProfile> profile;
        const char* expected;
        // The number of vehicles under the root when the composition gives up.
        std::size_t childrenLeft;
    };
    // A plain array, because the cases own their profiles through unique_ptr and an initializer
    // list would have to copy them.
    Case cases[] = {
        {"no profile", nullptr, "train profile is missing", 0},
        {"no locomotive template", MakeProfile("No Engine", nullptr, {coachA}), "locomotive template is missing", 0},
        {"a wagon template gone", MakeProfile("Gap", locomotive, {coachA, nullptr, coachB}), "wagon template 1", 2},
    };
    for (const Case& c : cases) {
        const ComposedTrain train = ConvertToTrainTemplate(c.profile.get(), OnLevel(0));
        EXPECT_FALSE(train.ok()) << c.what;
        EXPECT_NE(train.error.find(c.expected), std::string::npos) << c.what << ": " << train.error;
        // No root and a root without children both count as zero, so the table does not tell these
        // outcomes apart.
        EXPECT_EQ(train.root ? Children(train.root.Get()).size() : 0u, c.childrenLeft) << c.what;
    }
}

TEST_F(Composition, VariantsWithoutTargetsOrCouplingSayWhatTheyLeaveOut) {
    auto profile = MakeProfile("Yard Set", locomotive, {coachA, coachB});
    CompositionOptions options = OnLevel(0);
    options.makeTargets = false;
    options.attachWagons = false;
    std::string order;
    // The fixture's callback is copied into `apply` before the assignment replaces it. Reading
    // options.applyRoute inside the lambda instead would make it call itself without end.
    options.applyRoute = [&, apply = options.applyRoute](SplineBasedLocomotive& loco) {
        order += "route ";
        apply(loco);
    };
    // Records how many wagons are coupled at the moment of the call, so the text shows both the
    // order of the callbacks and whether coupling came before this one.
    options.afterWagons = [&](SplineBasedLocomotive& loco) {
        order += "after(" + std::to_string(loco.ConnectedWagons().size()) + ")";
    };
    const ComposedTrain train = ConvertToTrainTemplate(profile.get(), options);

    ASSERT_TRUE(train.ok()) << train.error;
    EXPECT_TRUE(train.targets.empty());
    EXPECT_EQ(train.wagons.size(), 2u);  // made and placed under the root, but not coupled
    EXPECT_TRUE(train.locomotive->ConnectedWagons().empty());
    EXPECT_EQ(order, "route after(0)");

    // The same options are used again with only the coupling turned on. Both callbacks hold
    // `order` by reference, so clearing it is enough to start a new record, and the count goes
    // from 0 to 2.
    options.attachWagons = true;
    order.clear();
    ConvertToTrainTemplate(profile.get(), options);
    EXPECT_EQ(order, "route after(2)");
}
