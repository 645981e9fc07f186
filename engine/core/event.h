#pragma once
#include <algorithm>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

namespace engine {

// A target and one of its operations; two delegates are equal when both match, so a subscriber
// can remove exactly what it added. A delegate whose target object has been destroyed is skipped.
template <class... Args>
class Delegate {
public:
    template <auto Method, class T>
    static Delegate Bind(T* target) {
        Delegate d;
        d.target_ = target;
        d.thunk_ = [](void* t, Args... args) { (static_cast<T*>(t)->*Method)(args...); };
        if constexpr (std::is_base_of_v<Object, T>) d.owner_ = static_cast<Object*>(target)->id();
        return d;
    }
    template <void (*Function)(Args...)>
    static Delegate Of() {
        Delegate d;
        d.thunk_ = [](void*, Args... args) { Function(args...); };
        return d;
    }

    void operator()(Args... args) const {
        if (owner_ && !Object::Find(owner_)) return;
        thunk_(target_, args...);
    }
    bool operator==(const Delegate& other) const { return target_ == other.target_ && thunk_ == other.thunk_; }

private:
    void* target_ = nullptr;
    void (*thunk_)(void*, Args...) = nullptr;
    ObjectId owner_;
};

// A static broadcast of game-wide happenings. Adding appends; removing drops the last equal
// delegate; raising calls a snapshot, so subscribers may add or remove themselves while it runs.
template <class... Args>
class Event {
public:
    using Handler = Delegate<Args...>;

    void Add(const Handler& handler) { handlers_.push_back(handler); }
    void Remove(const Handler& handler) {
        auto it = std::find(handlers_.rbegin(), handlers_.rend(), handler);
        if (it != handlers_.rend()) handlers_.erase(std::next(it).base());
    }
    Event& operator+=(const Handler& handler) {
        Add(handler);
        return *this;
    }
    Event& operator-=(const Handler& handler) {
        Remove(handler);
        return *this;
    }
    void Invoke(Args... args) const {
        const auto snapshot = handlers_;
        for (const auto& handler : snapshot) handler(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }
    bool empty() const { return handlers_.empty(); }
    std::size_t size() const { return handlers_.size(); }
    void Clear() { handlers_.clear(); }

private:
    std::vector<Handler> handlers_;
};

}  // namespace engine
