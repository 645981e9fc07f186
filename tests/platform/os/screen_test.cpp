/*
 * Checks that a changed sleep timeout reaches the registered listener, that setting the same value
 * again is not reported, and that quitting returns to the system setting.
 */
#include "platform/os/screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::Screen;
using platform::SleepTimeout;

TEST(Screen, FrontEndHearsEachChangeAndQuitGivesTheSettingBack) {
    std::vector<SleepTimeout> heard;
    Screen::SetListener([&](SleepTimeout value) { heard.push_back(value); });
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::SystemSetting);

    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);  // a second ad service in a later scene
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::NeverSleep);
    Screen::RestoreOnQuit();
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::SystemSetting);
    Screen::RestoreOnQuit();  // nothing left to restore

    // Two sets and two restores give two entries, because repeats are silent.
    EXPECT_EQ(heard, (std::vector<SleepTimeout>{SleepTimeout::NeverSleep, SleepTimeout::SystemSetting}));
    // The listener refers to the local vector, so it must go before the test returns.
    Screen::SetListener(nullptr);
}

}  // namespace
