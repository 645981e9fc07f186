/*
 * Loads JSON assets on first use, owns them and hands out raw pointers. Load looks the normalised
 * path up in templates_ and data_, then reads the file and passes it to Build, which makes an
 * object tree from "root" or a registered data asset from "type". Contexts made here carry the
 * database, so a reference inside an asset can lead back into Load. LoadTemplate and LoadData wrap
 * Load for callers that expect one kind, while AddTemplate hands Build a document parsed
 * elsewhere.
 */
#include "engine/content/asset_database.h"

#include <algorithm>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/content/content_loader.h"
#include "engine/content/json_file.h"
#include "engine/content/load_context.h"
#include "engine/content/type_registry.h"
#include "engine/core/game_object.h"

namespace engine {

using nlohmann::json;

namespace {

// "././a.json" and "a.json" share one key. Other spellings are left alone, so "x/../a.json" is a
// key of its own.
std::string NormaliseKey(std::string path) {
    while (path.rfind("./", 0) == 0) path = path.substr(2);
    return path;
}

// The reason the file cannot be used, or nothing.
std::string ReadDocument(const std::filesystem::path& file, const std::string& shownName, json& out) {
    JsonFile read = ReadJsonFile(file);
    if (read.missing) return "missing asset \"" + shownName + "\" (looked for " + file.string() + ")";
    if (!read.ok()) return file.string() + ": " + read.problem;
    out = std::move(read.document);
    return {};
}

}  // namespace

AssetDatabase::AssetDatabase(std::filesystem::path contentRoot) : root_(std::move(contentRoot)) {}
// Defined here because the header only declares GameObject, and destroying the templates needs the
// full type.
AssetDatabase::~AssetDatabase() = default;

std::filesystem::path AssetDatabase::Resolve(const std::string& assetPath) const {
    return root_ / NormaliseKey(assetPath);
}

std::string AssetDatabase::PathProblem(const std::string& assetPath) const {
    namespace fs = std::filesystem;
    const fs::path path(assetPath);
    // Looks at the first component of a normalised path: "a/../b" becomes "b" and is inside,
    // "a/../../b" becomes "../b" and is not.
    const auto inside = [](const fs::path& relative) { return relative.empty() || *relative.begin() != ".."; };
    if (!path.is_absolute() && !path.has_root_name()) {
        if (inside(path.lexically_normal())) return {};
        const fs::path resolved = fs::absolute(root_ / path).lexically_normal();
        // With root /game/content and extra folder /game/tests, "../tests/a.json" resolves to
        // /game/tests/a.json, which is "a.json" seen from the extra folder and so is allowed.
        for (const fs::path& folder : moreFolders_)
            if (inside(resolved.lexically_relative(fs::absolute(folder).lexically_normal()))) return {};
    }
    return "the asset path \"" + assetPath + "\" leaves the content folder";
}

bool AssetDatabase::IsLoaded(const std::string& assetPath) const {
    const std::string key = NormaliseKey(assetPath);
    return templates_.count(key) || data_.count(key);
}

std::string AssetDatabase::PathOf(const Object* asset) const {
    for (const auto& [key, root] : templates_)
        if (root.get() == asset) return key;
    for (const auto& [key, data] : data_)
        if (data.get() == asset) return key;
    return {};
}

Object* AssetDatabase::Load(const std::string& assetPath, LoadContext& context) {
    const std::string key = NormaliseKey(assetPath);
    if (auto it = templates_.find(key); it != templates_.end()) return it->second.get();
    if (auto it = data_.find(key); it != data_.end()) return it->second.get();
    // Holds just the templates being built. A data asset that refers back to itself was already
    // found in data_ above.
    if (loading_.count(key)) {
        context.Error("the template \"" + key + "\" contains itself");
        return nullptr;
    }
    const std::filesystem::path file = Resolve(key);
    json document;
    // Reported where the reference is, so the message names the referring file, object and field.
    if (std::string problem = ReadDocument(file, key, document); !problem.empty()) {
        context.Error(problem);
        return nullptr;
    }
    // A fresh context labels errors with this file and starts without any, so Build's ok() tests
    // see nothing from the referring file. The errors are then copied to the caller, whose load
    // fails too.
    LoadContext own(file.string(), this);
    Object* built = Build(key, document, own);
    if (!own.ok()) context.AddErrors(own.errors());
    return built;
}

Object* AssetDatabase::Build(const std::string& key, const json& document, LoadContext& context) {
    if (!document.is_object()) {
        context.Error("an asset file is a JSON object");
        return nullptr;
    }
    if (document.contains("root")) {
        for (const auto& [k, v] : document.items())
            if (k != "root") context.Error("unknown key \"" + k + "\" (a template has only \"root\")");
        // While the key is in loading_, a reference from inside the tree back to this template
        // reaches Load and is reported there.
        loading_.insert(key);
        std::unique_ptr<GameObject> root = ContentLoader::BuildTree(document["root"], context);
        loading_.erase(key);
        // Nothing is stored on failure, so the next Load reads the file again. An unknown key
        // above is enough to drop the tree.
        if (!root || !context.ok()) return nullptr;
        GameObject* raw = root.get();
        templates_[key] = std::move(root);
        return raw;
    }
    if (!document.contains("type") || !document["type"].is_string()) {
        context.Error("an asset is a template (\"root\") or a data asset (\"type\")");
        return nullptr;
    }
    const std::string typeName = document["type"].get<std::string>();
    const TypeInfo* info = TypeRegistry::Find(typeName);
    if (!info || info->kind != TypeInfo::Kind::DataAsset || !info->createAsset) {
        context.Error("unknown data asset type \"" + typeName + "\"");
        return nullptr;
    }
    std::unique_ptr<DataAsset> asset = info->createAsset();
    asset->assetPath = key;
    asset->typeInfo_ = info;
    // The default name is the file's stem, "data/orc.json" giving "orc"; a string "name" in the
    // document replaces it.
    asset->name = std::filesystem::path(key).stem().string();
    if (document.contains("name") && document["name"].is_string()) asset->name = document["name"].get<std::string>();
    DataAsset* raw = asset.get();
    // Cached before its fields are read, so that data assets may refer to each other.
    data_[key] = std::move(asset);
    static const char* const reserved[] = {"type", "name", nullptr};
    ContentLoader::LoadFields(*info, info->fromObject(raw), document, context, reserved);
    if (!context.ok()) {
        data_.erase(key);
        return nullptr;
    }
    return raw;
}

GameObject* AssetDatabase::LoadTemplate(const std::string& assetPath, LoadResult& result) {
    LoadContext context(Resolve(assetPath).string(), this);
    Object* loaded = Load(assetPath, context);
    auto* root = dynamic_cast<GameObject*>(loaded);
    // Load errors come before a wrong kind, and only the first is passed on. Without them a null
    // cast means the path holds a data asset.
    if (!context.ok())
        result = LoadResult::Fail(context.FirstError());
    else if (!root)
        result = LoadResult::Fail(assetPath + ": not a template");
    else
        result = LoadResult::Ok();
    return context.ok() ? root : nullptr;
}

DataAsset* AssetDatabase::LoadData(const std::string& assetPath, LoadResult& result) {
    LoadContext context(Resolve(assetPath).string(), this);
    Object* loaded = Load(assetPath, context);
    auto* data = dynamic_cast<DataAsset*>(loaded);
    if (!context.ok())
        result = LoadResult::Fail(context.FirstError());
    else if (!data)
        result = LoadResult::Fail(assetPath + ": not a data asset");
    else
        result = LoadResult::Ok();
    return context.ok() ? data : nullptr;
}

GameObject* AssetDatabase::AddTemplate(const std::string& assetPath, const json& document, LoadResult& result) {
    const std::string key = NormaliseKey(assetPath);
    // An already stored template wins and document is ignored, so pointers handed out earlier stay
    // valid.
    if (auto it = templates_.find(key); it != templates_.end()) {
        result = LoadResult::Ok();
        return it->second.get();
    }
    LoadContext context(Resolve(key).string(), this);
    auto* root = dynamic_cast<GameObject*>(Build(key, document, context));
    if (!context.ok() || !root) {
        result = LoadResult::Fail(context.ok() ? key + ": not a template" : context.FirstError());
        return nullptr;
    }
    result = LoadResult::Ok();
    return root;
}

std::vector<DataAsset*> AssetDatabase::LoadAllData(const std::string& folder, const std::string& typeName,
                                                   LoadResult& result) {
    std::vector<DataAsset*> found;
    std::vector<std::string> files;
    std::error_code error;
    // A folder that cannot be opened gives an end iterator, and with it an empty list and an Ok
    // result. Subfolders are not entered.
    for (const auto& entry : std::filesystem::directory_iterator(Resolve(folder), error))
        if (entry.path().extension() == ".json") files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    result = LoadResult::Ok();
    for (const std::string& file : files) {
        LoadResult one;
        DataAsset* data = LoadData(folder + "/" + file, one);
        // Keeps the first failure and goes on, so found can hold assets although result has
        // failed. A template in the folder counts as a failure as well.
        if (!one.ok() && result.ok()) result = one;
        if (data && data->typeInfo() && data->typeInfo()->name == typeName) found.push_back(data);
    }
    return found;
}

}  // namespace engine
