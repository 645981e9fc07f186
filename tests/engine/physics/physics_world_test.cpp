/*
 * Tests the physics world on its own, through proxy handles and without game objects. The fixture
 * tests place boxes and spheres, call Step and compare the full event list, order included; the
 * ray tests compare nearest hits under different filters. A randomised test then applies the same
 * changes to the world and to ReferenceModel, a simple model that checks all pairs, and requires
 * equal events and matching ray hits. The expected lists rely on handles growing with creation
 * order, because events are sorted by handle within each group.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

namespace engine::physics {

// Lets GoogleTest print events in failure messages, and supplies the text that the repeatability
// test at the end compares. It has to stay in this namespace to be found by argument-dependent
// lookup.
std::ostream& operator<<(std::ostream& out, const TriggerEvent& e) {
    const char* kind = e.kind == TriggerEventKind::Enter ? "Enter" : e.kind == TriggerEventKind::Stay ? "Stay" : "Exit";
    return out << kind << "(" << e.a << (e.aIsTrigger ? "t" : "") << "," << e.b << (e.bIsTrigger ? "t" : "")
               << " users " << e.userA << "," << e.userB << ")";
}

namespace {

using Kind = TriggerEventKind;

// The rotation is the identity quaternion, w first. With the default half extent of 1, two boxes
// side by side on an axis touch at a centre distance of exactly 2.
OrientedBox Box(glm::vec3 center, glm::vec3 half = glm::vec3(1.0f)) { return {center, half, {1, 0, 0, 0}}; }

// Records what a step gave, reduced to (kind, a, b) for readable expectations.
struct Ev {
    Kind kind;
    ProxyHandle a, b;
    bool operator==(const Ev&) const = default;
};
// Borrows the TriggerEvent format with the user ids and trigger flags zeroed, so "users 0,0" in a
// failure message says nothing about the real ids.
std::ostream& operator<<(std::ostream& out, const Ev& e) {
    return out << TriggerEvent{e.kind, e.a, e.b, 0, 0, false, false};
}

// GoogleTest builds a new fixture object for each test, so the world starts without proxies or
// contacts.
class TriggerFixture : public ::testing::Test {
protected:
    ProxyHandle Trigger(glm::vec3 at, std::uint64_t user = 0) {
        return world.Add({.shape = Box(at), .isTrigger = true, .userId = user});
    }
    ProxyHandle Solid(glm::vec3 at, std::uint64_t user = 0) {
        return world.Add({.shape = Box(at), .isTrigger = false, .userId = user});
    }
    // Replaces the whole shape with a default-size box, so it suits only proxies made with that
    // size. A failed ASSERT leaves this helper but not the test that called it.
    void MoveTo(ProxyHandle h, glm::vec3 at) { ASSERT_TRUE(world.SetShape(h, Box(at))); }
    // Leaves out user ids and trigger flags; tests that care about those read world.Step()
    // directly.
    std::vector<Ev> Step() {
        std::vector<Ev> out;
        for (const TriggerEvent& e : world.Step()) out.push_back({e.kind, e.a, e.b});
        return out;
    }
    static Ev Enter(ProxyHandle a, ProxyHandle b) { return {Kind::Enter, a, b}; }
    static Ev Stay(ProxyHandle a, ProxyHandle b) { return {Kind::Stay, a, b}; }
    static Ev Exit(ProxyHandle a, ProxyHandle b) { return {Kind::Exit, a, b}; }
    using Evs = std::vector<Ev>;

    PhysicsWorld world;
};

TEST_F(TriggerFixture, EnterAndStayOnFirstStepStayWhileInsideExitOnLeaving) {
    const ProxyHandle zone = Trigger({0, 0, 0});
    const ProxyHandle train = Solid({10, 0, 0});
    EXPECT_EQ(Step(), Evs{});

    MoveTo(train, {1.5f, 0, 0});
    EXPECT_EQ(Step(), (Evs{Enter(zone, train), Stay(zone, train)}));
    EXPECT_EQ(Step(), Evs{Stay(zone, train)}) << "standing still inside";
    EXPECT_EQ(Step(), Evs{Stay(zone, train)});
    MoveTo(train, {0.5f, 0, 0});
    EXPECT_EQ(Step(), Evs{Stay(zone, train)}) << "moving inside";
    // The zone ends at x = 1 and the train now begins there: a shared face is an overlap. At 2.1
    // there is a gap of 0.1.
    MoveTo(train, {2.0f, 0, 0});
    EXPECT_EQ(Step(), Evs{Stay(zone, train)}) << "touching still counts";
    MoveTo(train, {2.1f, 0, 0});
    EXPECT_EQ(Step(), Evs{Exit(zone, train)});
    EXPECT_EQ(Step(), Evs{});
    EXPECT_FALSE(world.InContact(zone, train));
}

TEST_F(TriggerFixture, StaticPairsStayWithoutBeingMoved) {
    // Neither side ever moves: after the first step both rest in the grid and their contact is
    // carried from step to step.
    const ProxyHandle zone = Trigger({0, 0, 0});
    const ProxyHandle wagon = Solid({1, 0, 0});
    EXPECT_EQ(Step(), (Evs{Enter(zone, wagon), Stay(zone, wagon)}));
    // No shape is set between these steps, so a contact kept only for moved proxies would fail
    // here.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Step(), Evs{Stay(zone, wagon)}) << "step " << i;
    MoveTo(zone, {5, 0, 0});  // the trigger moves away from the resting wagon
    EXPECT_EQ(Step(), Evs{Exit(zone, wagon)});
    MoveTo(zone, {0, 0, 0});
    EXPECT_EQ(Step(), (Evs{Enter(zone, wagon), Stay(zone, wagon)}));
}

TEST_F(TriggerFixture, DisablingEitherSideInsideGivesExitOnTheNextStep) {
    for (bool disableTrigger : {false, true}) {
        SCOPED_TRACE(disableTrigger ? "trigger disabled" : "collider disabled");
        const glm::vec3 site(disableTrigger ? 100.0f : 0.0f, 0, 0);  // each pair on its own
        const ProxyHandle zone = Trigger(site);
        const ProxyHandle train = Solid(site + glm::vec3(1, 0, 0));
        Step();
        const ProxyHandle off = disableTrigger ? zone : train;
        ASSERT_TRUE(world.SetEnabled(off, false));
        // Disabling gives no event by itself; the Exit waits for the next Step.
        EXPECT_EQ(Step(), Evs{Exit(zone, train)});
        EXPECT_EQ(Step(), Evs{});
        ASSERT_TRUE(world.SetEnabled(off, true));
        EXPECT_EQ(Step(), (Evs{Enter(zone, train), Stay(zone, train)})) << "enabled again";
        world.Remove(zone);
        world.Remove(train);
        // Takes up the Exit of the removed pair, so the second round starts with no contact left
        // over.
        Step();
    }
}

TEST_F(TriggerFixture, DisableAndEnableBetweenStepsRestartsTheContact) {
    const ProxyHandle zone = Trigger({0, 0, 0});
    const ProxyHandle train = Solid({1, 0, 0});
    Step();
    world.SetEnabled(train, false);
    world.SetEnabled(train, true);
    // The overlap is the same before and after, yet the brief disabling ends the old contact. A
    // world that compared only overlaps from step to step would report a plain Stay.
    EXPECT_EQ(Step(), (Evs{Exit(zone, train), Enter(zone, train), Stay(zone, train)}));
    EXPECT_EQ(Step(), Evs{Stay(zone, train)});
}

TEST_F(TriggerFixture, RemovalInsideGivesExitNamingTheRemovedProxy) {
    const ProxyHandle zone = Trigger({0, 0, 0}, 100);
    const ProxyHandle train = Solid({1, 0, 0}, 200);
    Step();
    ASSERT_TRUE(world.Remove(train));
    // Once removed, a handle is refused by later calls and no longer found, even though its Exit
    // is still to come.
    EXPECT_FALSE(world.Remove(train));
    EXPECT_FALSE(world.SetShape(train, Box({0, 0, 0})));
    EXPECT_EQ(world.Find(train), nullptr);

    const std::vector<TriggerEvent> events = world.Step();
    ASSERT_EQ(events.size(), 1u);
    // The Exit still carries the removed proxy's user id 200, so a listener can tell who left
    // although Find gives null.
    EXPECT_EQ(events[0], (TriggerEvent{Kind::Exit, zone, train, 100, 200, true, false}));
    EXPECT_EQ(Step(), Evs{});

    // A new proxy never takes the old handle, even in the freed slot.
    const ProxyHandle next = Solid({1, 0, 0});
    EXPECT_GT(next, train);
    EXPECT_EQ(Step(), (Evs{Enter(zone, next), Stay(zone, next)}));
}

TEST_F(TriggerFixture, TwoSolidsNeverMeetButTriggersMeetEverything) {
    const ProxyHandle a = Solid({0, 0, 0});
    const ProxyHandle b = Solid({0.5f, 0, 0});
    EXPECT_EQ(Step(), Evs{});
    EXPECT_EQ(world.ContactCount(), 0u);

    const ProxyHandle t1 = Trigger({0.2f, 0, 0});
    const ProxyHandle t2 = Trigger({0.4f, 0, 0});
    // Four overlapping proxies form six pairs, less the solid pair (a, b), which leaves five.
    // Within each group they are sorted by the lower handle, then by the higher one.
    EXPECT_EQ(Step(), (Evs{Enter(a, t1), Enter(a, t2), Enter(b, t1), Enter(b, t2), Enter(t1, t2), Stay(a, t1),
                           Stay(a, t2), Stay(b, t1), Stay(b, t2), Stay(t1, t2)}));
    const std::vector<TriggerEvent>& events = world.Step();
    ASSERT_EQ(events.size(), 5u);
    // The last pair is (t1, t2), both triggers; the first is (a, t1), where only the second is
    // one.
    EXPECT_TRUE(events[4].aIsTrigger && events[4].bIsTrigger) << events[4];
    EXPECT_TRUE(!events[0].aIsTrigger && events[0].bIsTrigger) << events[0];

    // Moving triggers meet moving triggers too.
    MoveTo(t1, {20, 0, 0});
    MoveTo(t2, {21, 0, 0});
    // Both triggers jumped, but at 20 and 21 they still overlap each other, so their contact goes
    // on with a Stay and no new Enter.
    EXPECT_EQ(Step(), (Evs{Exit(a, t1), Exit(a, t2), Exit(b, t1), Exit(b, t2), Stay(t1, t2)}));
}

TEST_F(TriggerFixture, TurningTheTriggerFlagStartsAndEndsContacts) {
    const ProxyHandle a = Solid({0, 0, 0});
    const ProxyHandle b = Solid({1, 0, 0});
    Step();
    // The boxes overlapped all along; the pair starts to count only when one side becomes a
    // trigger, and ends when neither is one.
    world.SetTrigger(b, true);
    EXPECT_EQ(Step(), (Evs{Enter(a, b), Stay(a, b)}));
    EXPECT_EQ(Step(), Evs{Stay(a, b)});
    world.SetTrigger(b, false);
    EXPECT_EQ(Step(), Evs{Exit(a, b)});
}

TEST_F(TriggerFixture, OneStepGroupsExitsThenEntersThenStays) {
    // A train leaves one sensor and enters the next in the same step: the Exit comes first.
    const ProxyHandle sensorA = Trigger({0, 0, 0});
    const ProxyHandle sensorB = Trigger({10, 0, 0});
    const ProxyHandle goal = Trigger({40, 0, 0});
    const ProxyHandle loco = Solid({1.5f, 0, 0});
    const ProxyHandle coach = Solid({40, 0, 0});
    Step();
    // The loco now covers 7.5 to 9.5: clear of sensorA, which ends at 1, and inside sensorB, which
    // begins at 9. The coach never moves and adds the Stay at the goal.
    MoveTo(loco, {8.5f, 0, 0});
    EXPECT_EQ(Step(), (Evs{Exit(sensorA, loco), Enter(sensorB, loco), Stay(sensorB, loco), Stay(goal, coach)}));
}

TEST_F(TriggerFixture, SpheresTakePartLikeBoxes) {
    const ProxyHandle bell = world.Add({.shape = Sphere{{0, 0, 0}, 2}, .isTrigger = true});
    const ProxyHandle loco = Solid({2.5f, 0, 0});  // face at 1.5: inside the sphere
    EXPECT_EQ(Step(), (Evs{Enter(bell, loco), Stay(bell, loco)}));
    // The bounding boxes still overlap here, since the sphere's reaches 2 and the box begins at
    // 1.9 on both axes. Only the exact shape test yields the Exit.
    MoveTo(loco, {2.9f, 2.9f, 0});  // corner at (1.9, 1.9): 2.69 from the centre
    EXPECT_EQ(Step(), Evs{Exit(bell, loco)});
    // The loco stays put; growing the radius to 3, past the corner's 2.69, is enough for a new
    // contact.
    world.SetShape(bell, Sphere{{0, 0, 0}, 3});
    EXPECT_EQ(Step(), (Evs{Enter(bell, loco), Stay(bell, loco)}));
}

TEST_F(TriggerFixture, AVolumeTooLargeForTheGridStillMeetsEverything) {
    // A 4 km goal volume among many small ones: it is kept out of the grid.
    std::vector<ProxyHandle> cars;
    for (int i = 0; i < 200; ++i) cars.push_back(Solid({float(i) * 10.0f, 0, 0}));
    const ProxyHandle huge = world.Add({.shape = Box({1000, 0, 0}, {2000, 5, 5}), .isTrigger = true});
    // Covers x from 7000 to 11000, while the last car ends at 1991 and the first volume at 3000,
    // so it meets nothing yet.
    const ProxyHandle far = world.Add({.shape = Box({9000, 0, 0}, {2000, 5, 5}), .isTrigger = true});
    const auto first = world.Step();
    // An Enter and a Stay for each of the 200 cars in the first volume.
    EXPECT_EQ(first.size(), 400u);
    EXPECT_EQ(world.ContactCount(), 200u);
    MoveTo(cars[0], {0, 100, 0});
    const auto second = world.Step();
    EXPECT_EQ(second.front().kind, Kind::Exit);
    // One Exit for the car that was lifted out, and 199 Stays.
    EXPECT_EQ(second.size(), 200u);
    world.SetShape(far, Box({1000, 0, 0}, {2000, 5, 5}));
    // Enters: 199 cars and the two volumes; stays: those, and 199 cars in the first volume.
    EXPECT_EQ(world.Step().size(), 200u + 200u + 199u);
    EXPECT_TRUE(world.InContact(huge, far));
}

TEST(PhysicsWorldHandles, UnknownHandlesChangeNothing) {
    PhysicsWorld world;
    // The world is still empty, so neither 7 nor 3 has been given out; each setter must return
    // false.
    EXPECT_FALSE(world.SetShape(7, Box({0, 0, 0})));
    EXPECT_FALSE(world.SetEnabled(kNoProxy, false));
    EXPECT_FALSE(world.SetTrigger(3, true));
    EXPECT_FALSE(world.SetLayer(3, 1));
    EXPECT_EQ(world.Find(kNoProxy), nullptr);
    const ProxyHandle h = world.Add({.shape = Sphere{{1, 2, 3}, 4}, .layer = 5, .userId = 9});
    ASSERT_NE(world.Find(h), nullptr);
    EXPECT_EQ(world.Find(h)->layer, 5);
    EXPECT_EQ(world.Find(h)->userId, 9u);
    // The refused calls above have created no proxy.
    EXPECT_EQ(world.ProxyCount(), 1u);
}

TEST(PhysicsWorldShapes, ANonFiniteShapeTouchesNothingUntilRepaired) {
    PhysicsWorld world;
    const ProxyHandle zone = world.Add({.shape = Box({0, 0, 0}), .isTrigger = true});
    const ProxyHandle loco = world.Add({.shape = Box({1, 0, 0})});
    EXPECT_EQ(world.Step().size(), 2u);
    // A NaN position counts as touching nothing: the contact ends with a single Exit, and the
    // proxy itself stays in the world.
    world.SetShape(loco, Box({std::nanf(""), 0, 0}));
    const auto broken = world.Step();
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].kind, Kind::Exit);
    // A NaN in the ray's origin gives no hit.
    EXPECT_FALSE(world.Raycast({std::nanf(""), 5, 0}, {0, -1, 0}, 10));
    world.SetShape(loco, Box({1, 0, 0}));
    // With a finite shape again the pair starts over, with an Enter and a Stay.
    EXPECT_EQ(world.Step().size(), 2u);
    EXPECT_TRUE(world.InContact(zone, loco));
}

// ---- Ray casts ----

TEST(PhysicsWorldRaycast, NearestHitWithLayersTriggersAndIgnoredProxies) {
    PhysicsWorld world;
    // Top faces along the ray at x = 0, from above: sensor 9, marked 6.5, bridge 3.5, ground 0.
    // Starting at y = 20, the distances are 11, 13.5, 16.5 and 20.
    const ProxyHandle ground = world.Add({.shape = Box({0, -1, 0}, {50, 1, 50}), .userId = 1});
    const ProxyHandle bridge = world.Add({.shape = Box({0, 3, 0}, {5, 0.5f, 5}), .userId = 2});
    const ProxyHandle marked = world.Add({.shape = Box({0, 6, 0}, {1, 0.5f, 1}), .layer = kIgnoreRaycastLayer});
    const ProxyHandle sensor = world.Add({.shape = Box({0, 8, 0}), .isTrigger = true});
    const ProxyHandle ball = world.Add({.shape = Sphere{{30, 2, 0}, 1}, .layer = 4});

    // The same answers before any step (all proxies new), after one (all moving, tested one by
    // one) and after two (resting in the grid, but the bridge changed).
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const auto hit = world.Raycast({0, 20, 0}, {0, -1, 0}, 100);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->handle, sensor);
        EXPECT_NEAR(hit->distance, 11.0f, 1e-4f);

        RaycastFilter solidsOnly;
        solidsOnly.hitTriggers = false;
        // The direction has length 5; without normalising, the distance would not come out as
        // 16.5.
        const auto probe = world.Raycast({0, 20, 0}, {0, -5, 0}, 100, solidsOnly);  // direction is normalised
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->handle, bridge) << "the marked object is passed through";
        EXPECT_EQ(probe->userId, 2u);
        EXPECT_NEAR(probe->distance, 16.5f, 1e-4f);
        EXPECT_NEAR(probe->point.y, 3.5f, 1e-4f);
        EXPECT_NEAR(probe->normal.y, 1.0f, 1e-5f);

        RaycastFilter everything = solidsOnly;
        everything.layerMask = kAllLayers;
        // The default mask leaves out the marked object's layer; with all layers allowed it is the
        // nearest solid, above the bridge.
        EXPECT_EQ(world.Raycast({0, 20, 0}, {0, -1, 0}, 100, everything)->handle, marked);

        RaycastFilter skipBridge = solidsOnly;
        // The callback returns true for a proxy the ray should pass through, here the bridge, so
        // the ground below is hit.
        skipBridge.ignore = [&](ProxyHandle h, std::uint64_t) { return h == bridge; };
        EXPECT_EQ(world.Raycast({0, 20, 0}, {0, -1, 0}, 100, skipBridge)->handle, ground);

        // The bridge's top is 16.5 away, just beyond this reach.
        EXPECT_FALSE(world.Raycast({0, 20, 0}, {0, -1, 0}, 16.4f, solidsOnly)) << "out of reach";
        EXPECT_FALSE(world.Raycast({0, 20, 0}, {0, 0, 0}, 100)) << "no direction";

        RaycastFilter layer4;
        layer4.layerMask = LayerBit(4);
        EXPECT_EQ(world.Raycast({30, 20, 0}, {0, -1, 0}, 100, layer4)->handle, ball);
        // The ball at x = 30 is the only proxy on layer 4, so a ray at x = 0 finds nothing.
        EXPECT_FALSE(world.Raycast({0, 20, 0}, {0, -1, 0}, 100, layer4));

        world.Step();
        // Widens the bridge by a hair in z: enough to count as changed for the last round, while a
        // ray at z = 0 gets the same answers.
        if (round == 1) world.SetShape(bridge, Box({0, 3, 0}, {5, 0.5f, 5.01f}));
        if (round == 2) world.SetShape(bridge, Box({0, 3, 0}, {5, 0.5f, 5}));
    }

    // No Step follows, so the ray cast must respect the disabling at once.
    world.SetEnabled(bridge, false);
    RaycastFilter solidsOnly;
    solidsOnly.hitTriggers = false;
    EXPECT_EQ(world.Raycast({0, 20, 0}, {0, -1, 0}, 100, solidsOnly)->handle, ground) << "disabled";
}

// ---- Many proxies against a brute-force model of the contract ----

// Keeps its own copy of every proxy and works out each step's events from scratch.
class ReferenceModel {
public:
    // The generation stands in for the contact's identity: the same pair with another generation
    // is a new contact, even if the shapes never parted.
    struct Entry {
        ProxyDesc desc;
        int generation = 0;  // changes on disable, so a contact from before ends
    };
    std::map<ProxyHandle, Entry> proxies;

    std::vector<TriggerEvent> Step() {
        std::map<std::uint64_t, Contact> now;
        // The map runs in ascending handle order and j starts after i, so each pair is visited
        // once with the lower handle as a.
        for (auto i = proxies.begin(); i != proxies.end(); ++i) {
            for (auto j = std::next(i); j != proxies.end(); ++j) {
                const ProxyDesc& a = i->second.desc;
                const ProxyDesc& b = j->second.desc;
                if (!a.enabled || !b.enabled || (!a.isTrigger && !b.isTrigger)) continue;
                if (!Finite(a.shape) || !Finite(b.shape)) continue;
                if (!Overlaps(a.shape, b.shape)) continue;
                // Takes a snapshot of the ids, flags and generations as they are in this step; the
                // next step compares against it.
                now[Key(i->first, j->first)] = {i->first, j->first, i->second.generation, j->second.generation,
                                                a.userId, b.userId, a.isTrigger,          b.isTrigger};
            }
        }
        std::vector<TriggerEvent> exits, enters, stays;
        for (const auto& [key, c] : before_) {
            auto it = now.find(key);
            // A pair that still overlaps but has changed generation lands in both lists, Exit here
            // and Enter below, as when a proxy is disabled and enabled between two steps.
            if (it == now.end() || it->second.genA != c.genA || it->second.genB != c.genB)
                exits.push_back(c.Event(Kind::Exit));
        }
        for (const auto& [key, c] : now) {
            auto it = before_.find(key);
            if (it == before_.end() || it->second.genA != c.genA || it->second.genB != c.genB)
                enters.push_back(c.Event(Kind::Enter));
            stays.push_back(c.Event(Kind::Stay));
        }
        // Must come after both loops, which compare the new contacts with the old ones.
        before_ = now;
        exits.insert(exits.end(), enters.begin(), enters.end());
        exits.insert(exits.end(), stays.begin(), stays.end());
        return exits;
    }

    // Tries each proxy in turn, with no index to narrow the search. On equal distances the strict
    // comparison keeps the first one found, which is the lower handle.
    std::optional<RaycastResult> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                         const RaycastFilter& filter) const {
        std::optional<RaycastResult> best;
        for (const auto& [h, e] : proxies) {
            if (!e.desc.enabled || !Finite(e.desc.shape)) continue;
            if (!(filter.layerMask & LayerBit(e.desc.layer))) continue;
            if (e.desc.isTrigger && !filter.hitTriggers) continue;
            // The qualified name is needed because this member function hides the free Raycast of
            // the same name.
            const auto hit = engine::physics::Raycast(origin, direction, maxDistance, e.desc.shape);
            if (hit && (!best || hit->distance < best->distance))
                best = RaycastResult{h, e.desc.userId, hit->distance, hit->point, hit->normal};
        }
        return best;
    }

private:
    struct Contact {
        ProxyHandle a, b;
        int genA, genB;
        std::uint64_t userA, userB;
        bool trigA, trigB;
        TriggerEvent Event(Kind kind) const { return {kind, a, b, userA, userB, trigA, trigB}; }
    };
    // Puts a in the upper 32 bits and b in the lower, so the map sorts by a and then by b, the
    // order expected of the events. b has to fit in 32 bits or it would run into a's half.
    static std::uint64_t Key(ProxyHandle a, ProxyHandle b) { return (std::uint64_t(a) << 32) | b; }
    // Adds up the corners of the bounding box: one NaN or infinite coordinate makes the sum
    // non-finite, so a single test covers all six.
    static bool Finite(const Shape& s) {
        const Aabb box = WorldAabb(s);
        return std::isfinite(box.min.x + box.min.y + box.min.z + box.max.x + box.max.y + box.max.z);
    }
    std::map<std::uint64_t, Contact> before_;
};

TEST(PhysicsWorldReference, RandomSceneMatchesBruteForceStepByStep) {
    // The seed is fixed, so a failing step and event number can be reached again by running the
    // same build.
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    auto range = [&](float lo, float hi) { return lo + (hi - lo) * u(rng); };
    auto randomShape = [&](glm::vec3 at) -> Shape {
        // Mostly vehicle-sized, a few large volumes, the odd absurd one and some points.
        const float pick = u(rng);
        // The thresholds are cumulative: 3% are large, 0.5% have size 2e6, 1% have size zero and
        // the remaining 95.5% lie between 0.3 and 6. A pick of 0.032, for example, gives 2e6.
        const float size = pick < 0.03f    ? range(60, 300)
                           : pick < 0.035f ? 2e6f
                           : pick < 0.045f ? 0.0f
                                           : range(0.3f, 6.0f);
        if (u(rng) < 0.25f) return Sphere{at, size * 0.5f};
        // Normalised because a rotation needs a unit quaternion, and four independent draws do not
        // give one.
        const glm::quat q = glm::normalize(glm::quat(range(-1, 1), range(-1, 1), range(-1, 1), range(-1, 1)));
        return OrientedBox{at, {size * range(0.2f, 1.0f), size * range(0.2f, 1.0f), size * 0.5f}, q};
    };
    auto randomPoint = [&] { return glm::vec3(range(-120, 120), range(-6, 6), range(-120, 120)); };

    PhysicsWorld world;
    ReferenceModel model;
    std::vector<ProxyHandle> live;
    // Both sides get the same descriptor, and the model stores it under the handle the world
    // chose, so handles in the events can be compared directly.
    auto add = [&] {
        ProxyDesc d{.shape = randomShape(randomPoint()),
                    .isTrigger = u(rng) < 0.4f,
                    .enabled = u(rng) < 0.95f,
                    .layer = int(rng() % 4),
                    .userId = std::uint64_t(rng())};
        const ProxyHandle h = world.Add(d);
        model.proxies[h] = {d, 0};
        live.push_back(h);
    };
    for (int i = 0; i < 30; ++i) add();

    std::size_t totalEvents = 0, enters = 0, exits = 0;
    for (int step = 0; step < 80; ++step) {
        // The population grows to about 800 and shrinks again, so the grid is re-sized on the way.
        const int adds = step < 40 ? 20 : 2;
        for (int i = 0; i < adds; ++i) add();
        // Each growing step adds a net 18, from 30 to 750 after 40 steps; the other 40 take 18 off
        // each time and end at 30 again.
        const int removes = step < 40 ? 2 : 20;
        for (int i = 0; i < removes && !live.empty(); ++i) {
            const std::size_t k = rng() % live.size();
            ASSERT_TRUE(world.Remove(live[k]));
            model.proxies.erase(live[k]);
            // Fills the gap with the last handle and shortens the list, which avoids shifting the
            // rest. The order of live does not matter, as both sides get the same operations.
            live[k] = live.back();
            live.pop_back();
        }
        for (ProxyHandle h : live) {
            auto& ref = model.proxies[h];
            // One roll picks at most one change per proxy and step: 30% move a little, 4.5% get
            // one of the rarer changes, and the remaining 65.5% are left alone, so resting
            // contacts are exercised too.
            const float roll = u(rng);
            if (roll < 0.3f) {  // drives on a little
                Shape s = ref.desc.shape;
                const glm::vec3 delta(range(-2, 2), range(-0.2f, 0.2f), range(-2, 2));
                // Works for either kind of shape because both have a center.
                std::visit([&](auto& shape) { shape.center += delta; }, s);
                world.SetShape(h, s);
                ref.desc.shape = s;
            } else if (roll < 0.32f) {
                const bool on = !ref.desc.enabled;
                world.SetEnabled(h, on);
                // Only switching off ends contacts. Switching on needs no new generation, because
                // a disabled proxy had no contact to carry over.
                if (!on) ++ref.generation;
                ref.desc.enabled = on;
            } else if (roll < 0.33f) {
                // No new generation here: if the other side is a trigger, the contact survives the
                // flip and goes on as a Stay with the new flag.
                world.SetTrigger(h, !ref.desc.isTrigger);
                ref.desc.isTrigger = !ref.desc.isTrigger;
            } else if (roll < 0.335f) {  // off and on again before the step
                world.SetEnabled(h, !ref.desc.enabled);
                world.SetEnabled(h, ref.desc.enabled);
                // An enabled proxy went off and on again, so its contacts restart. A disabled one
                // went on and off before any step saw it, and nothing changes.
                if (ref.desc.enabled) ++ref.generation;
            } else if (roll < 0.34f) {
                world.SetUserId(h, ref.desc.userId + 1);
                ++ref.desc.userId;
            } else if (roll < 0.345f) {
                // A completely new shape, possibly of the other kind, far from the old place; the
                // generation stays, so any contact that still overlaps continues.
                const Shape s = randomShape(randomPoint());  // jumps elsewhere
                world.SetShape(h, s);
                ref.desc.shape = s;
            }
        }

        const std::vector<TriggerEvent> expected = model.Step();
        const std::vector<TriggerEvent>& got = world.Step();
        // Stops on a different count first, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(got.size(), expected.size()) << "step " << step;
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], expected[i]) << "step " << step << " event " << i;
        for (const TriggerEvent& e : got) {
            enters += e.kind == Kind::Enter;
            exits += e.kind == Kind::Exit;
        }
        totalEvents += got.size();

        for (int r = 0; r < 20; ++r) {
            const glm::vec3 origin = randomPoint() + glm::vec3(0, 20, 0);
            // The y part is at most -0.1, so the vector is never zero and can be normalised; the
            // rays point down from heights between 14 and 26.
            const glm::vec3 dir = glm::normalize(glm::vec3(range(-1, 1), range(-1, -0.1f), range(-1, 1)));
            RaycastFilter filter;
            filter.hitTriggers = r % 2 == 0;
            // Every third ray is unbounded, so the cast also has to cope with an infinite reach.
            const float reach = r % 3 == 0 ? std::numeric_limits<float>::infinity() : range(5, 80);
            const auto want = model.Raycast(origin, dir, reach, filter);
            const auto have = world.Raycast(origin, dir, reach, filter);
            ASSERT_EQ(have.has_value(), want.has_value()) << "step " << step << " ray " << r;
            if (want) {
                EXPECT_EQ(have->handle, want->handle) << "step " << step << " ray " << r;
                // The world normalises the direction once more, which moves the last bits (and a
                // grazing hit a little more).
                EXPECT_NEAR(have->distance, want->distance, 1e-4f * std::max(1.0f, want->distance))
                    << "step " << step << " ray " << r;
                EXPECT_EQ(have->userId, world.Find(have->handle)->userId);
            }
        }
    }
    // The scene must have exercised the contract, not idled.
    EXPECT_GT(enters, 500u);
    // Without these lower bounds, a scene where hardly anything touched would pass while comparing
    // almost nothing.
    EXPECT_GT(exits, 500u);
    EXPECT_GT(totalEvents, 5000u);
}

TEST(PhysicsWorldReference, SameOperationsGiveSameEvents) {
    // The world and the generator are both created inside, so the two runs start from the same
    // state and make the same draws.
    auto run = [] {
        PhysicsWorld world;
        std::mt19937 rng(5);
        std::vector<ProxyHandle> hs;
        for (int i = 0; i < 300; ++i)
            hs.push_back(world.Add(
                {.shape = Box({float(rng() % 200), 0, float(rng() % 20)}, glm::vec3(1.5f)), .isTrigger = i % 3 == 0}));
        std::ostringstream out;
        for (int s = 0; s < 30; ++s) {
            // Moves every second box, so each step mixes moving and resting proxies.
            for (std::size_t i = 0; i < hs.size(); i += 2)
                world.SetShape(hs[i], Box({float(rng() % 200), 0, float(rng() % 20)}, glm::vec3(1.5f)));
            for (const TriggerEvent& e : world.Step()) out << e << ";";
        }
        return out.str();
    };
    const std::string first = run();
    // Two empty outputs would be equal as well, so there must be real events to compare.
    EXPECT_GT(first.size(), 1000u);
    EXPECT_EQ(first, run());
}

}  // namespace
}  // namespace engine::physics
