/*
 * Keeps the errno of the first step that fails, so that the later flush, close and cleanup cannot
 * replace the reason reported.
 */
#include "engine/core/file_write.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {

std::string WriteWholeFile(const std::string& path, std::string_view bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return "cannot write " + path + ": " + std::strerror(errno);
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    int error = written ? 0 : errno;
    if (std::fflush(out) != 0 && written) {
        written = false;
        error = errno;
    }
    if (std::fclose(out) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written) return {};
    struct stat info {};
    // Removal is for regular files alone: a path such as /dev/stdout names a device, which must
    // stay.
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) std::remove(path.c_str());
    return "cannot write " + path + ": " + std::strerror(error ? error : EIO);
}

}  // namespace engine
