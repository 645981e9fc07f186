#pragma once
#include <string>

#include "engine/content/fields.h"

namespace engine {

// A reference to a template that is loaded later, asynchronously (level segments), rather than
// with the scene. Content writes it like any asset reference, {"asset": "templates/x.json"}; the
// scene load only checks that the file exists.
struct AssetReference {
    std::string path;  // relative to the content root
    bool empty() const { return path.empty(); }
};

template <>
struct FieldCodec<AssetReference> {
    static void Load(const nlohmann::json& value, AssetReference& out, LoadContext& context);
    static void Remap(AssetReference&, const RemapContext&) {}
};

}  // namespace engine
