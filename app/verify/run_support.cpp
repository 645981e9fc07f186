/*
 * Supplies the verify runs with a scratch folder tied to an object's lifetime, a search for active
 * components and a duration text.
 */
#include "app/verify/run_support.h"

#include <stdlib.h>

#include <cmath>
#include <system_error>

#include <fmt/format.h>

#include "engine/content/type_registry.h"
#include "engine/core/game_object.h"

namespace verify {

namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "railduty-verify-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a buffer of its own; on failure
    // path_ stays empty.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    // Keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
}

std::vector<engine::Component*> ActiveComponents(const engine::Scene& scene, const std::string& typeName) {
    std::vector<engine::Component*> found;
    auto walk = [&](auto& self, engine::GameObject* object) -> void {
        // An inactive object ends the walk for its whole subtree.
        if (!object->activeInHierarchy()) return;
        if (engine::Component* c = engine::GetComponentByTypeName(*object, typeName); c && c->enabled())
            found.push_back(c);
        for (const auto& child : object->children()) self(self, child.get());
    };
    for (engine::GameObject* root : scene.GetRootGameObjects()) walk(walk, root);
    return found;
}

std::string Duration(double seconds) {
    // Rounded before the split, so 59.6 s reads "1 min 0 s", not "60 s".
    const int whole = static_cast<int>(std::lround(seconds));
    return whole >= 60 ? fmt::format("{} min {} s", whole / 60, whole % 60) : fmt::format("{} s", whole);
}

}  // namespace verify
