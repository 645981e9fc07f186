/*
 * Collects load errors with their location and turns id references in content into the objects
 * declared under them.
 */
#include "engine/content/load_context.h"

#include "engine/core/game_object.h"

namespace engine {

void LoadContext::Error(const std::string& message) {
    std::string text = file_;
    if (!objectPath.empty()) text += ": " + objectPath;
    if (!field.empty()) text += ": " + field;
    errors_.push_back(text + ": " + message);
}

// For "vehicle/Cab/Camera" the slash is at 7: "vehicle" is looked up among the ids and
// "Cab/Camera" is searched below its transform. An unknown id, a head that is no GameObject or a
// failed search gives null.
Object* LoadContext::ResolveId(const std::string& reference) const {
    std::string id = !reference.empty() && reference[0] == '#' ? reference.substr(1) : reference;
    // "#vehicle/Cab/Camera" reaches into a placed template by child names.
    const auto slash = id.find('/');
    const std::string head = id.substr(0, slash);
    auto it = ids_.find(head);
    if (it == ids_.end()) return nullptr;
    if (slash == std::string::npos) return it->second;
    auto* object = dynamic_cast<GameObject*>(it->second);
    Transform* found = object ? object->transform()->Find(id.substr(slash + 1)) : nullptr;
    return found ? found->gameObject() : nullptr;
}

}  // namespace engine
