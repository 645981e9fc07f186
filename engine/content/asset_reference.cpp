/*
 * Reads an asset path from JSON into an AssetReference and checks it without loading the asset.
 */
#include "engine/content/asset_reference.h"

#include <filesystem>

#include "engine/content/asset_database.h"

namespace engine {

void FieldCodec<AssetReference>::Load(const nlohmann::json& value, AssetReference& out, LoadContext& context) {
    if (value.is_null()) {
        out = {};
        return;
    }
    if (!value.is_object() || !value.contains("asset") || !value["asset"].is_string())
        return context.Error("expected {\"asset\": \"path\"}, got " + JsonTypeName(value));
    const std::string path = value["asset"].get<std::string>();
    if (context.assets())
        if (std::string outside = context.assets()->PathProblem(path); !outside.empty()) return context.Error(outside);
    if (context.assets() && !std::filesystem::exists(context.assets()->Resolve(path)))
        return context.Error("missing asset \"" + path + "\"");
    // Set only after the checks above, so on an error out keeps its former value. Without a
    // database in the context both path checks are skipped.
    out.path = path;
}

}  // namespace engine
