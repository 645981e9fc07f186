#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/content/fields.h"
#include "engine/content/value.h"
#include "engine/core/game_object.h"

namespace engine {

// One call wired in content: an operation of a component (or of the object itself, component
// "GameObject") on a target object, with at most one fixed argument.
struct PersistentCall {
    Ref<GameObject> target;
    std::string component;  // type name; "GameObject" for the object's own operations
    std::string operation;
    Value argument;
    // Pass the event's own value (a slider's value, a dropdown's index) instead of `argument`.
    bool dynamicArgument = false;
};

// A step list wired in content (a button's click, a mission step) plus listeners added at run time.
// Copying an event (as template copying does) copies the wired calls, never the listeners.
class ConfiguredEvent {
public:
    ConfiguredEvent() = default;
    ConfiguredEvent(const ConfiguredEvent& other) : calls(other.calls) {}
    ConfiguredEvent& operator=(const ConfiguredEvent& other) {
        calls = other.calls;
        return *this;
    }

    std::vector<PersistentCall> calls;

    using ListenerId = int;
    ListenerId AddListener(std::function<void()> listener);
    ListenerId AddListener(std::function<void(const Value&)> listener);
    void RemoveListener(ListenerId id);
    void RemoveAllListeners();
    int GetPersistentEventCount() const { return static_cast<int>(calls.size()); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    // Runs the wired calls in order, then the listeners. A call whose target or operation is gone
    // is logged as an error and skipped; the rest still run.
    void Invoke(const Value& eventValue = {}) const;

private:
    std::vector<std::pair<ListenerId, std::function<void(const Value&)>>> listeners_;
    ListenerId nextId_ = 1;
};

// Runs one operation by name on an object (used by configured events and by tools).
bool InvokeOperation(GameObject* target, const std::string& component, const std::string& operation,
                     const Value& argument, std::string* error = nullptr);

template <>
struct FieldCodec<ConfiguredEvent> {
    static void Load(const nlohmann::json& value, ConfiguredEvent& out, LoadContext& context);
    static void Remap(ConfiguredEvent& event, const RemapContext& remap);
};

}  // namespace engine
