/*
 * Picks, from a member's static type, the code that reads it from JSON and remaps its references.
 * MakeField and MakeFieldAt wrap that choice in closures over void pointers, so TypeInfo can list
 * members of different types side by side. Vector and map codecs call the codec of their element
 * type, and types with no specialisation go through the type registry as records. A codec reports
 * a bad value through the context and returns, so the remaining fields are still read. Remap does
 * nothing for plain values; it matters for Ref and for whatever contains one.
 */
#pragma once
// Codecs for editor-set fields: how each field type reads from content and how its references
// are remapped in a template copy. A class lists its fields once with FIELD(name); the type of the
// member picks the codec.
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "engine/content/load_context.h"
#include "engine/content/type_registry.h"
#include "engine/core/game_object.h"

namespace engine {

std::string JsonTypeName(const nlohmann::json& value);
std::string TypeDisplayName(const std::type_info& type);
// Resolves {"ref": "#id", "component": "Type"?} or {"asset": "path"} to an object, or reports why not.
Object* ResolveReference(const nlohmann::json& value, LoadContext& context, bool& isAsset);
// Euler degrees [x, y, z] (applied z, x, y) or a quaternion {"x","y","z","w"}.
bool ReadRotation(const nlohmann::json& value, glm::quat& out);
bool ReadColor(const nlohmann::json& value, glm::vec4& out);  // [r,g,b,a], [r,g,b] or "#rrggbb[aa]"

// Names for enum fields; specialise to allow names in content (numbers always work).
template <class E>
struct EnumNames {
    // With these defaults the enum codec refuses every string, as there is no name to match, and
    // accepts any whole number that fits the underlying type.
    static constexpr std::pair<const char*, E>* names = nullptr;
    static constexpr int count = 0;
};

// Plain records (SFX, VFX, ...) registered with RAILDUTY_RECORD: read field by field.
void LoadRecord(const TypeInfo* info, void* object, const nlohmann::json& value, LoadContext& context);
void RemapRecord(const TypeInfo* info, void* object, const RemapContext& remap);

// The general case is a registered record; the specialisations below cover everything else.
template <class T, class = void>
struct FieldCodec {
    // Reached by any type without a specialisation, so a missing registration shows up here at
    // load time and not when compiling. Remap skips such a type without a message.
    static void Load(const nlohmann::json& value, T& out, LoadContext& context) {
        const TypeInfo* info = TypeRegistry::FindByType(typeid(T));
        if (!info) {
            context.Error("the field type " + TypeDisplayName(typeid(T)) + " is not registered");
            return;
        }
        LoadRecord(info, &out, value, context);
    }
    static void Remap(T& value, const RemapContext& remap) {
        if (const TypeInfo* info = TypeRegistry::FindByType(typeid(T))) RemapRecord(info, &value, remap);
    }
};

template <>
struct FieldCodec<bool> {
    static void Load(const nlohmann::json& value, bool& out, LoadContext& context) {
        if (!value.is_boolean()) return context.Error("expected true or false, got " + JsonTypeName(value));
        out = value.get<bool>();
    }
    static void Remap(bool&, const RemapContext&) {}
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    // The JSON library keeps unsigned and signed integers apart, so each is compared in its own
    // 64-bit type. For a std::uint8_t field, 300 fails against the maximum 255 and -1 fails
    // against the minimum 0. The signed upper test is skipped for unsigned fields, because the
    // largest std::uint64_t cast to std::int64_t would become -1 and refuse valid numbers. A value
    // written as 3.0 is a float in JSON and is refused as well.
    static void Load(const nlohmann::json& value, T& out, LoadContext& context) {
        if (!value.is_number_integer()) return context.Error("expected a whole number, got " + JsonTypeName(value));
        // Out of range would wrap silently (a price of 2^32 reads as 0); refuse it instead.
        const bool fits =
            value.is_number_unsigned()
                ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())
                : value.get<std::int64_t>() >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
                      (std::is_unsigned_v<T> ||
                       value.get<std::int64_t>() <= static_cast<std::int64_t>(std::numeric_limits<T>::max()));
        if (!fits) return context.Error("the number " + value.dump() + " does not fit the field");
        out = value.get<T>();
    }
    static void Remap(T&, const RemapContext&) {}
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Load(const nlohmann::json& value, T& out, LoadContext& context) {
        // Whole numbers pass too, so content may write 2 for 2.0.
        if (!value.is_number()) return context.Error("expected a number, got " + JsonTypeName(value));
        out = value.get<T>();
    }
    static void Remap(T&, const RemapContext&) {}
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Load(const nlohmann::json& value, E& out, LoadContext& context) {
        if (value.is_number_integer()) {
            // A number must name one of the values; any other would pass every switch unhandled.
            using Underlying = std::underlying_type_t<E>;
            Underlying number{};
            // The integer codec returns nothing, so a grown error count is the only sign that it
            // refused the number. Going on regardless would treat the initial 0 as the value read.
            const std::size_t errorsBefore = context.errors().size();
            FieldCodec<Underlying>::Load(value, number, context);
            if (context.errors().size() != errorsBefore) return;
            const E candidate = static_cast<E>(number);
            bool known = EnumNames<E>::count == 0;  // without names there is no list to check against
            for (int i = 0; i < EnumNames<E>::count && !known; ++i) known = EnumNames<E>::names[i].second == candidate;
            if (!known) return context.Error("the number " + value.dump() + " is not one of the field's values");
            out = candidate;
            return;
        }
        if (value.is_string()) {
            // Names must match exactly, including case. Two names may share one value, and the
            // first entry wins if a name is repeated.
            for (int i = 0; i < EnumNames<E>::count; ++i) {
                if (value.get<std::string>() == EnumNames<E>::names[i].first) {
                    out = EnumNames<E>::names[i].second;
                    return;
                }
            }
            return context.Error("unknown value \"" + value.get<std::string>() + "\"");
        }
        context.Error("expected a name or a number, got " + JsonTypeName(value));
    }
    static void Remap(E&, const RemapContext&) {}
};

