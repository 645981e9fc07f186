// `railduty verify missions`, one run at a time: the shipped missions are planned from the mission
// menu's table and their sources, a plan wins its mission, and a plan that cannot be driven fails
// naming the step.
#include <string>

#include <gtest/gtest.h>

#include "app/game_services.h"
#include "app/verify/mission_run.h"

namespace {

// Returns the first run planned for one mission. An empty list gives a default spec, because
// front() on an empty vector is undefined; the error expectation then reports the failure.
MissionRunSpec Planned(const std::string& name) {
    std::string error;
    std::vector<MissionRunSpec> runs = PlanMissions(FindContentDir(), name, error);
    EXPECT_EQ(error, "");
    return runs.empty() ? MissionRunSpec{} : runs.front();
}

TEST(MissionRuns, EveryMissionOfTheMenuHasAPlanAndTheRaceALosingOne) {
    std::string error;
    const std::vector<MissionRunSpec> runs = PlanMissions(FindContentDir(), "", error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(runs.size(), 12u);
    EXPECT_EQ(runs[0].label, "CouplingTutorial (scene 4, slot 0, train 0)");
    int losses = 0;
    // ParallelRace is planned twice under one name, once to win and once to lose, so the 12 runs
    // count it twice.
    for (const MissionRunSpec& run : runs) {
        EXPECT_FALSE(run.plan.empty()) << run.label;
        if (run.expectLoss) {
            ++losses;
            EXPECT_EQ(run.name, "ParallelRace");
        }
    }
    EXPECT_EQ(losses, 1);

    // The returned list is dropped, since only the error text matters here.
    PlanMissions(FindContentDir(), "Teleport", error);
    EXPECT_EQ(error, "no mission named Teleport");
}

TEST(MissionRuns, APlanWinsItsMissionAndWaitingLosesTheRace) {
    const MissionRunResult won = PlayMission(Planned("CouplingTutorial"));
    EXPECT_TRUE(won.passed) << won.reason;
    EXPECT_EQ(won.steps, 2);

    std::string error;
    const std::vector<MissionRunSpec> race = PlanMissions(FindContentDir(), "ParallelRace", error);
    // Asserted rather than expected, because race[1] is read next.
    ASSERT_EQ(race.size(), 2u);
    ASSERT_TRUE(race[1].expectLoss);
    const MissionRunResult lost = PlayMission(race[1]);
    // For a run with expectLoss, passing means that the mission was lost as planned.
    EXPECT_TRUE(lost.passed) << lost.reason;
    // A find result of 0 means the line starts with this text.
    EXPECT_EQ(lost.Line().find("ParallelRace waiting at the start: lost"), 0u) << lost.Line();
}

TEST(MissionRuns, AStepThatCannotBeDoneFailsTheRunNamingIt) {
    struct Case {
        nlohmann::json plan;
        std::string reason;
    };
    const Case cases[] = {
        // The start guard lies behind the locomotive: driving forward never reaches it.
        {nlohmann::json::array({{{"do", "stop"}, {"in", "start_end"}, {"direction", "forward"}}}),
         "step 1 (stop in start_end (forward)) not done within 1 min 0 s: the locomotive stands at"},
        {nlohmann::json::array({{{"do", "couple"}}, {{"do", "stop"}, {"in", "platform 9"}}}),
         "step 2: the mission has no volume \"platform 9\""},
        {nlohmann::json::array({{{"do", "fly"}}}), "step 1: unknown plan step \"fly\""},
        {nlohmann::json::array({{{"do", "couple"}}}), "the mission win panel is not shown after 1 steps"},
    };
    // Each case swaps only the plan of a spec that otherwise wins, so the failure comes from the
    // plan. The 60 second limit is what the first reason prints as "1 min 0 s". Reasons are
    // matched as substrings, which leaves the locomotive's final position open.
    for (const Case& c : cases) {
        MissionRunSpec spec = Planned("CouplingTutorial");
        spec.plan = c.plan;
        spec.stepLimit = 60.0;
        const MissionRunResult result = PlayMission(spec);
        EXPECT_FALSE(result.passed);
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
    }
}

}  // namespace
