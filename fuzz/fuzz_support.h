#pragma once
// What every fuzz target shares: a private scratch folder (the input is written there, so the
// real file readers run), a progress store of its own and a log that swallows content errors,
// which are expected by the million.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace fuzz_support {

class QuietLog final : public engine::LogSink {
public:
    void Write(engine::LogLevel, std::string_view) override {}
};

// Made once per process; removed at exit.
inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "railduty-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        static QuietLog quiet;
        engine::Debug::SetSink(&quiet);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Scratch(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return dir;
}

inline std::filesystem::path WriteInput(const char* name, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = Scratch() / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return file;
}

// The shipped content folder: $RAILDUTY_CONTENT_DIR, else the source tree's.
inline std::filesystem::path ContentDir() {
    if (const char* dir = std::getenv("RAILDUTY_CONTENT_DIR"); dir && *dir) return dir;
    return RAILDUTY_SOURCE_CONTENT_DIR;
}

}  // namespace fuzz_support
