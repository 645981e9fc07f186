// An acknowledged write survives the process being killed at any moment.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "engine/core/log.h"
#include "platform/stores/progress_store.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::TempDir;

using platform::ProgressStore;

// The child's loop: every value it reports through `ack` has been written and acknowledged.
[[noreturn]] void WriteUntilKilled(const std::filesystem::path& dir, int ack) {
    ProgressStore::Opened opened = ProgressStore::Open(dir);
    if (!opened.store) _exit(2);
    for (std::int32_t i = 1;; ++i) {
        if (!opened.store->SetInt("counter", i)) _exit(3);
        const std::int32_t array[] = {i, -i, i};
        if (!opened.store->SaveArray("array", array)) _exit(3);
        if (write(ack, &i, sizeof i) != sizeof i) _exit(4);
    }
}

TEST(ProgressStoreKill, EveryAcknowledgedValueSurvivesSigkill) {
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        int ack[2];
        ASSERT_EQ(pipe(ack), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ack[0]);
            WriteUntilKilled(dir.path(), ack[1]);
        }
        close(ack[1]);

        // From the first instant on: some rounds end while the store is still being created.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);

        std::int32_t acknowledged = 0;
        std::int32_t value;
        while (read(ack[0], &value, sizeof value) == sizeof value) acknowledged = value;
        close(ack[0]);

        engine::LogRecorder log;
        ProgressStore::Opened reopened = ProgressStore::Open(dir.path());
        ASSERT_TRUE(reopened.store) << reopened.message;
        EXPECT_TRUE(log.Errors().empty()) << "a killed writer leaves no damage";

        // The write after the last acknowledged one may or may not have landed; nothing earlier is lost.
        const std::int32_t counter = reopened.store->GetInt("counter").value_or(0);
        EXPECT_GE(counter, acknowledged);
        EXPECT_LE(counter, acknowledged + 1);
        const auto array = reopened.store->LoadArray("array");
        if (acknowledged > 0) {
            ASSERT_TRUE(array);
        }
        if (array) {
            ASSERT_EQ(array->size(), 3u);
            EXPECT_GE((*array)[0], acknowledged);
            EXPECT_LE((*array)[0], counter);
            EXPECT_EQ((*array)[1], -(*array)[0]);
            EXPECT_EQ((*array)[2], (*array)[0]);
        }
    }
}

}  // namespace
