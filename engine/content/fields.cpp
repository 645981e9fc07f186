/*
 * Interprets the JSON forms that take more than a single type check: references, rotations,
 * colours and registered records. ResolveReference and LoadRecord report problems to the context
 * themselves, while ReadRotation and ReadColor only return false, leave their output untouched and
 * let the calling codec word the message. LoadRecord passes each key to the field's registered
 * loader, which can lead back into LoadRecord for a nested record, so context.field is extended on
 * the way in and restored on the way out.
 */
#include "engine/content/fields.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/content/asset_database.h"
#include "engine/content/content_loader.h"

namespace engine {

using nlohmann::json;

// The phrases carry their own article because callers append them to messages such as "expected a
// string, got an array".
std::string JsonTypeName(const json& value) {
    switch (value.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "a whole number";
        case json::value_t::number_float: return "a number";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        default: return "an unusable value";
    }
}

// Prefers the registered name. Otherwise it demangles the compiler's name and keeps what follows
// the last "::", so "game::Lamp" becomes "Lamp"; if demangling fails, the raw name is used.
std::string TypeDisplayName(const std::type_info& type) {
    if (const TypeInfo* info = TypeRegistry::FindByType(type)) return info->name;
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it must be released with free and not
    // delete.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Returns null only after an error. isAsset turns true as soon as an "asset" key is seen, even if
// loading then fails, and that key takes precedence over "ref". With "component", the result is
// that component and not the object holding it.
Object* ResolveReference(const json& value, LoadContext& context, bool& isAsset) {
    isAsset = false;
    if (value.is_object() && value.contains("asset")) {
        isAsset = true;
        if (!value["asset"].is_string()) {
            context.Error("\"asset\" must be a path string");
            return nullptr;
        }
        if (!context.assets()) {
            context.Error("assets cannot be referenced here");
            return nullptr;
        }
        // A path written in content stays in the content folders; code may load from anywhere.
        if (std::string outside = context.assets()->PathProblem(value["asset"].get<std::string>()); !outside.empty()) {
            context.Error(outside);
            return nullptr;
        }
        return context.assets()->Load(value["asset"].get<std::string>(), context);
    }
    if (!value.is_object() || !value.contains("ref") || !value["ref"].is_string()) {
        context.Error("expected {\"ref\": \"#id\"} or {\"asset\": \"path\"}, got " + JsonTypeName(value));
        return nullptr;
    }
    const std::string id = value["ref"].get<std::string>();
    Object* target = context.ResolveId(id);
    if (!target) {
        context.Error("the reference " + id + " points at no object of this file");
        return nullptr;
    }
    if (value.contains("component")) {
        if (!value["component"].is_string()) {
            context.Error("\"component\" must be a type name");
            return nullptr;
        }
        const std::string typeName = value["component"].get<std::string>();
        auto* object = dynamic_cast<GameObject*>(target);
        Component* component = object ? GetComponentByTypeName(*object, typeName) : nullptr;
        if (!component) {
            context.Error("the object " + id + " has no " + typeName);
            return nullptr;
        }
        return component;
    }
    return target;
}

bool ReadRotation(const json& value, glm::quat& out) {
    if (value.is_array() && value.size() == 3) {
        for (const auto& v : value)
            if (!v.is_number()) return false;
        const glm::vec3 r =
            glm::radians(glm::vec3(value[0].get<float>(), value[1].get<float>(), value[2].get<float>()));
        // Quaternion products apply from right to left, so the roll about z comes first and the
        // turn about y last; swapping factors changes the result when several angles are set. [0,
        // 90, 0] gives w and y of about 0.707 and zero for x and z.
        out = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
              glm::angleAxis(r.z, glm::vec3(0, 0, 1));
        return true;
    }
    if (value.is_object() && value.size() == 4) {
        for (const char* k : {"x", "y", "z", "w"})
            if (!value.contains(k) || !value[k].is_number()) return false;
        // The glm constructor takes w first. Normalizing lets content give any scale: w = 2 with
        // the rest 0 becomes w = 1.
        out = glm::normalize(glm::quat(value["w"].get<float>(), value["x"].get<float>(), value["y"].get<float>(),
                                       value["z"].get<float>()));
        return true;
    }
    return false;
}

bool ReadColor(const json& value, glm::vec4& out) {
    if (value.is_string()) {
        const std::string s = value.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        auto channel = [&](std::size_t at) {
            return static_cast<float>(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
        };
        // Must pass before channel is called, because strtol would stop quietly at a bad digit and
        // return a partial number.
        for (std::size_t i = 1; i < s.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
        // "#ff8000" gives 1, 128/255 (about 0.502), 0 and an alpha of 1. Array input below is
        // taken as written, neither divided by 255 nor clamped.
        out = {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f};
        return true;
    }
    if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        for (const auto& v : value)
            if (!v.is_number()) return false;
        out = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
               value.size() == 4 ? value[3].get<float>() : 1.0f};
        return true;
    }
    return false;
}

// The object must really be of the type info describes. Keys absent from the JSON leave their
// members unchanged, and an unknown key does not stop the others. Inside a field "Lamp.sound", the
// key "volume" is reported as "Lamp.sound.volume".
void LoadRecord(const TypeInfo* info, void* object, const json& value, LoadContext& context) {
    const std::string field = context.field;
    if (!value.is_object()) {
        context.Error("expected an object, got " + JsonTypeName(value));
        return;
    }
    for (const auto& [key, item] : value.items()) {
        const FieldInfo* f = info->FindField(key);
        context.field = field + "." + key;
        if (!f) {
            context.field = field;
            context.Error("unknown field \"" + key + "\" of " + info->name);
            continue;
        }
        f->load(object, item, context);
    }
    context.field = field;
}

void RemapRecord(const TypeInfo* info, void* object, const RemapContext& remap) {
    for (const FieldInfo& f : info->fields)
        if (f.remap) f.remap(object, remap);
}

}  // namespace engine
