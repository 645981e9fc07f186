/*
 * Copies an object tree while it is detached, then puts it in a scene or under a parent. Copy
 * works in two passes: the first clones objects, components and registered fields and records old
 * id to new object in a RemapContext, the second redirects references through that map. Place then
 * takes ownership, gives the whole tree its scene and template flag, and links it in. The
 * Instantiate overloads chain the two and return null for a null original.
 */
#include "engine/content/instantiate.h"
#include "engine/core/hierarchy_version.h"

#include <functional>

#include "engine/content/load_context.h"
#include "engine/content/type_registry.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

namespace {

// Walks both component lists in step, relying on Copy having kept their order. With {A, B, C} and
// {A, C}, B finds no match, so j stays on C while i moves on, giving the pairs (A, A) and (C, C).
void CollectPairs(const GameObject& source, GameObject& copy,
                  std::vector<std::pair<const Component*, Component*>>& pairs) {
    const auto& from = source.components();
    const auto& to = copy.components();
    for (std::size_t i = 0, j = 0; i < from.size() && j < to.size(); ++i) {
        if (TypeOf(*from[i]) != TypeOf(*to[j])) continue;  // an uncopyable one was skipped
        pairs.emplace_back(from[i].get(), to[j].get());
        ++j;
    }
    for (std::size_t i = 0; i < source.children().size(); ++i)
        CollectPairs(*source.children()[i], *copy.children()[i], pairs);
}

}  // namespace

std::unique_ptr<GameObject> TemplateCopier::Copy(const GameObject& original) {
    RemapContext remap;
    std::vector<std::pair<const Component*, Component*>> pairs;

    std::function<std::unique_ptr<GameObject>(const GameObject&, GameObject*)> copyTree = [&](const GameObject& source,
                                                                                              GameObject* parent) {
        auto copy = std::make_unique<GameObject>(GameObject::Key{}, source.name);
        copy->tag = source.tag;
        copy->layer = source.layer;
        copy->activeSelf_ = source.activeSelf_;
        copy->template_ = true;  // detached until placed
        copy->parent_ = parent;
        Transform* t = copy->transform_;
        t->localPosition = source.transform_->localPosition;
        t->localRotation = source.transform_->localRotation;
        t->localScale = source.transform_->localScale;
        // Object and transform have separate ids, so both are mapped; a reference to either one
        // can then be redirected.
        remap.Map(source.id(), copy.get());
        remap.Map(source.transform_->id(), t);
        for (const auto& component : source.components_) {
            // The transform was already filled by hand above, into the one the new object came
            // with.
            if (component.get() == source.transform_ || component->destroyed_) continue;
            const TypeInfo* info = TypeOf(*component);
            if (!info || !info->createComponent || !info->fromObject) {
                Debug::LogError("cannot copy the component of " + source.Path() + ": its type is not registered");
                continue;
            }
            std::unique_ptr<Component> made = info->createComponent();
            made->gameObject_ = copy.get();
            made->enabled_ = component->enabled_;
            // fromObject casts to the registered class, so the field functions get the address of
            // that class rather than of its Component base. The const_cast only fits its
            // signature; the source is read through a const pointer.
            void* to = info->fromObject(made.get());
            const void* from = info->fromObject(const_cast<Component*>(component.get()));
            for (const FieldInfo& field : info->fields) field.copy(to, from);
            remap.Map(component->id(), made.get());
            copy->components_.push_back(std::move(made));
            ++copy->componentsVersion_;
        }
        for (const auto& child : source.children_) {
            if (child->destroyed_) continue;
            copy->children_.push_back(copyTree(*child, copy.get()));
        }
        return copy;
    };

    std::unique_ptr<GameObject> root = copyTree(original, nullptr);
    // Waits until the whole tree exists: a field in the first child may refer to the second, whose
    // id is not in the map before that child is copied.
    CollectPairs(original, *root, pairs);
    for (auto& [source, copy] : pairs) {
        const TypeInfo* info = TypeOf(*copy);
        if (!info || !info->fromObject) continue;
        void* object = info->fromObject(copy);
        for (const FieldInfo& field : info->fields)
            if (field.remap) field.remap(object, remap);
    }
    return root;
}

GameObject* TemplateCopier::Place(std::unique_ptr<GameObject> root, Transform* parent) {
    GameObject* placed = root.get();
    Lifecycle& runtime = Lifecycle::Current();
    Scene* scene = parent ? parent->gameObject()->scene_ : runtime.activeScene();
    // Under a template parent the copy stays a template and is not activated.
    const bool isTemplate = parent ? parent->gameObject()->template_ : false;
    std::function<void(GameObject*)> adopt = [&](GameObject* o) {
        o->scene_ = scene;
        o->template_ = isTemplate;
        for (auto& child : o->children_) adopt(child.get());
    };
    adopt(placed);
    if (parent) {
        placed->parent_ = parent->gameObject();
        parent->gameObject()->children_.push_back(std::move(root));
        TouchHierarchy();
    } else {
        placed->parent_ = nullptr;
        scene->roots_.push_back(std::move(root));
        TouchHierarchy();
    }
    // Comes last, so whatever activation runs finds scene, parent and flags already set.
    if (!isTemplate) runtime.RefreshActive(placed);
    return placed;
}

GameObject* PlaceDetached(std::unique_ptr<GameObject> root, Transform* parent) {
    return TemplateCopier::Place(std::move(root), parent);
}

GameObject* Instantiate(const GameObject* original) {
    if (!original) return nullptr;
    return PlaceDetached(TemplateCopier::Copy(*original), nullptr);
}

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (!original) return nullptr;
    return PlaceDetached(TemplateCopier::Copy(*original), parent);
}

GameObject* Instantiate(const GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    if (!original) return nullptr;
    auto copy = TemplateCopier::Copy(*original);
    // Placed before activation, so Awake already sees the final position.
    if (parent) {
        copy->transform()->localPosition = parent->InverseTransformPoint(position);
        // World rotation is parent times local, so the local one is the parent's inverse times the
        // wanted one: 90 degrees under a parent turned 30 about the same axis gives 60.
        // Normalizing removes rounding drift.
        copy->transform()->localRotation = glm::normalize(glm::inverse(parent->rotation()) * rotation);
    } else {
        copy->transform()->localPosition = position;
        copy->transform()->localRotation = rotation;
    }
    return PlaceDetached(std::move(copy), parent);
}

}  // namespace engine
