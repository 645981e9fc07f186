#pragma once
#include <cstdint>

namespace engine {

// Changes whenever the shape of the object tree, an object's activity or a list of components
// changes: whoever gathers work by walking the tree each frame may keep what it found until then.
inline std::uint64_t hierarchyVersion = 1;

inline void TouchHierarchy() { ++hierarchyVersion; }

}  // namespace engine
