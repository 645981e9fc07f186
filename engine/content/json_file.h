#pragma once
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

// A content file read and parsed; safe on any thread. Callers word the failure for their reader
// (a missing asset, a scene that cannot be opened).
struct JsonFile {
    nlohmann::json document;
    bool missing = false;  // nothing at that path
    std::string problem;   // why it cannot be used: not a regular file, too large, too deep, not JSON
    bool ok() const { return !missing && problem.empty(); }
};

// Within the content limits of engine/core/bounded_file.h.
JsonFile ReadJsonFile(const std::filesystem::path& file);

// Parses text already read; a number out of range or nesting past the limit is a problem, not a
// throw.
JsonFile ParseJsonText(const std::string& text);

}  // namespace engine
