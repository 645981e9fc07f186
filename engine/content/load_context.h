#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class AssetDatabase;

// Where a load is and what went wrong so far. Every error names the file, the object's path and
// the field, so a content author can find it.
class LoadContext {
public:
    LoadContext(std::string file, AssetDatabase* assets) : file_(std::move(file)), assets_(assets) {}

    void Error(const std::string& message);
    void AddErrors(const std::vector<std::string>& errors) {
        errors_.insert(errors_.end(), errors.begin(), errors.end());
    }
    bool ok() const { return errors_.empty(); }
    const std::vector<std::string>& errors() const { return errors_; }
    std::string FirstError() const { return errors_.empty() ? std::string() : errors_.front(); }

    const std::string& file() const { return file_; }
    AssetDatabase* assets() const { return assets_; }

    // The object and field being read, for messages.
    std::string objectPath;
    std::string field;

    void DeclareId(const std::string& id, Object* object) { ids_[id] = object; }
    bool HasId(const std::string& id) const { return ids_.count(id) != 0; }
    Object* ResolveId(const std::string& id) const;  // "#id" or "id"

private:
    std::string file_;
    AssetDatabase* assets_;
    std::vector<std::string> errors_;
    std::unordered_map<std::string, Object*> ids_;
};

// Old object -> copy, for remapping the references of a template copy.
class RemapContext {
public:
    void Map(ObjectId from, Object* to) { map_[from] = to; }
    Object* Find(ObjectId from) const {
        auto it = map_.find(from);
        return it == map_.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<ObjectId, Object*> map_;
};

}  // namespace engine
