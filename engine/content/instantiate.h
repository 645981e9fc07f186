#pragma once
#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/game_object.h"

namespace engine {

// Deep copies of object trees. References inside the copied tree are remapped to the copies;
// references outside it (other scene objects, data assets, templates) are kept.
class TemplateCopier {
public:
    // A detached copy (runs nothing until placed in a scene).
    static std::unique_ptr<GameObject> Copy(const GameObject& original);
    static GameObject* Place(std::unique_ptr<GameObject> root, Transform* parent);
};

// A copy of `original` (a template or a scene object) placed in the active scene, or under
// `parent`, and activated when its own active flag says so.
GameObject* Instantiate(const GameObject* original);
GameObject* Instantiate(const GameObject* original, Transform* parent);
GameObject* Instantiate(const GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);

// Copies the object that carries `original` and returns the copy's matching component.
template <class T>
T* Instantiate(const T* original, const glm::vec3& position, const glm::quat& rotation) {
    if (!original) return nullptr;
    const GameObject* source = original->gameObject();
    GameObject* copy = Instantiate(source, position, rotation);
    if (!copy) return nullptr;
    // Same position in the component list as the original.
    const auto& from = source->components();
    for (std::size_t i = 0; i < from.size() && i < copy->components().size(); ++i)
        if (from[i].get() == original) return dynamic_cast<T*>(copy->components()[i].get());
    return copy->GetComponent<T>();
}

// Places a detached tree (from TemplateCopier or the content loader) in the active scene or under
// `parent`, then activates it.
GameObject* PlaceDetached(std::unique_ptr<GameObject> root, Transform* parent);

}  // namespace engine
