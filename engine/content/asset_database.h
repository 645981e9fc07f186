#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/content/data_asset.h"

namespace engine {

class GameObject;
class LoadContext;

// Outcome of a load: a message when it failed.
struct LoadResult {
    std::string error;
    bool ok() const { return error.empty(); }
    static LoadResult Ok() { return {}; }
    static LoadResult Fail(std::string message) { return {std::move(message)}; }
};

// Templates (stored object trees) and data assets, loaded from the content root on first
// reference and kept for the life of the runtime. Paths are relative to the content root.
class AssetDatabase {
public:
    explicit AssetDatabase(std::filesystem::path contentRoot);
    ~AssetDatabase();

    void SetContentRoot(std::filesystem::path root) { root_ = std::move(root); }
    const std::filesystem::path& contentRoot() const { return root_; }
    std::filesystem::path Resolve(const std::string& assetPath) const;
    // Why `assetPath` may not be read: an absolute path, or one whose ".." climbs out of the
    // content root into no other content folder. Empty when it stays inside.
    std::string PathProblem(const std::string& assetPath) const;
    // A folder that a "../" path from the content root may also reach (tests' fixtures).
    void AddContentFolder(const std::filesystem::path& folder) { moreFolders_.push_back(folder); }

    // The template root or data asset stored at `assetPath`; nullptr with errors in `context`.
    Object* Load(const std::string& assetPath, LoadContext& context);
    GameObject* LoadTemplate(const std::string& assetPath, LoadResult& result);
    template <class T>
    T* LoadData(const std::string& assetPath, LoadResult& result) {
        return dynamic_cast<T*>(LoadData(assetPath, result));
    }
    DataAsset* LoadData(const std::string& assetPath, LoadResult& result);

    // Builds a template from an already parsed document (the asynchronous asset loader parses on
    // a worker thread and builds here, on the main thread).
    GameObject* AddTemplate(const std::string& assetPath, const nlohmann::json& document, LoadResult& result);
    // Every data asset of a type under a folder of the content root, in file name order.
    std::vector<DataAsset*> LoadAllData(const std::string& folder, const std::string& typeName, LoadResult& result);

    bool IsLoaded(const std::string& assetPath) const;
    std::string PathOf(const Object* asset) const;

private:
    Object* Build(const std::string& key, const nlohmann::json& document, LoadContext& context);

    std::filesystem::path root_;
    std::vector<std::filesystem::path> moreFolders_;
    std::map<std::string, std::unique_ptr<GameObject>> templates_;
    std::map<std::string, std::unique_ptr<DataAsset>> data_;
    std::set<std::string> loading_;  // to report a cycle instead of recursing forever
};

}  // namespace engine
