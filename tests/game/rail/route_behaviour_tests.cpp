/*
 * Checks how routes are created, sampled and handed to a locomotive, first through RouteHolder's
 * static functions on plain vectors, then through RouteManager in a running world. A route starts
 * as a name, receives pieces, gets one sample array per piece from normalisation, and ends in an
 * AssignRoute call that RecordingLocomotive stores for inspection. Tests that create game objects
 * declare an engine::Runtime first and step it where an effect is due only in a frame.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/runtime/runtime.h"
#include "game/rail/LinkedSplineFollower.h"
#include "game/rail/RouteManager.h"
#include "game/rail/Spline.h"
#include "game/rail/SplineFollower.h"
#include "game/rail/route_holder.h"
#include "tests/game/rail/rail_behaviour_support.h"

using rail_behaviour_test::MakeStraightPiece;
using rail_behaviour_test::RecordingLocomotive;

namespace {

// Keeps the order, so one comparison covers the number of routes, their names and their sequence.
std::vector<std::string> Names(const std::vector<Route>& routes) {
    std::vector<std::string> names;
    for (const Route& r : routes) names.push_back(r.Name());
    return names;
}

// Sets the pieces only; the route has no samples until NormalizeRoutes runs on it.
Route RouteOf(const std::string& name, std::vector<engine::Ref<Spline>> pieces) {
    Route route(name);
    route.SetSplines(std::move(pieces));
    return route;
}

}  // namespace

TEST(RouteHolder, CreatesAndDeletesRoutes) {
    std::vector<Route> routes;
    RouteHolder::CreateRoute(routes);
    EXPECT_EQ(Names(routes), (std::vector<std::string>{"Route 1"}));
    EXPECT_FALSE(routes[0].IsValid());
    EXPECT_EQ(routes[0].Length(), 0);
    RouteHolder::CreateRoute(routes);
    // Deleting the first of two leaves "Route 2" alone in the list. The next number follows the
    // count, 1 + 1, so the name comes up a second time.
    RouteHolder::DeleteRoute(routes, 0);
    RouteHolder::CreateRoute(routes);
    EXPECT_EQ(Names(routes), (std::vector<std::string>{"Route 2", "Route 2"})) << "names are not unique";
    // With two routes left, 2 is the first index past the end; a bad index must leave the list as
    // it is.
    for (int bad : {-1, 2, 1000}) {
        RouteHolder::DeleteRoute(routes, bad);
        EXPECT_EQ(routes.size(), 2u) << bad;
    }
}

// Each piece is cut into floor(L) equal steps; a piece under one unit into one step; a piece that
// is gone leaves its slot empty.
TEST(RouteHolder, NormalisationSamplesEachPieceAtItsWholeUnitSpacing) {
    engine::Runtime runtime;
    // The sample count is the number of steps plus one: 12.5 gives 12 steps, 13 samples and gaps
    // of about 1.042. The last case has no length, so both of its samples lie on the same point.
    const struct {
        float length;
        std::size_t samples;
        float gap;
    } cases[] = {{12.5f, 13, 12.5f / 12.0f}, {40.0f, 41, 1.0f}, {3.0f, 4, 1.0f}, {0.4f, 2, 0.4f}, {0.0f, 2, 0.0f}};
    std::vector<engine::Ref<Spline>> pieces;
    for (const auto& c : cases) {
        pieces.emplace_back(MakeStraightPiece("piece", glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, c.length)));
    }
    Spline* gone = MakeStraightPiece("gone", glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 5.0f));
    pieces.emplace_back(gone);
    // The reference is stored while the piece still exists, so the route is built with a slot
    // whose piece has since gone. The immediate form is used because no frame runs before the
    // samples are made.
    engine::DestroyImmediate(gone->gameObject());

    std::vector<Route> routes{RouteOf("Main", pieces)};
    RouteHolder::NormalizeRoutes(routes);
    const auto& normalized = routes[0].NormalizedRoute();
    // The lost piece still counts, which keeps sample arrays and pieces matched by index.
    ASSERT_EQ(normalized.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& samples = normalized[i];
        ASSERT_EQ(samples.size(), cases[i].samples) << "length " << cases[i].length;
        for (std::size_t k = 1; k < samples.size(); ++k) {
            const float gap = glm::distance(samples[k].Position(), samples[k - 1].Position());
            EXPECT_NEAR(gap, cases[i].gap, 1e-3f) << "length " << cases[i].length << " gap " << k;
            // Guards the piece of no length, where dividing by the length would give a position
            // that is not finite.
            EXPECT_TRUE(std::isfinite(samples[k].Position().z));
        }
        // Compared exactly: the last sample must sit on the piece's end, not a rounding error
        // short of it.
        EXPECT_EQ(samples.back().Position().z, cases[i].length);
    }
    EXPECT_TRUE(normalized.back().empty()) << "the piece that is gone";
}

TEST(RouteHolder, RouteWithoutPiecesKeepsItsSamples) {
    std::vector<Route> routes{Route("Empty"), Route("Kept")};
    // Three samples put in by hand, without any pieces; they would vanish if normalisation cleared
    // or rebuilt such a route.
    routes[1].SetNormalizedRoute({rail::PieceSamples(3)});
    RouteHolder::NormalizeRoutes(routes);
    EXPECT_TRUE(routes[0].NormalizedRoute().empty());
    ASSERT_EQ(routes[1].NormalizedRoute().size(), 1u);
    EXPECT_EQ(routes[1].NormalizedRoute()[0].size(), 3u);
}

// By index, negative indices naming the same route; with or without the holder's start position.
TEST(RouteHolder, AppliesARouteByIndexAtAStartPosition) {
    // None of these has pieces, yet the lookup by index applies them; only the variant that takes
    // a route directly asks for pieces.
    const std::vector<Route> routes{Route("Route 1"), Route("Route 2"), Route("Route 3")};
    // The magnitude of the index counts: -2 names the third route, while -3 lies past the end. The
    // smallest int has no positive counterpart in an int, so it must be refused too. Without the
    // custom flag the position is ignored and t is 0.5.
    const struct {
        int index;
        bool custom;
        float position;
        bool applied;
        const char* route;
        float t;
    } cases[] = {
        {-2, false, 0.6f, true, "Route 3", 0.5f},
        {2, true, 0.6f, true, "Route 3", 0.6f},
        {0, true, 0.25f, true, "Route 1", 0.25f},
        {1, false, 0.25f, true, "Route 2", 0.5f},
        {3, true, 0.6f, false, "", 0.0f},
        {-3, false, 0.6f, false, "", 0.0f},
        {std::numeric_limits<int>::min(), false, 0.6f, false, "", 0.0f},
    };
    for (const auto& c : cases) {
        // A new recorder for each case, so the single assignment expected below belongs to that
        // case.
        RecordingLocomotive locomotive;
        EXPECT_EQ(RouteHolder::ApplyRoute(routes, &locomotive, c.index, c.custom, c.position), c.applied) << c.index;
        if (!c.applied) {
            EXPECT_TRUE(locomotive.assignments.empty()) << c.index;
            continue;
        }
        ASSERT_EQ(locomotive.assignments.size(), 1u);
        EXPECT_EQ(locomotive.assignments[0].route, c.route) << c.index;
        EXPECT_FLOAT_EQ(locomotive.assignments[0].t, c.t) << c.index;
    }
    // Index 0 is valid here, so the missing locomotive alone causes the refusal.
    EXPECT_FALSE(RouteHolder::ApplyRoute(routes, nullptr, 0, true, 0.6f));
}

// The traffic manager's variant takes the route itself and refuses one without pieces.
TEST(RouteHolder, AppliesAGivenRouteOnlyWithPieces) {
    engine::Runtime runtime;
    RecordingLocomotive locomotive;
    EXPECT_FALSE(
        RouteHolder::ApplyRoute(Route("tempRoute"), &locomotive, true, RouteHolder::kTrafficPositionAlongRails));
    EXPECT_TRUE(locomotive.assignments.empty());
    // One piece is enough, and the route need not have been normalised.
    const Route route = RouteOf("Traffic", {MakeStraightPiece("p", glm::vec3(0.0f), glm::vec3(0, 0, 5))});
    EXPECT_TRUE(RouteHolder::ApplyRoute(route, &locomotive, true, RouteHolder::kTrafficPositionAlongRails));
    EXPECT_TRUE(RouteHolder::ApplyRoute(route, &locomotive, false, 0.9f));
    ASSERT_EQ(locomotive.assignments.size(), 2u);
    // Both values are 0.5 for different reasons: here the traffic constant was passed on, below
    // the 0.9 was ignored in favour of the middle.
    EXPECT_FLOAT_EQ(locomotive.assignments[0].t, 0.5f);
    EXPECT_FLOAT_EQ(locomotive.assignments[1].t, 0.5f) << "without the custom position: the middle";
    EXPECT_EQ(locomotive.assignments[0].pieces, 1);
}

TEST(RouteManager, KeepsASingleInstance) {
    engine::Runtime runtime;
    auto* first = engine::GameObject::Create("routes 1")->AddComponent<RouteManager>();
    EXPECT_EQ(RouteManager::Instance(), first);
    engine::GameObject* second = engine::GameObject::Create("routes 2");
    second->AddComponent<RouteManager>();
    // Taken while the object is alive, so its removal can be tested afterwards; the raw pointer
    // could not tell.
    const engine::Ref<engine::GameObject> secondRef(second);
    EXPECT_EQ(RouteManager::Instance(), first);
    runtime.Frame(1.0 / 60);
    EXPECT_FALSE(secondRef) << "the copy removed its own object";
    EXPECT_EQ(RouteManager::Instance(), first);
    EXPECT_FLOAT_EQ(first->PositionAlongRails(), 0.6f);

    first->CreateRoute();
    RecordingLocomotive locomotive;
    // The flag selects the manager's own position, 0.6, where false would give the middle.
    EXPECT_TRUE(first->ApplyRoute(&locomotive, 0, true));
    EXPECT_FLOAT_EQ(locomotive.assignments.at(0).t, 0.6f);

    engine::Destroy(first->gameObject());
    // Destroy() is followed by a frame before the instance is expected to be gone.
    runtime.Frame(1.0 / 60);
    EXPECT_EQ(RouteManager::Instance(), nullptr);
    auto* next = engine::GameObject::Create("routes 3")->AddComponent<RouteManager>();
    // Registered as soon as the component is added, with no frame in between.
    EXPECT_EQ(RouteManager::Instance(), next) << "a later one takes over";
}

// A scene written by hand: pieces from their points, a route manager that prepares its routes on
// activation, and a follower with a wagon running on the same pieces.
TEST(RouteManager, PreparesRoutesLoadedFromContent) {
    engine::Runtime runtime;
    // The path is relative, so the test depends on the working directory it is started from.
    const auto loaded = runtime.sceneManager().LoadSceneFileNow("tests/fixtures/rail/route_scene.json");
    ASSERT_TRUE(loaded.ok()) << loaded.error;

    RouteManager* manager = RouteManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_FLOAT_EQ(manager->PositionAlongRails(), 0.25f);
    ASSERT_EQ(manager->Routes().size(), 2u);
    const Route& main = manager->Routes()[0];
    EXPECT_EQ(main.Name(), "Main");
    ASSERT_EQ(main.Length(), 2);
    // No frame has run yet, so the samples must already have been made while the scene loaded.
    ASSERT_EQ(main.NormalizedRoute().size(), 2u);
    EXPECT_EQ(main.NormalizedRoute()[0].size(), 13u);  // 12 m
    EXPECT_EQ(main.NormalizedRoute()[1].size(), 10u);  // 9 m
    // The chain's far end: 12 m of the first piece plus 9 m of the second.
    EXPECT_NEAR(main.NormalizedRoute()[1].back().Position().z, 21.0f, 1e-4f) << "world space";
    EXPECT_TRUE(manager->Routes()[1].NormalizedRoute().empty());
    EXPECT_FALSE(main.Splines()[1]->StaticSpline());

    RecordingLocomotive locomotive;
    EXPECT_TRUE(manager->ApplyRoute(&locomotive, 0, true));
    // The position set in the scene, not the 0.6 a manager has by default.
    EXPECT_FLOAT_EQ(locomotive.assignments.at(0).t, 0.25f);

    auto* train = engine::GameObject::Find("Train")->GetComponent<SplineFollower>();
    auto* wagon = engine::GameObject::Find("Wagon")->GetComponent<LinkedSplineFollower>();
    ASSERT_NE(train, nullptr);
    ASSERT_NE(wagon, nullptr);
    EXPECT_EQ(train->followerBehaviour, SplineFollowerBehaviour::Loop);
    // 36 km/h is 10 m/s, so 0.1 s moves the train from 6 to 7. The wagon trails by three steps of
    // one metre and must reach 7 - 3 = 4 within the same frame.
    runtime.Frame(0.1);  // 36 km/h: 1 m from the middle of the 12 m piece
    EXPECT_NEAR(train->transform()->position().z, 7.0f, 2e-3f);
    EXPECT_NEAR(wagon->transform()->position().z, 4.0f, 2e-3f) << "1 + 4 / 2 steps behind";
    EXPECT_EQ(wagon->Master(), train);
}
