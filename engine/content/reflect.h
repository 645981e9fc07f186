#pragma once
// Registration of a class's editor-set fields and content-callable operations, written once next
// to the class's definition:
//
//   class SpeedBoard : public engine::Behaviour {
//       RAILDUTY_REFLECT(SpeedBoard);   // lets the registration see private fields
//       int limit = 80;
//   public:
//       void Flash();
//   };
//
//   RAILDUTY_BEHAVIOUR(SpeedBoard, FIELD(limit), OPERATION(Flash));
//
// The same list drives content loading, template copying with reference remapping, validation
// and the operations that configured events and buttons may call.
#include <memory>
#include <string>
#include <type_traits>

#include "engine/content/fields.h"
#include "engine/content/type_registry.h"
#include "engine/core/component.h"

namespace engine {

class DataAsset;

template <class A>
constexpr ValueKind ValueKindOf() {
    using D = std::remove_cv_t<std::remove_reference_t<A>>;
    if constexpr (std::is_same_v<D, bool>)
        return ValueKind::Bool;
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>)
        return ValueKind::Int;
    else if constexpr (std::is_floating_point_v<D>)
        return ValueKind::Float;
    else if constexpr (std::is_same_v<D, std::string>)
        return ValueKind::String;
    else if constexpr (std::is_pointer_v<D>)
        return ValueKind::Object;
    else
        static_assert(std::is_pointer_v<D>, "an operation argument is bool, int, float, string or an object pointer");
}

template <class A>
std::remove_cv_t<std::remove_reference_t<A>> ValueAs(const Value& value) {
    using D = std::remove_cv_t<std::remove_reference_t<A>>;
    if constexpr (std::is_same_v<D, bool>) {
        const bool* v = std::get_if<bool>(&value);
        return v ? *v : false;
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        if (const int* v = std::get_if<int>(&value)) return static_cast<D>(*v);
        if (const float* f = std::get_if<float>(&value)) return static_cast<D>(static_cast<int>(*f));
        return D{};
    } else if constexpr (std::is_floating_point_v<D>) {
        if (const float* v = std::get_if<float>(&value)) return *v;
        if (const int* i = std::get_if<int>(&value)) return static_cast<D>(*i);
        return D{};
    } else if constexpr (std::is_same_v<D, std::string>) {
        const std::string* v = std::get_if<std::string>(&value);
        return v ? *v : std::string();
    } else {
        const Ref<Object>* v = std::get_if<Ref<Object>>(&value);
        return v ? dynamic_cast<D>(v->Get()) : nullptr;
    }
}

template <class T, class C, class R>
OperationInfo MakeOperation(const char* name, R (C::*operation)()) {
    return {name, ValueKind::None,
            [operation](void* object, const Value&) { (static_cast<T*>(object)->*operation)(); }};
}

template <class T, class C, class R, class A>
OperationInfo MakeOperation(const char* name, R (C::*operation)(A)) {
    return {name, ValueKindOf<A>(), [operation](void* object, const Value& argument) {
                (static_cast<T*>(object)->*operation)(ValueAs<A>(argument));
            }};
}

template <class T>
TypeInfo DescribeType(const char* name, TypeInfo::Kind kind, const char* baseName, const char* file) {
    TypeBuilder<T> builder;
    Reflect<T>::Describe(builder);
    TypeInfo info;
    info.name = name;
    info.declaredAs = name;
    info.registeredIn = file ? file : "";
    info.kind = kind;
    info.type = typeid(T);
    info.baseName = baseName ? baseName : "";
    info.fields = std::move(builder.fields);
    info.operations = std::move(builder.operations);
    if constexpr (std::is_base_of_v<Object, T>) {
        info.fromObject = [](Object* object) -> void* { return dynamic_cast<T*>(object); };
    }
    if constexpr (std::is_base_of_v<Component, T>) {
        info.isComponentOfType = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info.createComponent = [] { return std::unique_ptr<Component>(new T()); };
    }
    if constexpr (std::is_base_of_v<DataAsset, T>) {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info.createAsset = [] { return std::unique_ptr<DataAsset>(new T()); };
    }
    return info;
}

