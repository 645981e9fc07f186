/*
 * Lets an event run operations that were wired by name in content or in code, followed by its
 * listeners. The JSON loader and AddCall both go through PersistentCall::Make, which resolves the
 * names and checks the argument once and keeps the results, so Run only has to see whether the
 * receiver still exists. Remap redirects the kept references after objects are copied.
 * InvokeOperation is the separate one-off route: it resolves the names on every use and stores
 * nothing.
 */
#include "engine/content/configured_event.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {

using nlohmann::json;

ConfiguredEvent::ListenerId ConfiguredEvent::AddListener(std::function<void()> listener) {
    return AddListener(
        std::function<void(const Value&)>([listener = std::move(listener)](const Value&) { listener(); }));
}

ConfiguredEvent::ListenerId ConfiguredEvent::AddListener(std::function<void(const Value&)> listener) {
    // Both other overloads end up here, so all ids come from one counter. An id that was already
    // removed matches nothing in RemoveListener.
    const ListenerId id = nextId_++;
    listeners_.push_back({id, {}, std::move(listener)});
    return id;
}

ConfiguredEvent::ListenerId ConfiguredEvent::AddListener(const Object& owner, std::function<void()> listener) {
    const ListenerId id = AddListener(std::move(listener));
    // AddListener has just appended the entry, so back() is the new one. The owner is stored by id
    // rather than by pointer, which lets Invoke find out whether it still exists.
    listeners_.back().owner = owner.id();
    return id;
}

void ConfiguredEvent::RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [&](const Listener& entry) { return entry.id == id; });
}

void ConfiguredEvent::RemoveAllListeners() { listeners_.clear(); }

std::string ConfiguredEvent::AddCall(GameObject* target, std::string component, std::string operation, Value argument,
                                     bool dynamicArgument) {
    std::string error;
    auto call = PersistentCall::Make(target, std::move(component), std::move(operation), std::move(argument),
                                     dynamicArgument, error);
    // On failure nothing is added and the returned text says why; an empty string means success.
    if (call) calls.push_back(std::move(*call));
    return error;
}

std::optional<PersistentCall> PersistentCall::Make(GameObject* target, std::string component, std::string operation,
                                                   Value argument, bool dynamicArgument, std::string& error) {
    if (!target) {
        error = "the call has no target object";
        return std::nullopt;
    }
    const TypeInfo* info = TypeRegistry::Find(component);
    if (!info) {
        error = "unknown component type \"" + component + "\"";
        return std::nullopt;
    }
    const OperationInfo* op = info->FindOperation(operation);
    if (!op) {
        error = component + " has no operation \"" + operation + "\"";
        return std::nullopt;
    }
    Object* receiver = target;
    // "GameObject" names the target itself, not one of its components. For a component fromObject
    // must exist, because Run calls it without a test.
    if (component != "GameObject") {
        receiver = GetComponentByTypeName(*target, component);
        if (!receiver || !info->fromObject) {
            error = "the object " + target->name + " has no " + component;
            return std::nullopt;
        }
    }
    // The kinds must be equal, with no conversion between Int and Float. A dynamic argument is
    // only known when the event fires, so it is not checked.
    if (!dynamicArgument && ValueKindOf(argument) != op->argument) {
        error =
            component + "." + operation +
            (op->argument == ValueKind::None ? std::string(" takes no argument")
                                             : " needs an argument (" + std::string(ValueKindName(op->argument)) + ")");
        return std::nullopt;
    }
    PersistentCall call;
    call.target = target;
    call.component = std::move(component);
    call.operation = std::move(operation);
    call.argument = std::move(argument);
    call.dynamicArgument = dynamicArgument;
    call.receiver_ = receiver;
    call.type_ = info;
    call.op_ = op;
    return call;
}

bool PersistentCall::Run(const Value& eventValue) const {
    Object* receiver = receiver_.Get();
    if (!receiver || !op_) return false;
    // invoke takes an untyped pointer, so it must already point to the right type. Going from
    // Object* directly to void* could give a different address, hence the cast to GameObject*
    // first or the type's own fromObject.
    void* self = component == "GameObject" ? static_cast<void*>(static_cast<GameObject*>(receiver))
                                           : type_->fromObject(receiver);
    op_->invoke(self, dynamicArgument ? eventValue : argument);
    return true;
}

namespace {

void* OperationTarget(GameObject* object, const std::string& component, const TypeInfo* info) {
    if (component == "GameObject") return object;
    Component* c = GetComponentByTypeName(*object, component);
    if (!c) return nullptr;
    // The operation belongs to `info`; the component may be of a derived type.
    return info->fromObject ? info->fromObject(c) : nullptr;
}

}  // namespace

// Unlike Make, this does not compare the argument's kind with op->argument, so the caller must
// pass a matching one. error may be null and is written only on failure.
bool InvokeOperation(GameObject* target, const std::string& component, const std::string& operation,
                     const Value& argument, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!target) return fail("the target object is gone");
    const TypeInfo* info = TypeRegistry::Find(component);
    const OperationInfo* op = info ? info->FindOperation(operation) : nullptr;
    if (!op) return fail(component + " has no operation " + operation);
    void* object = OperationTarget(target, component, info);
    if (!object) return fail("the object " + target->Path() + " has no " + component);
    op->invoke(object, argument);
    return true;
}

