#pragma once
#include <string>
#include <variant>

#include "engine/core/object.h"

namespace engine {

// The one argument a content-wired call may carry.
using Value = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;

enum class ValueKind { None, Bool, Int, Float, String, Object };

const char* ValueKindName(ValueKind kind);
// The variant's alternatives are in ValueKind's order.
inline ValueKind ValueKindOf(const Value& value) { return static_cast<ValueKind>(value.index()); }

}  // namespace engine