// Set once the type's registration has run; specialised by the registration macros below.
template <class T>
inline const bool registered = false;

template <class T>
bool RegisterType(const char* name, TypeInfo::Kind kind, const char* file = nullptr) {
    TypeRegistry::Register(DescribeType<T>(name, kind, nullptr, file));
    return true;
}

template <class T, class Base>
bool RegisterDerivedType(const char* name, TypeInfo::Kind kind, const char* baseName, const char* file = nullptr) {
    TypeInfo info = DescribeType<T>(name, kind, baseName, file);
    info.toBase = [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); };
    TypeRegistry::Register(std::move(info));
    return true;
}

}  // namespace engine

#define FIELD(member) ::engine::MakeField<Self>(#member, &Self::member)
// A field whose content name differs from its member (e.g. a field kept under its editor name).
#define FIELD_AS(contentName, member) ::engine::MakeField<Self>(contentName, &Self::member)
// A field held in a record member, kept under its own content name: FIELD_AT("_hornSFX",
// _trainAudio.sfx.hornSFX) lets content fill the record in place instead of the class copying
// its own fields into it.
#define FIELD_AT(contentName, path) \
    ::engine::MakeFieldAt<Self>(    \
        contentName, [](Self & self) -> auto& { return self.path; })
#define OPERATION(op) ::engine::MakeOperation<Self>(#op, &Self::op)
// An overloaded operation: name the signature, e.g. OPERATION_OF(Play, void (AudioSource::*)()).
#define OPERATION_OF(op, signature) ::engine::MakeOperation<Self>(#op, static_cast<signature>(&Self::op))

// The registration may stand in a header, right after the class: both the description and the
// flag are inline, and registering the same type again (another file or library that includes the
// header) is a no-op.
#define RAILDUTY_DESCRIBE_(Type, ...)                                                                    \
    template <>                                                                                          \
    inline void engine::Reflect<Type>::Describe([[maybe_unused]] ::engine::TypeBuilder<Type>& builder) { \
        using Self [[maybe_unused]] = Type;                                                              \
        builder.Add({__VA_ARGS__});                                                                      \
    }

#define RAILDUTY_REGISTER_(Type, Kind, ...) \
    RAILDUTY_DESCRIBE_(Type, __VA_ARGS__)   \
    template <>                             \
    inline const bool engine::registered<Type> = ::engine::RegisterType<Type>(#Type, Kind, __FILE__)

#define RAILDUTY_REGISTER_DERIVED_(Type, Base, Kind, ...) \
    RAILDUTY_DESCRIBE_(Type, __VA_ARGS__)                 \
    template <>                                           \
    inline const bool engine::registered<Type> =          \
        ::engine::RegisterDerivedType<Type, Base>(#Type, Kind, #Base, __FILE__)

// A component or behaviour that content can place on objects.
#define RAILDUTY_BEHAVIOUR(Type, ...) RAILDUTY_REGISTER_(Type, ::engine::TypeInfo::Kind::Component, __VA_ARGS__)
// A behaviour deriving from another registered one: the base's fields and operations come first.
#define RAILDUTY_DERIVED_BEHAVIOUR(Type, Base, ...) \
    RAILDUTY_REGISTER_DERIVED_(Type, Base, ::engine::TypeInfo::Kind::Component, __VA_ARGS__)
// A data asset type, loaded from content/data/ by its "type".
#define RAILDUTY_DATA_ASSET(Type, ...) RAILDUTY_REGISTER_(Type, ::engine::TypeInfo::Kind::DataAsset, __VA_ARGS__)
#define RAILDUTY_DERIVED_DATA_ASSET(Type, Base, ...) \
    RAILDUTY_REGISTER_DERIVED_(Type, Base, ::engine::TypeInfo::Kind::DataAsset, __VA_ARGS__)
// A plain record used as a field type (a table row, a group of settings).
#define RAILDUTY_RECORD(Type, ...) RAILDUTY_REGISTER_(Type, ::engine::TypeInfo::Kind::Record, __VA_ARGS__)
