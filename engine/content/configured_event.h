#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/fields.h"
#include "engine/content/value.h"
#include "engine/core/game_object.h"

namespace engine {

struct OperationInfo;
struct TypeInfo;
class ConfiguredEvent;

// One call wired in content: an operation of a component (or of the object itself, component
// "GameObject") on a target object, with at most one fixed argument. The operation and the
// component that receives it are found once, when the call is made (PersistentCall::Make).
class PersistentCall {
public:
    // The call, or nothing with the reason in `error`: unknown type or operation, no such component
    // on the target, or an argument of the wrong kind.
    static std::optional<PersistentCall> Make(GameObject* target, std::string component, std::string operation,
                                              Value argument, bool dynamicArgument, std::string& error);

    Ref<GameObject> target;
    std::string component;  // type name; "GameObject" for the object's own operations
    std::string operation;
    Value argument;
    // Pass the event's own value (a slider's value, a dropdown's index) instead of `argument`.
    bool dynamicArgument = false;

    // Runs the call; false (and nothing happens) when its receiver has been destroyed.
    bool Run(const Value& eventValue) const;

private:
    friend struct FieldCodec<ConfiguredEvent>;
    PersistentCall() = default;
    Ref<Object> receiver_;  // the component (or the object) the operation belongs to
    const TypeInfo* type_ = nullptr;
    const OperationInfo* op_ = nullptr;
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
    // Appends a wired call made in code; returns the reason when it cannot be made (see Make).
    std::string AddCall(GameObject* target, std::string component, std::string operation, Value argument = {},
                        bool dynamicArgument = false);

    using ListenerId = int;
    ListenerId AddListener(std::function<void()> listener);
    ListenerId AddListener(std::function<void(const Value&)> listener);
    // A listener that belongs to `owner`: skipped once the owner is destroyed, as Event delegates are.
    ListenerId AddListener(const Object& owner, std::function<void()> listener);
    void RemoveListener(ListenerId id);
    void RemoveAllListeners();
    int GetPersistentEventCount() const { return static_cast<int>(calls.size()); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    // Runs the wired calls in order, then the listeners. A call or listener whose target has been
    // destroyed is skipped; the rest still run.
    void Invoke(const Value& eventValue = {}) const;

private:
    struct Listener {
        ListenerId id;
        ObjectId owner;  // none: the listener lives as long as the event
        std::function<void(const Value&)> call;
    };
    std::vector<Listener> listeners_;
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
