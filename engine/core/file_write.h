#pragma once
#include <string>
#include <string_view>

namespace engine {

// Writes `bytes` as the whole of `path`, checking every step (a full disk shows only at the
// flush or the close). Returns the reason it failed, naming the file, or nothing. A regular file
// left incomplete is removed, so no empty or cut-off file is taken for a result.
std::string WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace engine
