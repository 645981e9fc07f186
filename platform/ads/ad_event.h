#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform::ads {
namespace detail {
class Network;
}

// An ad's event: handlers run in the order they were added. Only the network raises it, and it
// raises a snapshot, so a handler may add or remove handlers, or destroy the ad, while it runs.
template <typename... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Handle = std::uint64_t;

    Handle Add(Handler handler) {
        const Handle handle = ++lastHandle_;
        handlers_.emplace_back(handle, std::move(handler));
        return handle;
    }
    Handle operator+=(Handler handler) { return Add(std::move(handler)); }

    // Returns false when the handle is not (or no longer) added.
    bool Remove(Handle handle) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
            if (it->first == handle) {
                handlers_.erase(it);
                return true;
            }
        }
        return false;
    }

    void Clear() { handlers_.clear(); }
    std::size_t Count() const { return handlers_.size(); }

private:
    friend class detail::Network;

    void Raise(Args... args) const {
        const auto snapshot = handlers_;
        for (const auto& entry : snapshot)
            if (entry.second) entry.second(args...);
    }

    std::vector<std::pair<Handle, Handler>> handlers_;
    Handle lastHandle_ = 0;
};

}  // namespace platform::ads
