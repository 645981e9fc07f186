// Coupling through the couplers' trigger volumes, decoupling, and recoupling after the timeout.
#include <gtest/gtest.h>

#include "engine/runtime/runtime.h"
#include "tests/game/rail/train_fixture.h"

namespace {

using namespace train_test;

// A 400 m straight along +Z with a locomotive at its 10 % mark.
class CouplingOnAStraight : public ::testing::Test {
protected:
    // 10 % of 400 m puts the locomotive at z = 40, short of the wagons that tests stand at z =
    // 100.
    void SetUp() override {
        track = StraightPiece("Main", {0, 0, 0}, {0, 0, 400});
        route = PreparedRoute("Main", {track});
        loco = MakeLocomotive();
        loco->AssignRoute(route, 0.1f);
    }

    // A wagon left standing on the track, facing along it, its centre at z.
    Wagon StandingWagon(const std::string& name, float z) {
        Wagon w = MakeWagon(name, 11.0f);
        w.object->transform()->SetPosition({0, 0, z});
        return w;
    }

    // The locomotive with `count` coaches composed behind it.
    std::vector<Wagon> Compose(int count) {
        // The wagons are kept by value for the caller, while the locomotive is handed a separate
        // list of their objects in the same order, front to back.
        std::vector<Wagon> coaches;
        std::vector<engine::GameObject*> objects;
        for (int i = 0; i < count; ++i) {
            coaches.push_back(MakeWagon("Coach" + std::to_string(i)));
            objects.push_back(coaches.back().object);
        }
        // Half way along, at z = 200, there is enough track behind the locomotive for the coaches.
        loco->AssignRoute(route, 0.5f);
        loco->RemoveAllWagons();
        loco->AddWagons(objects);
        // Places the coaches at once instead of at the next step, so a test can read their
        // positions right after composing.
        loco->CalculateWagonsPositions();
        return coaches;
    }

    // Frames until `done` holds, at most `seconds`.
    template <class Done>
    bool RunUntil(Done done, double seconds) {
        // The condition is tested after a frame, so at least one frame runs before success, and
        // false means that the time ran out.
        for (int frame = 0; frame < static_cast<int>(seconds / kFrame); ++frame) {
            runtime.Frame(kFrame);
            if (done()) return true;
        }
        return false;
    }

