#pragma once
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

// A content file read and parsed; safe on any thread. Callers word the failure for their reader
// (a missing asset, a scene that cannot be opened).
struct JsonFile {
    nlohmann::json document;
    bool missing = false;    // the file could not be opened
    std::string parseError;  // the file is not JSON: the parser's message
    bool ok() const { return !missing && parseError.empty(); }
};

JsonFile ReadJsonFile(const std::filesystem::path& file);

}  // namespace engine
