#pragma once
#include <functional>

namespace engine {

// Work that a worker thread hands back to the main thread. The frame loop runs everything posted
// so far once a frame, after LateUpdate, in the order it was posted.
class MainThread {
public:
    static void Post(std::function<void()> work);  // any thread
    static int Drain();                            // main thread; returns how many ran
};

}  // namespace engine
