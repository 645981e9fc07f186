/*
 * Reads content files whole within a byte limit and measures how deeply JSON text nests.
 * ReadRegularFile opens the path first and then judges type and size on the open descriptor, so
 * the checks and the read concern the same file even if the path is replaced meanwhile. Only when
 * pipes are allowed does it hand a FIFO to ReadPipe. The byte limit comes from the caller, not
 * from the shared settings.
 */
#include "engine/core/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace engine {
namespace {

// Each value is atomic by itself, not the three together, so a reader during SetContentLimits may
// get a mix.
std::atomic<std::uintmax_t> maxFileBytes{ContentLimits{}.maxFileBytes};
std::atomic<int> maxNesting{ContentLimits{}.maxNesting};
std::atomic<bool> readsPipes{false};

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

ContentLimits GetContentLimits() { return {maxFileBytes.load(), maxNesting.load(), readsPipes.load()}; }

// A FIFO a test feeds: read to its end, refused once it passes the limit.
BoundedRead ReadPipe(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    BoundedRead result;
    // No O_NONBLOCK here: the open waits until a writer appears.
    Descriptor in{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) {
        result.problem = std::string("cannot open the file: ") + std::strerror(errno);
        return result;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        result.text.append(buffer, static_cast<std::size_t>(got));
        // A pipe has no size to check beforehand, so the total is tested after each read and may
        // pass the limit by at most one buffer before the text is dropped.
        if (result.text.size() > maxBytes) {
            result.text.clear();
            result.problem = "is more than the limit of " + std::to_string(maxBytes) + " bytes for a content file";
            break;
        }
    }
    return result;
}

void SetContentLimits(ContentLimits limits) {
    maxFileBytes = limits.maxFileBytes;
    maxNesting = limits.maxNesting;
    readsPipes = limits.readsPipes;
}

BoundedRead ReadRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    BoundedRead result;
    struct stat named {};
    if (readsPipes && ::stat(file.c_str(), &named) == 0 && S_ISFIFO(named.st_mode)) return ReadPipe(file, maxBytes);
    // O_NONBLOCK: opening a FIFO with no writer must not wait; the type check below refuses it.
    Descriptor in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (in.fd < 0) {
        // ENOTDIR means a parent in the path is not a directory, so nothing can exist there
        // either.
        result.missing = errno == ENOENT || errno == ENOTDIR;
        result.problem =
            result.missing ? "cannot open the file" : std::string("cannot open the file: ") + std::strerror(errno);
        return result;
    }
    struct stat info {};
    if (::fstat(in.fd, &info) != 0) {
        result.problem = std::string("cannot read the file: ") + std::strerror(errno);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.problem = S_ISDIR(info.st_mode) ? "is a directory, not a file" : "is not a regular file";
        return result;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        result.problem = "is " + std::to_string(info.st_size) + " bytes, more than the limit of " +
                         std::to_string(maxBytes) + " bytes for a content file";
        return result;
    }
    result.text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    // One read may return less than asked, so the next continues where it stopped; bytes added
    // since the size was taken are not read.
    while (filled < result.text.size()) {
        const ssize_t got = ::read(in.fd, result.text.data() + filled, result.text.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result.problem = std::string("cannot read the file: ") + std::strerror(errno);
            return result;
        }
        if (got == 0) break;  // shrank while read: use what is there
        filled += static_cast<std::size_t>(got);
    }
    result.text.resize(filled);
    return result;
}

std::string CheckJsonNesting(std::string_view json, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            // Skips the escaped character, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 2, "[[1]]" passes and the third bracket of "[[[" is refused.
            if (++depth > limit) return "nests arrays and objects more than " + std::to_string(limit) + " deep";
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Stray closers are ignored at depth 0; a negative depth would let later brackets nest
            // past the limit.
            --depth;
        }
    }
    return {};
}

}  // namespace engine
