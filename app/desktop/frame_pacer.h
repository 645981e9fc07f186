#pragma once
#include <chrono>
#include <thread>

namespace desktop {

// Holds play to the display's rate when the display does not: a driver that ignores vsync would
// otherwise draw as fast as the cores allow. With working vsync the swap has already waited and
// the pacer waits no more.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // `refreshRate` in frames a second; 0 or less means unknown, taken as 60.
    explicit FramePacer(int refreshRate)
        : period_(std::chrono::duration_cast<Clock::duration>(
              std::chrono::duration<double>(1.0 / (refreshRate > 0 ? refreshRate : 60)))) {}

    // Waits until a period has passed since the previous frame ended.
    void EndFrame() {
        const Clock::time_point now = Clock::now();
        next_ = next_ == Clock::time_point{} ? now + period_ : next_ + period_;
        // A frame that ran long starts the count again rather than rushing the next ones.
        if (next_ < now) next_ = now;
        std::this_thread::sleep_until(next_);
    }

    Clock::duration period() const { return period_; }

private:
    Clock::duration period_;
    Clock::time_point next_{};
};

}  // namespace desktop
