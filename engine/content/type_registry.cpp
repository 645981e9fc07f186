/*
 * Keeps a table of content types by short name and a second one from C++ type to that name, and
 * answers lookups from them. Registration only stores a description; the first lookup of a type
 * folds in the fields and operations of its registered base, through wrappers that convert the
 * object pointer. A base has to be registered before a type derived from it is first looked up,
 * because that merge is tried once.
 */
#include "engine/content/type_registry.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/content/value.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {
namespace {

struct Entry {
    TypeInfo info;
    // True once the merge has been tried, even when no base was found.
    bool merged = false;
};

struct Registry {
    std::map<std::string, Entry> byName;
    std::unordered_map<std::type_index, std::string> byType;
};

// Built on the first call, so a registration that runs during static initialisation finds it ready
// whatever the order of files.
Registry& registry() {
    static Registry instance;
    return instance;
}

// The content name: the last part of a qualified name, without the `class` a registration may
// need to spell a type whose name is also a function's.
std::string ShortName(const std::string& name) {
    const auto colon = name.rfind("::");
    std::string shortName = colon == std::string::npos ? name : name.substr(colon + 2);
    // The cut already turns "game::Door" into "Door"; this handles an unqualified "class Door",
    // which has no "::" to cut at.
    for (const std::string_view keyword : {"class ", "struct "})
        if (shortName.starts_with(keyword)) shortName.erase(0, keyword.size());
    return shortName;
}

std::string Describe(const TypeInfo& info) {
    return info.registeredIn.empty() ? info.declaredAs : fmt::format("{} ({})", info.declaredAs, info.registeredIn);
}

// Registration order across files is unknown, so a derived type takes its base's members on first use.
TypeInfo* Merged(Entry& entry) {
    if (entry.merged) return &entry.info;
    // Set before the recursion, so that base names forming a loop end here instead of recursing
    // for ever.
    entry.merged = true;
    TypeInfo& info = entry.info;
    if (info.baseName.empty()) return &info;
    auto it = registry().byName.find(info.baseName);
    if (it == registry().byName.end()) return &info;
    const TypeInfo* base = Merged(it->second);
    auto toBase = info.toBase;
    std::vector<FieldInfo> fields;
    for (const FieldInfo& f : base->fields) {
        if (info.FindField(f.name)) continue;  // the derived class re-declares it
        FieldInfo adapted = f;
        // The base's function expects a base pointer, so the wrapper converts first; a field from
        // two levels up passes through two wrappers, one step each.
        adapted.load = [toBase, load = f.load](void* o, const nlohmann::json& v, LoadContext& c) {
            load(toBase(o), v, c);
        };
        adapted.copy = [toBase, copy = f.copy](void* t, const void* s) {
            copy(toBase(t), toBase(const_cast<void*>(s)));
        };
        // Stays empty when the base's is, since an empty remap means the field holds no
        // references.
        if (f.remap) adapted.remap = [toBase, remap = f.remap](void* o, const RemapContext& r) { remap(toBase(o), r); };
        fields.push_back(std::move(adapted));
    }
    // Base fields come first: base {a, b} and derived {b, c} give a, b, c, with b the derived one.
    fields.insert(fields.end(), info.fields.begin(), info.fields.end());
    info.fields = std::move(fields);
    // Inherited operations are appended after the class's own, unlike fields.
    for (const OperationInfo& op : base->operations) {
        if (info.FindOperation(op.name)) continue;
        OperationInfo adapted = op;
        adapted.invoke = [toBase, invoke = op.invoke](void* o, const Value& a) { invoke(toBase(o), a); };
        info.operations.push_back(std::move(adapted));
    }
    return &info;
}

}  // namespace

const char* ValueKindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::None: return "no argument";
        case ValueKind::Bool: return "bool";
        case ValueKind::Int: return "int";
        case ValueKind::Float: return "float";
        case ValueKind::String: return "string";
        case ValueKind::Object: return "object";
    }
    return "?";
}

const FieldInfo* TypeInfo::FindField(const std::string& fieldName) const {
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(const std::string& operationName) const {
    for (const auto& op : operations)
        if (op.name == operationName) return &op;
    return nullptr;
}

void TypeRegistry::Register(TypeInfo info) {
    auto& r = registry();
    // Saved before the name is cut, so a clash is reported with the full spelling.
    if (info.declaredAs.empty()) info.declaredAs = info.name;
    info.name = ShortName(info.name);
    info.baseName = ShortName(info.baseName);
    // Tested before the name, or a repeat of the same type would be taken for a clash.
    if (r.byType.count(info.type)) return;  // the same type, registered by another file that includes it
    if (auto taken = r.byName.find(info.name); taken != r.byName.end()) {
        // Registration runs while the libraries load, before anything could catch an exception.
        Debug::LogError(fmt::format("two types are registered as \"{}\": {} and {}", info.name,
                                    Describe(taken->second.info), Describe(info)));
        std::exit(EXIT_FAILURE);
    }
    r.byType[info.type] = info.name;
    const std::string name = info.name;
    r.byName[name] = Entry{std::move(info), false};
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
    auto& r = registry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : Merged(it->second);
}

const TypeInfo* TypeRegistry::FindByType(std::type_index type) {
    auto& r = registry();
    auto it = r.byType.find(type);
    // Goes through Find, so the result has its base's members too.
    return it == r.byType.end() ? nullptr : Find(it->second);
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> all;
    for (auto& [name, entry] : registry().byName) all.push_back(Merged(entry));
    return all;
}

// typeid of a polymorphic reference gives the object's actual class, so an unregistered derived
// class yields nullptr, not its base's entry.
const TypeInfo* TypeOf(const Component& component) { return TypeRegistry::FindByType(typeid(component)); }

Component* AddComponentByName(GameObject& object, const std::string& typeName) {
    const TypeInfo* info = TypeRegistry::Find(typeName);
    if (!info || !info->createComponent) return nullptr;
    return object.AddComponentInstance(info->createComponent());
}

Component* GetComponentByTypeName(const GameObject& object, const std::string& typeName) {
    const TypeInfo* info = TypeRegistry::Find(typeName);
    if (!info || !info->isComponentOfType) return nullptr;
    for (const auto& c : object.components())
        if (!c->destroyed() && info->isComponentOfType(c.get())) return c.get();
    return nullptr;
}

}  // namespace engine
