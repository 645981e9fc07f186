#include "engine/content/json_file.h"

#include <fstream>
#include <sstream>

namespace engine {

JsonFile ReadJsonFile(const std::filesystem::path& file) {
    JsonFile result;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        result.missing = true;
        return result;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        result.document = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        result.parseError = e.what();
    }
    return result;
}

}  // namespace engine
