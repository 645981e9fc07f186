/*
 * Turns parsed content JSON into owned GameObject trees in two passes. A Builder first walks the
 * nodes recursively, creating objects and components, declaring ids and queueing the JSON that
 * holds component fields; it reads the queue only afterwards, when ids declared later in the
 * document can be found too. Problems go to the shared LoadContext, whose objectPath and field are
 * updated along the way to tell where an error arose, and building carries on with what is still
 * usable. The finished roots stay outside any scene until PlaceInScene adopts and activates them.
 */
#include "engine/content/content_loader.h"
#include "engine/core/hierarchy_version.h"

#include <set>

#include <nlohmann/json.hpp>

#include "engine/content/asset_database.h"
#include "engine/content/fields.h"
#include "engine/content/instantiate.h"
#include "engine/content/load_context.h"
#include "engine/content/type_registry.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene.h"

namespace engine {

using nlohmann::json;

namespace {

// The keys an object node may have. Build reports others as unknown, so a key newly read by the
// Builder must be added here too.
const std::set<std::string> kObjectKeys = {"id",       "name",  "tag",        "layer",    "active",   "position",
                                           "rotation", "scale", "components", "children", "instance", "overrides"};

// Field reads wait until every object of the file exists, so references may point forwards.
struct PendingFields {
    Component* component;
    // Points into the caller's JSON, not at a copy, so the document must stay alive and unchanged
    // until LoadPendingFields has run.
    const json* fields;
    std::string objectPath;
};

}  // namespace

struct ContentLoader::Builder {
    LoadContext& context;
    std::vector<PendingFields> pending;

    // Absent keys leave the transform as it is, which for an instance means the values copied from
    // the template. ReadHeader treats its keys the same way.
    void ReadTransform(const json& node, GameObject& object) {
        Transform* t = object.transform();
        context.field = "position";
        if (node.contains("position")) FieldCodec<glm::vec3>::Load(node["position"], t->localPosition, context);
        context.field = "rotation";
        if (node.contains("rotation")) FieldCodec<glm::quat>::Load(node["rotation"], t->localRotation, context);
        context.field = "scale";
        if (node.contains("scale")) FieldCodec<glm::vec3>::Load(node["scale"], t->localScale, context);
        context.field.clear();
    }

    void ReadHeader(const json& node, GameObject& object) {
        if (node.contains("name")) {
            context.field = "name";
            FieldCodec<std::string>::Load(node["name"], object.name, context);
        }
        if (node.contains("tag")) {
            context.field = "tag";
            FieldCodec<std::string>::Load(node["tag"], object.tag, context);
        }
        if (node.contains("layer")) {
            context.field = "layer";
            FieldCodec<int>::Load(node["layer"], object.layer, context);
        }
        if (node.contains("active")) {
            context.field = "active";
            // A value that is not a boolean is reported and leaves this true, so the object then
            // counts as active.
            bool active = true;
            FieldCodec<bool>::Load(node["active"], active, context);
            object.activeSelf_ = active;
        }
        context.field.clear();
    }

