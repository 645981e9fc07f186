/*
 * Holds the game's screen-sleep wish and tells one listener when it changes.
 */
#include "platform/os/screen.h"

namespace platform {
namespace {
SleepTimeout current = SleepTimeout::SystemSetting;
Screen::Listener listener;
}  // namespace

void Screen::SetSleepTimeout(SleepTimeout value) {
    if (value == current) return;
    // Stored before the listener runs, so sleepTimeout() already returns the new value inside it.
    current = value;
    if (listener) listener(value);
}

SleepTimeout Screen::sleepTimeout() { return current; }

void Screen::RestoreOnQuit() { SetSleepTimeout(SleepTimeout::SystemSetting); }

// The new listener is not told the current value.
void Screen::SetListener(Listener newListener) { listener = std::move(newListener); }

}  // namespace platform
