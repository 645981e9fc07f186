#include "engine/content/json_file.h"

#include "engine/core/bounded_file.h"

namespace engine {

JsonFile ParseJsonText(const std::string& text) {
    JsonFile result;
    // Checked before parsing: the document tree of a deep text would be huge, and readers walk
    // it recursively.
    if (std::string deep = CheckJsonNesting(text, GetContentLimits().maxNesting); !deep.empty()) {
        result.problem = std::move(deep);
        return result;
    }
    try {
        result.document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Not only parse errors: a number too large for a double is an out-of-range error.
        result.problem = std::string("malformed JSON: ") + e.what();
    }
    return result;
}

JsonFile ReadJsonFile(const std::filesystem::path& file) {
    BoundedRead read = ReadRegularFile(file, GetContentLimits().maxFileBytes);
    if (!read.ok()) {
        JsonFile result;
        result.missing = read.missing;
        result.problem = std::move(read.problem);
        return result;
    }
    return ParseJsonText(read.text);
}

}  // namespace engine