    // Builds one node and, by recursion, its children. Returns null for a node that is no object
    // or whose instance does not resolve to a template; the parent then goes on without that
    // child. Other errors are reported and the object is still returned. Returns made after the
    // path has changed put outerPath back, so siblings do not inherit it.
    std::unique_ptr<GameObject> Build(const json& node, GameObject* parent) {
        const std::string outerPath = context.objectPath;
        if (!node.is_object()) {
            context.Error("expected an object, got " + JsonTypeName(node));
            return nullptr;
        }
        std::string name = node.value("name", std::string("GameObject"));
        if (node.contains("name") && !node["name"].is_string()) name = "GameObject";
        context.objectPath = outerPath.empty() ? name : outerPath + "/" + name;
        for (const auto& [key, value] : node.items())
            if (!kObjectKeys.count(key)) context.Error("unknown key \"" + key + "\"");

        std::unique_ptr<GameObject> object;
        if (node.contains("instance")) {
            context.field = "instance";
            bool isAsset = false;
            // Resolved at once, not queued like component fields, because the copy has to exist
            // before the header, transform and overrides can be applied to it.
            Object* target = ResolveReference(node["instance"], context, isAsset);
            auto* templateRoot = dynamic_cast<GameObject*>(target);
            if (target && !templateRoot) context.Error("the instance is not a template");
            context.field.clear();
            if (!templateRoot) {
                context.objectPath = outerPath;
                return nullptr;
            }
            object = TemplateCopier::Copy(*templateRoot);
        } else {
            object = std::make_unique<GameObject>(GameObject::Key{}, name);
            object->template_ = true;
        }
        object->parent_ = parent;
        ReadHeader(node, *object);
        ReadTransform(node, *object);
        if (node.contains("id")) {
            if (!node["id"].is_string())
                context.Error("id: expected a string");
            else {
                const std::string id = node["id"].get<std::string>();
                if (context.HasId(id)) context.Error("id: \"" + id + "\" is used twice");
                context.DeclareId(id, object.get());
            }
        }

        if (node.contains("components")) {
            const json& components = node["components"];
            if (!components.is_array())
                context.Error("components: expected an array");
            else
                for (const json& c : components) BuildComponent(c, *object);
        }
        // Runs after components, so an override can also address one added by this node, and its
        // values, queued later, win over the same field there. Runs before children, so paths
        // search what the object already holds, such as a template's children, and not those
        // listed in this node.
        if (node.contains("overrides")) ReadOverrides(node["overrides"], *object);
        if (node.contains("children")) {
            const json& children = node["children"];
            if (!children.is_array())
                context.Error("children: expected an array");
            else
                for (const json& child : children)
                    if (auto built = Build(child, object.get())) object->children_.push_back(std::move(built));
        }
        context.objectPath = outerPath;
        return object;
    }

    void BuildComponent(const json& node, GameObject& object) {
        if (!node.is_object() || !node.contains("type") || !node["type"].is_string()) {
            context.Error("components: each component needs a \"type\" string");
            return;
        }
        const std::string typeName = node["type"].get<std::string>();
        const TypeInfo* info = TypeRegistry::Find(typeName);
        if (!info || info->kind != TypeInfo::Kind::Component) {
            context.Error("unknown component type \"" + typeName + "\"");
            return;
        }
        Component* component = nullptr;
        // An object already has its Transform, so an entry for it configures that one and creates
        // no second.
        if (typeName == "Transform") {
            component = object.transform();
        } else {
            if (!info->createComponent) {
                context.Error("the component type \"" + typeName + "\" cannot be created from content");
                return;
            }
            std::unique_ptr<Component> made = info->createComponent();
            made->gameObject_ = &object;
            component = made.get();
            object.components_.push_back(std::move(made));
            ++object.componentsVersion_;
        }
        if (node.contains("enabled")) {
            if (!node["enabled"].is_boolean())
                context.Error(typeName + ".enabled: expected true or false");
            else
                component->enabled_ = node["enabled"].get<bool>();
        }
        pending.push_back({component, &node, context.objectPath});
    }

    // Field values for the components of a placed template: {"Type": {"field": value}} for the
    // root, {"Child/Path/Type": {...}} for an object inside it (type names hold no slash).
    void ReadOverrides(const json& node, GameObject& object) {
        if (!node.is_object()) {
            context.Error("overrides: expected an object of component types");
            return;
        }
        for (const auto& [key, fields] : node.items()) {
            // The last slash separates path and type: "Cab/Lamp/Light" looks for Light on the
            // object at "Cab/Lamp", while a plain "Light" is looked up on the root.
            const auto slash = key.rfind('/');
            const std::string typeName = slash == std::string::npos ? key : key.substr(slash + 1);
            GameObject* holder = &object;
            if (slash != std::string::npos) {
                Transform* child = object.transform()->Find(key.substr(0, slash));
                if (!child) {
                    context.Error("overrides: the template has no object " + key.substr(0, slash));
                    continue;
                }
                holder = child->gameObject();
            }
            Component* component = GetComponentByTypeName(*holder, typeName);
            if (!component) {
                context.Error("overrides: the object has no " + key);
                continue;
            }
            pending.push_back({component, &fields, context.objectPath});
        }
    }