template <>
struct FieldCodec<std::string> {
    static void Load(const nlohmann::json& value, std::string& out, LoadContext& context) {
        if (!value.is_string()) return context.Error("expected a string, got " + JsonTypeName(value));
        out = value.get<std::string>();
    }
    static void Remap(std::string&, const RemapContext&) {}
};

// Reads exactly N numbers into consecutive floats. The vector codecs pass &out.x, which relies on
// glm storing x, y and z next to each other.
template <int N>
void LoadFloats(const nlohmann::json& value, float* out, LoadContext& context) {
    if (!value.is_array() || value.size() != N)
        return context.Error("expected an array of " + std::to_string(N) + " numbers, got " + JsonTypeName(value));
    for (int i = 0; i < N; ++i) {
        if (!value[i].is_number()) return context.Error("expected numbers in the array");
        out[i] = value[i].get<float>();
    }
}

template <>
struct FieldCodec<glm::vec2> {
    static void Load(const nlohmann::json& v, glm::vec2& out, LoadContext& c) { LoadFloats<2>(v, &out.x, c); }
    static void Remap(glm::vec2&, const RemapContext&) {}
};
template <>
struct FieldCodec<glm::vec3> {
    static void Load(const nlohmann::json& v, glm::vec3& out, LoadContext& c) { LoadFloats<3>(v, &out.x, c); }
    static void Remap(glm::vec3&, const RemapContext&) {}
};
template <>
struct FieldCodec<glm::vec4> {
    // Every vec4 field is read as a colour, so three numbers are accepted with a fourth value of
    // 1, and a hex string works too.
    static void Load(const nlohmann::json& v, glm::vec4& out, LoadContext& c) {
        if (!ReadColor(v, out)) c.Error("expected [r, g, b, a], [r, g, b] or \"#rrggbb\", got " + JsonTypeName(v));
    }
    static void Remap(glm::vec4&, const RemapContext&) {}
};
template <>
struct FieldCodec<glm::quat> {
    static void Load(const nlohmann::json& v, glm::quat& out, LoadContext& c) {
        if (!ReadRotation(v, out)) c.Error("expected Euler degrees [x, y, z] or {x, y, z, w}, got " + JsonTypeName(v));
    }
    static void Remap(glm::quat&, const RemapContext&) {}
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Load(const nlohmann::json& value, std::vector<T>& out, LoadContext& context) {
        if (!value.is_array()) return context.Error("expected an array, got " + JsonTypeName(value));
        // Elements are read into a fresh vector that then replaces the old contents, so content
        // never appends to defaults. A value that is no array leaves the field as it was, while a
        // refused element keeps its place, so later indices do not shift. T must be default
        // constructible.
        std::vector<T> items(value.size());
        const std::string field = context.field;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // The third element of "Route.stops" is reported as "Route.stops[2]". The saved prefix
            // is used each time because a nested codec may change context.field.
            context.field = field + "[" + std::to_string(i) + "]";
            FieldCodec<T>::Load(value[i], items[i], context);
        }
        context.field = field;
        out = std::move(items);
    }
    static void Remap(std::vector<T>& items, const RemapContext& remap) {
        for (auto& item : items) FieldCodec<T>::Remap(item, remap);
    }
};

