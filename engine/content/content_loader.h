#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class GameObject;
class LoadContext;
class Scene;

// Builds object trees from content JSON. Objects are built detached (they run nothing), all
// references are resolved, and only then does the caller place them in a scene, where activation
// runs Awake and OnEnable in hierarchy order.
class ContentLoader {
public:
    // One object with its components and children; nullptr when the object itself is unusable.
    static std::unique_ptr<GameObject> BuildTree(const nlohmann::json& object, LoadContext& context);
    // The "objects" array of a scene file.
    static std::vector<std::unique_ptr<GameObject>> BuildScene(const nlohmann::json& document, LoadContext& context);
    // Moves built roots into a scene and activates them.
    static void PlaceInScene(std::vector<std::unique_ptr<GameObject>> roots, Scene& scene);
    // Reads a data asset's fields into an object of its registered type.
    static void LoadFields(const struct TypeInfo& info, void* object, const nlohmann::json& fields,
                           LoadContext& context, const char* const* reservedKeys);

private:
    struct Builder;
};

}  // namespace engine