    // Second pass, to be run after all Build calls that share this Builder. Entries are read in
    // queue order, so a later entry overwrites fields set by an earlier one.
    void LoadPendingFields() {
        // BuildComponent has already used these keys; without this list they would be reported as
        // unknown fields. The null ends the list for LoadFields.
        static const char* const reserved[] = {"type", "enabled", nullptr};
        for (const PendingFields& p : pending) {
            context.objectPath = p.objectPath;
            const TypeInfo* info = TypeOf(*p.component);
            if (!info || !info->fromObject) continue;
            // Loaders made by MakeField cast the void pointer straight to the registered class, so
            // they must get what fromObject returns and not the Component pointer.
            ContentLoader::LoadFields(*info, info->fromObject(p.component), *p.fields, context, reserved);
        }
        context.objectPath.clear();
        pending.clear();
    }
};

// Hands each JSON key to the loader registered for it. An unknown field is reported and the others
// are still read; fields the JSON omits keep their values. reservedKeys may be null, or else must
// end with a null entry.
void ContentLoader::LoadFields(const TypeInfo& info, void* object, const json& fields, LoadContext& context,
                               const char* const* reservedKeys) {
    if (!fields.is_object()) {
        context.Error(info.name + ": expected an object of fields, got " + JsonTypeName(fields));
        return;
    }
    for (const auto& [key, value] : fields.items()) {
        bool reserved = false;
        for (const char* const* r = reservedKeys; r && *r; ++r) reserved = reserved || key == *r;
        if (reserved) continue;
        const FieldInfo* field = info.FindField(key);
        if (!field) {
            context.field = info.name;
            context.Error("unknown field \"" + key + "\"");
            continue;
        }
        context.field = info.name + "." + key;
        field->load(object, value, context);
    }
    context.field.clear();
}

// An unusable root has queued nothing, so the second pass then does nothing. A root that is
// returned may still have errors recorded in the context.
std::unique_ptr<GameObject> ContentLoader::BuildTree(const json& node, LoadContext& context) {
    Builder builder{context, {}};
    auto root = builder.Build(node, nullptr);
    builder.LoadPendingFields();
    return root;
}

std::vector<std::unique_ptr<GameObject>> ContentLoader::BuildScene(const json& document, LoadContext& context) {
    std::vector<std::unique_ptr<GameObject>> roots;
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array()) {
        context.Error("a scene file is an object with an \"objects\" array");
        return roots;
    }
    for (const auto& [key, value] : document.items())
        if (key != "objects" && key != "name") context.Error("unknown key \"" + key + "\"");
    // One Builder serves all roots and loads fields after the loop, so a component of the first
    // object can refer to an id declared by the last.
    Builder builder{context, {}};
    for (const json& node : document["objects"])
        if (auto root = builder.Build(node, nullptr)) roots.push_back(std::move(root));
    builder.LoadPendingFields();
    return roots;
}

void ContentLoader::PlaceInScene(std::vector<std::unique_ptr<GameObject>> roots, Scene& scene) {
    // Activation needs its own list: the move empties the pointers in roots, and scene.roots_ may
    // hold other objects as well. The raw pointers stay valid because moving a unique_ptr does not
    // move its object.
    std::vector<GameObject*> placed;
    std::function<void(GameObject*)> adopt = [&](GameObject* o) {
        o->scene_ = &scene;
        o->template_ = false;
        for (auto& child : o->children_) adopt(child.get());
    };
    for (auto& root : roots) {
        adopt(root.get());
        placed.push_back(root.get());
        scene.roots_.push_back(std::move(root));
        TouchHierarchy();
    }
    // Every object exists before the first Awake, so Awake may look up any of them.
    for (GameObject* root : placed) Lifecycle::Current().RefreshActive(root);
}

}  // namespace engine
