#pragma once
#include <functional>

namespace platform {

enum class SleepTimeout {
    NeverSleep,     // the screen neither dims nor sleeps while the game runs
    SystemSetting,  // the desktop's own power settings apply
};

// The screen-sleep wish of the game. The game sets it; the front end honours it (it inhibits the
// screen saver while the value is NeverSleep) through its listener. Main thread.
class Screen {
public:
    static void SetSleepTimeout(SleepTimeout value);
    static SleepTimeout sleepTimeout();

    // The app calls this when it quits, after the game's own quit handlers, so the desktop gets
    // its setting back even if no behaviour restored it.
    static void RestoreOnQuit();

    // Called with the new value on every change (not on a set to the current value). nullptr
    // removes it.
    using Listener = std::function<void(SleepTimeout)>;
    static void SetListener(Listener listener);
};

}  // namespace platform
