#pragma once
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/content/value.h"

namespace engine {

class Component;
class DataAsset;
class GameObject;
class LoadContext;
class RemapContext;

// One editor-set field: how to read it from content, copy it into a template copy, and remap the
// references it holds. `object` is a pointer to the declaring type.
struct FieldInfo {
    std::string name;
    std::function<void(void* object, const nlohmann::json& value, LoadContext& context)> load;
    std::function<void(void* target, const void* source)> copy;
    std::function<void(void* object, const RemapContext& remap)> remap;  // empty: holds no references
};

// One operation that content can call by name, with at most one argument.
struct OperationInfo {
    std::string name;
    ValueKind argument = ValueKind::None;
    std::function<void(void* object, const Value& argument)> invoke;
};

using TypeMember = std::variant<FieldInfo, OperationInfo>;

// What the registry knows of a class: its content name, how to make one, its fields and operations.
struct TypeInfo {
    enum class Kind { Component, DataAsset, Record, GameObject };
    std::string name;
    Kind kind = Kind::Component;
    std::type_index type = typeid(void);
    std::string baseName;  // fields and operations of the registered base come first
    // The type as its registration spells it and the file holding that registration: what a clash
    // of two types under one name is reported with.
    std::string declaredAs;
    std::string registeredIn;

    std::function<std::unique_ptr<Component>()> createComponent;
    std::function<std::unique_ptr<DataAsset>()> createAsset;
    std::function<bool(const Component*)> isComponentOfType;  // the component is this type or derived
    std::function<void*(Object*)> fromObject;                 // Object* -> pointer to this type
    std::function<void*(void*)> toBase;                       // this type -> the registered base

    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const FieldInfo* FindField(const std::string& fieldName) const;
    const OperationInfo* FindOperation(const std::string& operationName) const;
};

class TypeRegistry {
public:
    // Registering the same C++ type again (another file or library that includes its header) is a
    // no-op. A different type under a name already taken ends the program with an error line
    // naming both: content could not say which of the two it means.
    static void Register(TypeInfo info);
    static const TypeInfo* Find(const std::string& name);
    static const TypeInfo* FindByType(std::type_index type);
    static std::vector<const TypeInfo*> All();
};

// The registered type of a component's own class; nullptr when that class is not registered.
const TypeInfo* TypeOf(const Component& component);
// Adds a registered component by its content type name; nullptr when the name is unknown.
Component* AddComponentByName(GameObject& object, const std::string& typeName);
// The object's first live component of the named type (or of a class derived from it).
Component* GetComponentByTypeName(const GameObject& object, const std::string& typeName);

template <class T>
class TypeBuilder {
public:
    void Add(std::initializer_list<TypeMember> members) {
        for (const auto& m : members) {
            if (const auto* f = std::get_if<FieldInfo>(&m))
                fields.push_back(*f);
            else
                operations.push_back(std::get<OperationInfo>(m));
        }
    }
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
};

// Declared friend by reflected classes, so that their private editor-set fields can be registered.
template <class T>
struct Reflect {
    static void Describe(TypeBuilder<T>& builder);
};

}  // namespace engine