template <class T>
struct FieldCodec<std::map<std::string, T>> {
    static void Load(const nlohmann::json& value, std::map<std::string, T>& out, LoadContext& context) {
        if (!value.is_object()) return context.Error("expected an object, got " + JsonTypeName(value));
        std::map<std::string, T> items;
        const std::string field = context.field;
        for (const auto& [key, item] : value.items()) {
            context.field = field + "." + key;
            // items[key] creates the entry before it is read, so a key whose value is refused
            // still appears in the map. As with vectors, the result replaces the old map as a
            // whole.
            FieldCodec<T>::Load(item, items[key], context);
        }
        context.field = field;
        out = std::move(items);
    }
    static void Remap(std::map<std::string, T>& items, const RemapContext& remap) {
        for (auto& [key, item] : items) FieldCodec<T>::Remap(item, remap);
    }
};

template <class T>
struct FieldCodec<Ref<T>> {
    // JSON null clears the reference, whereas a reference that cannot be resolved is reported and
    // leaves the earlier value in place. A target of type T, or derived from it, is taken
    // directly; otherwise an object can stand for one of its components.
    static void Load(const nlohmann::json& value, Ref<T>& out, LoadContext& context) {
        if (value.is_null()) {
            out = nullptr;
            return;
        }
        bool isAsset = false;
        Object* target = ResolveReference(value, context, isAsset);
        if (!target) return;
        if (T* direct = dynamic_cast<T*>(target)) {
            out = direct;
            return;
        }
        // Left out when T is GameObject, since an object target has already matched the direct
        // cast above.
        if constexpr (!std::is_same_v<T, GameObject>) {
            // A reference to an object fills a component field with the object's first such component.
            if (auto* object = dynamic_cast<GameObject*>(target)) {
                if (T* component = object->GetComponent<T>()) {
                    out = component;
                    return;
                }
                return context.Error("the object " + object->name + " has no " + TypeDisplayName(typeid(T)));
            }
        }
        context.Error("the reference does not point at a " + TypeDisplayName(typeid(T)));
    }
    static void Remap(Ref<T>& ref, const RemapContext& remap) {
        // An unset reference stays unset. A target that remap does not know keeps its old value,
        // so a copy's references to its own parts move to the copied parts while references to
        // anything else still point where they did.
        if (!ref.id()) return;
        if (Object* copy = remap.Find(ref.id())) ref = dynamic_cast<T*>(copy);
    }
};

// FieldInfo for a member; used by the FIELD macro.
template <class T, class C, class M>
FieldInfo MakeField(const char* name, M C::*member) {
    FieldInfo info;
    info.name = name;
    // The void pointer must come from a T*, since the cast back adjusts nothing; a pointer to a
    // base class could address the wrong bytes. T is separate from C so that a member inherited
    // from C can be listed for the derived class T.
    info.load = [member](void* object, const nlohmann::json& value, LoadContext& context) {
        FieldCodec<M>::Load(value, static_cast<T*>(object)->*member, context);
    };
    // Plain assignment, so a copied Ref still points at the source's target until remap runs on
    // the copy.
    info.copy = [member](void* target, const void* source) {
        static_cast<T*>(target)->*member = static_cast<const T*>(source)->*member;
    };
    info.remap = [member](void* object, const RemapContext& remap) {
        FieldCodec<M>::Remap(static_cast<T*>(object)->*member, remap);
    };
    return info;
}

// FieldInfo for a member of a member (a record the class holds, filled by content in place);
// `at` returns the member from the object. Used by the FIELD_AT macro.
template <class T, class At>
FieldInfo MakeFieldAt(const char* name, At at) {
    using M = std::remove_reference_t<decltype(at(std::declval<T&>()))>;
    // `at` must return a reference to the member itself; a returned copy would take the loaded
    // value and lose it. M is that type without the reference, and it selects the codec.
    FieldInfo info;
    info.name = name;
    info.load = [at](void* object, const nlohmann::json& value, LoadContext& context) {
        FieldCodec<M>::Load(value, at(*static_cast<T*>(object)), context);
    };
    info.copy = [at](void* target, const void* source) {
        // `at` accepts only a mutable T, hence the const_cast; the source is read and not changed,
        // provided `at` does nothing but return the member.
        at(*static_cast<T*>(target)) = at(*const_cast<T*>(static_cast<const T*>(source)));
    };
    info.remap = [at](void* object, const RemapContext& remap) {
        FieldCodec<M>::Remap(at(*static_cast<T*>(object)), remap);
    };
    return info;
}

}  // namespace engine
