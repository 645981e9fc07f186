#pragma once
#include <chrono>
#include <functional>
#include <thread>

namespace desktop {

// Where a frame pacer reads the time and how it waits: the steady clock and a sleeping thread in
// play; tests hand in a clock of their own.
struct PacerTiming {
    using Clock = std::chrono::steady_clock;
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
    std::function<void(Clock::time_point)> sleepUntil = [](Clock::time_point t) { std::this_thread::sleep_until(t); };
};

// Holds play to the display's rate when the display does not: a driver that ignores vsync would
// otherwise draw as fast as the cores allow. With working vsync the swap has already waited and
// the pacer waits no more.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // `refreshRate` in frames a second; 0 or less means unknown, taken as 60.
    explicit FramePacer(int refreshRate, PacerTiming timing = {})
        : period_(std::chrono::duration_cast<Clock::duration>(
              std::chrono::duration<double>(1.0 / (refreshRate > 0 ? refreshRate : 60)))),
          timing_(std::move(timing)) {}

    // Waits until a period has passed since the previous frame ended.
    void EndFrame() {
        const Clock::time_point now = timing_.now();
        next_ = next_ == Clock::time_point{} ? now + period_ : next_ + period_;
        // A frame that ran long starts the count again rather than rushing the next ones.
        if (next_ < now) next_ = now;
        timing_.sleepUntil(next_);
    }

    Clock::duration period() const { return period_; }

private:
    Clock::duration period_;
    PacerTiming timing_;
    Clock::time_point next_{};
};

}  // namespace desktop