    // Declared first, so it is constructed before the members below and destroyed after them.
    engine::Runtime runtime;
    // Counts the coupling and decoupling events and keeps their sequence as text, "c" for coupled
    // and "d" for decoupled.
    MakeUpEvents events;
    Spline* track = nullptr;
    Route route;
    Locomotive loco;
};

TEST_F(CouplingOnAStraight, CouplersKnowTheirVehicleAndEnd) {
    Wagon w = StandingWagon("Wagon", 100.0f);
    EXPECT_TRUE(loco.front.coupler->IsLocomotive());
    EXPECT_FALSE(loco.front.coupler->IsWagon());
    EXPECT_EQ(loco.front.coupler->Locomotive(), loco.behaviour);
    EXPECT_FALSE(loco.front.coupler->IsBackJoint());
    EXPECT_TRUE(loco.back.coupler->IsBackJoint());
    EXPECT_TRUE(w.back.coupler->IsWagon());
    EXPECT_EQ(w.back.coupler->Wagon(), w.behaviour);
    // A wagon without a train reports itself unconnected and has a null locomotive; later tests
    // use both to recognise a wagon left alone.
    EXPECT_FALSE(w->IsConected());
    EXPECT_EQ(w->Locomotive(), nullptr);
}

TEST_F(CouplingOnAStraight, RunningIntoAStandingWagonCouplesItWithOneClankAtTheRear) {
    Wagon w = StandingWagon("Wagon", 100.0f);
    loco->SetAcceleration(1.0f);
    // Ends the test if the locomotive has not coupled within 60 simulated seconds, as the follower
    // checks would then have nothing to look at.
    ASSERT_TRUE(RunUntil([&] { return w->IsConected(); }, 60.0));
    EXPECT_EQ(w->Locomotive(), loco.behaviour);
    EXPECT_EQ(w->Master(), loco.behaviour);
    ASSERT_EQ(loco->linkedFollowers.size(), 1u);
    EXPECT_EQ(loco->linkedFollowers[0].Get(), w.behaviour);
    EXPECT_EQ(w.clankSource->playCount(), 1);
    EXPECT_EQ(events.coupled, 1);
    EXPECT_EQ(events.decoupled, 0);
    // The locomotive's front touched the wagon's back; the wagon is placed behind the locomotive at
    // the next step, 9 + 11 steps back.
    RunSeconds(runtime, 1.0);
    // Read after the run because the locomotive is still moving; the wagon is compared with its
    // present position, not with the place of contact.
    const float lz = loco.object->transform()->position().z;
    EXPECT_NEAR(w.object->transform()->position().z, lz - 20.0f, 0.05f);
    EXPECT_EQ(w.clankSource->playCount(), 1);  // no clank for staying in contact
    EXPECT_EQ(events.coupled, 1);
}

TEST_F(CouplingOnAStraight, NothingCouplesWithCouplingDisabled) {
    Wagon w = StandingWagon("Wagon", 100.0f);
    // Set before Disconnect, which disables coupling, so that the long timeout covers the whole
    // approach: 120 s against a run of at most 60 s.
    w->SetRecouplingTimeout(120.0f);  // still disabled when the locomotive gets there
    w->Disconnect();                  // a wagon without a train: only its coupling state changes
    EXPECT_EQ(w->Coupling(), WagonCoupling::Disabled);
    // Disconnect plays the clank even for a wagon without a train, yet raises no coupling event.
    EXPECT_EQ(w.clankSource->playCount(), 1);
    loco->SetAcceleration(1.0f);
    // Well into the wagon: its front coupler has long since passed the wagon's back one.
    ASSERT_TRUE(RunUntil([&] { return w->IsConected() || loco.object->transform()->position().z > 95.0f; }, 60.0));
    // The run above also stops on a coupling, so reaching this line does not yet prove that the
    // wagon stayed alone.
    EXPECT_FALSE(w->IsConected());
    EXPECT_EQ(events.coupled, 0);
}

TEST_F(CouplingOnAStraight, AWagonTouchingAnUncoupledWagonStaysAlone) {
    // Two standing wagons, buffer to buffer.
    Wagon a = StandingWagon("A", 200.0f);
    // The centres are 200 - 178 = 22 apart, twice the 11 given to MakeWagon, so the back coupler
    // of one meets the front coupler of the other.
    Wagon b = StandingWagon("B", 178.0f);
    RunSeconds(runtime, 1.0);
    EXPECT_FALSE(a->IsConected());
    EXPECT_FALSE(b->IsConected());
    EXPECT_EQ(events.coupled, 0);
    EXPECT_EQ(a.clankSource->playCount() + b.clankSource->playCount(), 0);
}

TEST_F(CouplingOnAStraight, AWagonTouchedByACoupledWagonJoinsThatWagonsLocomotive) {
    std::vector<Wagon> coaches = Compose(1);
    // The position is read rather than assumed; by the 9 + 11 spacing it should be near 200 - 20 =
    // 180, which puts the straggler near 158.
    const float coachZ = coaches[0].object->transform()->position().z;
    // Standing right behind the coach, back coupler to front coupler.
    Wagon w = StandingWagon("Straggler", coachZ - 22.0f);
    RunSeconds(runtime, 0.1);
    EXPECT_TRUE(w->IsConected());
    EXPECT_EQ(w->Locomotive(), loco.behaviour);
    // The new wagon must be appended after the coach, since a follower's index is what
    // DecoupleWagon takes.
    ASSERT_EQ(loco->linkedFollowers.size(), 2u);
    EXPECT_EQ(loco->linkedFollowers[1].Get(), w.behaviour);
    EXPECT_EQ(w.clankSource->playCount(), 1);
    // Just the straggler counts, because composing a train raises no coupling event.
    EXPECT_EQ(events.coupled, 1);
}

TEST_F(CouplingOnAStraight, DecouplingRaisesBothEventsInOrderAndLeavesTheWagonStanding) {
    std::vector<Wagon> coaches = Compose(3);
    runtime.Frame(kFrame);
    ASSERT_EQ(events.coupled, 0);
    // Indices start at 0 behind the locomotive, and everything behind the chosen wagon goes too: 1
    // drops coaches 1 and 2 and keeps coach 0.
    loco->DecoupleWagon(1);
    // Decoupling raises the coupled event first and then the decoupled one, a single pair even
    // though two wagons are dropped.
    EXPECT_EQ(events.order, "cd");
    ASSERT_EQ(loco->linkedFollowers.size(), 1u);
    EXPECT_EQ(loco->linkedFollowers[0].Get(), coaches[0].behaviour);
    for (int i : {1, 2}) {
        EXPECT_FALSE(coaches[i]->IsConected()) << i;
        EXPECT_EQ(coaches[i]->Locomotive(), nullptr) << i;
        EXPECT_EQ(coaches[i]->Coupling(), WagonCoupling::Disabled) << i;
        EXPECT_EQ(coaches[i].clankSource->playCount(), 1) << i;
    }
    EXPECT_TRUE(coaches[0]->IsConected());
    // Recorded before the locomotive pulls away; the comparison below is exact because a dropped
    // wagon must not move at all.
    const glm::vec3 left = coaches[2].object->transform()->position();
    loco->SetAcceleration(1.0f);
    RunSeconds(runtime, 5.0);
    EXPECT_EQ(coaches[2].object->transform()->position(), left);
    // A dropped wagon's direction goes back to 0, while the one still pulled forward has 1.
    EXPECT_EQ(coaches[1]->LocalDirection(), 0);
    EXPECT_EQ(coaches[0]->LocalDirection(), 1);
}

TEST_F(CouplingOnAStraight, DecouplingDoesNothingWhileReversingBeyondTheLastWagonOrWithoutWagons) {
    // With no wagons there is no first or last one to pick, and both calls have to cope with that.
    loco->DecoupleFirstWagon();  // no wagons
    loco->DecoupleLastWagon();
    std::vector<Wagon> coaches = Compose(2);
    // Two coaches have indices 0 and 1, so 2 is the first index past the end.
    loco->DecoupleWagon(2);  // beyond the last
    loco->DecoupleWagon(-1);
    loco->SetAcceleration(-1.0f);
    RunSeconds(runtime, 1.0);
    // Makes sure the train is really rolling backwards; otherwise the two calls below would
    // decouple as usual.
    ASSERT_LT(loco->speed, 0.0f);
    loco->DecoupleFirstWagon();
    loco->DecoupleLastWagon();
    EXPECT_EQ(loco->linkedFollowers.size(), 2u);
    EXPECT_EQ(events.order, "");
    EXPECT_TRUE(coaches[0]->IsConected());
    EXPECT_TRUE(coaches[1]->IsConected());
}

TEST_F(CouplingOnAStraight, DecoupleLastWagonDropsOnlyTheLastOne) {
    std::vector<Wagon> coaches = Compose(2);
    // With two coaches this has the effect of DecoupleWagon(1), including the same pair of events.
    loco->DecoupleLastWagon();
    EXPECT_EQ(loco->linkedFollowers.size(), 1u);
    EXPECT_TRUE(coaches[0]->IsConected());
    EXPECT_FALSE(coaches[1]->IsConected());
    EXPECT_EQ(events.order, "cd");
}

TEST_F(CouplingOnAStraight, ADecoupledWagonStillTouchingRecouplesSilentlyOnlyAfterTheTimeout) {
    std::vector<Wagon> coaches = Compose(1);
    Wagon& coach = coaches[0];
    runtime.Frame(kFrame);
    loco->DecoupleFirstWagon();
    ASSERT_FALSE(coach->IsConected());
    // The timings below depend on these defaults: with a timeout of 1 s, 0.9 s is too early to
    // recouple and 0.9 + 0.3 = 1.2 s is late enough.
    ASSERT_EQ(coach->DecouplingSettings(), WagonDecouplingSettings::AllowRecoupling);
    ASSERT_FLOAT_EQ(coach->RecouplingTimeout(), 1.0f);
    EXPECT_EQ(coach.clankSource->playCount(), 1);
    EXPECT_EQ(events.order, "cd");

    // Its front coupler still overlaps the locomotive's back coupler on every physics step.
    RunSeconds(runtime, 0.9);
    EXPECT_FALSE(coach->IsConected());
    EXPECT_EQ(coach->Coupling(), WagonCoupling::Disabled);

    RunSeconds(runtime, 0.3);
    EXPECT_TRUE(coach->IsConected());
    EXPECT_EQ(coach->Coupling(), WagonCoupling::Enabled);
    EXPECT_EQ(coach->Locomotive(), loco.behaviour);
    EXPECT_EQ(coach.clankSource->playCount(), 1);  // recoupled without the clank
    // Recoupling adds one more coupled event even though it makes no sound.
    EXPECT_EQ(events.order, "cdc");
}

TEST_F(CouplingOnAStraight, AWagonThatNeverRecouplesStaysAloneWhileTouching) {
    std::vector<Wagon> coaches = Compose(1);
    // Set before decoupling, so that it already applies when the wagon is dropped.
    coaches[0]->SetDecouplingSettings(WagonDecouplingSettings::NeverRecouple);
    runtime.Frame(kFrame);
    loco->DecoupleFirstWagon();
    // Three times the default timeout of 1 s, in which a wagon allowed to recouple would have done
    // so.
    RunSeconds(runtime, 3.0);
    EXPECT_FALSE(coaches[0]->IsConected());
    EXPECT_EQ(coaches[0]->Coupling(), WagonCoupling::Disabled);
    EXPECT_EQ(events.order, "cd");
}

TEST_F(CouplingOnAStraight, TheRecouplingTimeoutIsTakenAsItsMagnitude) {
    std::vector<Wagon> coaches = Compose(1);
    // -2 has to act as 2 s: the wagon is still alone after 1.5 s and coupled after 1.5 + 1 = 2.5
    // s. Treating a negative value as already expired, or keeping the default 1 s, would fail the
    // first check.
    coaches[0]->SetRecouplingTimeout(-2.0f);
    runtime.Frame(kFrame);
    loco->DecoupleFirstWagon();
    RunSeconds(runtime, 1.5);
    EXPECT_FALSE(coaches[0]->IsConected());
    RunSeconds(runtime, 1.0);
    EXPECT_TRUE(coaches[0]->IsConected());
}

}  // namespace