void ConfiguredEvent::Invoke(const Value& eventValue) const {
    // Snapshots: a call may rewire this very event. Calls and listeners whose target is gone are
    // skipped, as Event delegates are.
    const auto wired = calls;
    const auto listeners = listeners_;
    // Calls run before listeners, each in list order. What a handler adds or removes takes effect
    // at the next Invoke.
    for (const PersistentCall& call : wired) call.Run(eventValue);
    for (const Listener& listener : listeners)
        if (!listener.owner || Object::Find(listener.owner)) listener.call(eventValue);
}

namespace {

bool ReadArgument(const json& value, ValueKind kind, Value& out, LoadContext& context) {
    switch (kind) {
        case ValueKind::None: out = {}; return true;
        case ValueKind::Bool:
            if (!value.is_boolean()) break;
            out = value.get<bool>();
            return true;
        case ValueKind::Int:
            if (!value.is_number_integer()) break;
            out = value.get<int>();
            return true;
        case ValueKind::Float:
            // is_number also accepts whole numbers, so 3 is read as 3.0; the Int case above
            // refuses 3.5.
            if (!value.is_number()) break;
            out = value.get<float>();
            return true;
        case ValueKind::String:
            if (!value.is_string()) break;
            out = value.get<std::string>();
            return true;
        case ValueKind::Object: {
            if (value.is_null()) {
                out = Ref<Object>();
                return true;
            }
            bool isAsset = false;
            Object* target = ResolveReference(value, context, isAsset);
            if (!target) return false;
            out = Ref<Object>(target);
            return true;
        }
    }
    context.Error(std::string("the argument must be ") + ValueKindName(kind) + ", got " + JsonTypeName(value));
    return false;
}

}  // namespace

// [{"target": "#id", "component": "Type", "operation": "Name", "argument": value}, ...]
void FieldCodec<ConfiguredEvent>::Load(const json& value, ConfiguredEvent& out, LoadContext& context) {
    if (!value.is_array()) return context.Error("expected an array of calls, got " + JsonTypeName(value));
    const std::string field = context.field;
    // Good calls gather here and replace out.calls at the end. A bad entry is reported and
    // skipped, so the entries after it are still checked.
    std::vector<PersistentCall> calls;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Errors name the entry, as in "onClick[2]"; the plain name is put back after the loop for
        // whoever uses the context next.
        context.field = field + "[" + std::to_string(i) + "]";
        const json& node = value[i];
        if (!node.is_object() || !node.contains("target") || !node.contains("operation") ||
            !node["operation"].is_string()) {
            context.Error("a call needs \"target\" and \"operation\"");
            continue;
        }
        for (const auto& [key, v] : node.items())
            if (key != "target" && key != "component" && key != "operation" && key != "argument" && key != "dynamic")
                context.Error("unknown key \"" + key + "\"");
        // "#door" is short for {"ref": "#door"}; any other form goes to ResolveReference as
        // written.
        json target = node["target"].is_string() ? json{{"ref", node["target"]}} : node["target"];
        bool isAsset = false;
        auto* object = dynamic_cast<GameObject*>(ResolveReference(target, context, isAsset));
        if (!object) {
            // Added only while the context has no error, so a failed lookup that has reported
            // itself gets no second message.
            if (context.ok()) context.Error("the call's target is not an object");
            continue;
        }
        const std::string component = node.value("component", std::string("GameObject"));
        const std::string operation = node["operation"].get<std::string>();
        const bool dynamicArgument = node.value("dynamic", false);
        // Checked now, so a misspelt operation is a load error naming the object and operation.
        const TypeInfo* info = TypeRegistry::Find(component);
        const OperationInfo* op = info ? info->FindOperation(operation) : nullptr;
        Value argument;
        // An unknown operation leaves op null, skips both branches and is reported by Make below.
        // With "dynamic" true, an "argument" in the entry is ignored.
        if (op && op->argument != ValueKind::None && !dynamicArgument) {
            if (!node.contains("argument")) {
                context.Error(component + "." + operation + " needs an argument (" + ValueKindName(op->argument) + ")");
                continue;
            }
            if (!ReadArgument(node["argument"], op->argument, argument, context)) continue;
        } else if (op && node.contains("argument") && !dynamicArgument) {
            context.Error(component + "." + operation + " takes no argument");
            continue;
        }
        std::string error;
        auto call = PersistentCall::Make(object, component, operation, std::move(argument), dynamicArgument, error);
        if (!call) {
            context.Error(error);
            continue;
        }
        calls.push_back(std::move(*call));
    }
    context.field = field;
    out.calls = std::move(calls);
}

void FieldCodec<ConfiguredEvent>::Remap(ConfiguredEvent& event, const RemapContext& remap) {
    for (PersistentCall& call : event.calls) {
        FieldCodec<Ref<GameObject>>::Remap(call.target, remap);
        // The receiver may be a component of the target, so it is looked up on its own. Where Find
        // returns null the reference stays as it was, so a call can still point at an object that
        // was not copied.
        if (Object* copy = remap.Find(call.receiver_.id())) call.receiver_ = Ref<Object>(copy);
        if (auto* ref = std::get_if<Ref<Object>>(&call.argument)) {
            if (Object* copy = remap.Find(ref->id())) *ref = Ref<Object>(copy);
        }
    }
}

}  // namespace engine
