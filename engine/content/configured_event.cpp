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
    const ListenerId id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void ConfiguredEvent::RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [&](const auto& entry) { return entry.first == id; });
}

void ConfiguredEvent::RemoveAllListeners() { listeners_.clear(); }

namespace {

const TypeInfo* TargetType(const std::string& component) { return TypeRegistry::Find(component); }

void* OperationTarget(GameObject* object, const std::string& component, const TypeInfo* info) {
    if (component == "GameObject") return object;
    Component* c = GetComponentByTypeName(*object, component);
    if (!c) return nullptr;
    // The operation belongs to `info`; the component may be of a derived type.
    return info->fromObject ? info->fromObject(c) : nullptr;
}

}  // namespace

bool InvokeOperation(GameObject* target, const std::string& component, const std::string& operation,
                     const Value& argument, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!target) return fail("the target object is gone");
    const TypeInfo* info = TargetType(component);
    const OperationInfo* op = info ? info->FindOperation(operation) : nullptr;
    if (!op) return fail(component + " has no operation " + operation);
    void* object = OperationTarget(target, component, info);
    if (!object) return fail("the object " + target->Path() + " has no " + component);
    op->invoke(object, argument);
    return true;
}

void ConfiguredEvent::Invoke(const Value& eventValue) const {
    // Snapshots: a call may rewire this very event.
    const auto calls_ = calls;
    const auto listeners = listeners_;
    for (const PersistentCall& call : calls_) {
        std::string error;
        const Value& argument = call.dynamicArgument ? eventValue : call.argument;
        if (!InvokeOperation(call.target.Get(), call.component, call.operation, argument, &error))
            Debug::LogError("configured call " + call.component + "." + call.operation + " skipped: " + error);
    }
    for (const auto& [id, listener] : listeners) listener(eventValue);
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
    std::vector<PersistentCall> calls;
    for (std::size_t i = 0; i < value.size(); ++i) {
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
        PersistentCall call;
        json target = node["target"].is_string() ? json{{"ref", node["target"]}} : node["target"];
        bool isAsset = false;
        auto* object = dynamic_cast<GameObject*>(ResolveReference(target, context, isAsset));
        if (!object) {
            if (context.ok()) context.Error("the call's target is not an object");
            continue;
        }
        call.target = object;
        call.component = node.value("component", std::string("GameObject"));
        call.operation = node["operation"].get<std::string>();
        call.dynamicArgument = node.value("dynamic", false);
        // Checked now, so a misspelt operation is a load error naming the object and operation.
        const TypeInfo* info = TypeRegistry::Find(call.component);
        const OperationInfo* op = info ? info->FindOperation(call.operation) : nullptr;
        if (!info) {
            context.Error("unknown component type \"" + call.component + "\"");
            continue;
        }
        if (!op) {
            context.Error(call.component + " has no operation \"" + call.operation + "\"");
            continue;
        }
        if (call.component != "GameObject" && !GetComponentByTypeName(*object, call.component)) {
            context.Error("the object " + object->name + " has no " + call.component);
            continue;
        }
        if (op->argument != ValueKind::None && !call.dynamicArgument) {
            if (!node.contains("argument")) {
                context.Error(call.component + "." + call.operation + " needs an argument (" +
                              ValueKindName(op->argument) + ")");
                continue;
            }
            if (!ReadArgument(node["argument"], op->argument, call.argument, context)) continue;
        } else if (node.contains("argument") && !call.dynamicArgument) {
            context.Error(call.component + "." + call.operation + " takes no argument");
            continue;
        }
        calls.push_back(std::move(call));
    }
    context.field = field;
    out.calls = std::move(calls);
}

void FieldCodec<ConfiguredEvent>::Remap(ConfiguredEvent& event, const RemapContext& remap) {
    for (PersistentCall& call : event.calls) {
        FieldCodec<Ref<GameObject>>::Remap(call.target, remap);
        if (auto* ref = std::get_if<Ref<Object>>(&call.argument)) {
            if (Object* copy = remap.Find(ref->id())) *ref = Ref<Object>(copy);
        }
    }
}

}  // namespace engine
