#pragma once
#include <string>

#include "engine/core/object.h"

namespace engine {

// A shared, read-only table of content (a profile, a catalogue, ...), loaded once from
// content/data/ and referenced by `{"asset": "data/..."}`. Derive and register with
// RAILDUTY_DATA_ASSET.
class DataAsset : public Object {
public:
    std::string name;       // file name without extension, unless the content names it
    std::string assetPath;  // relative to the content root
    const struct TypeInfo* typeInfo() const { return typeInfo_; }

private:
    friend class AssetDatabase;
    const struct TypeInfo* typeInfo_ = nullptr;
};

}  // namespace engine
