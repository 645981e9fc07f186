#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// What any content file may be. Real content stays far below both: the limits exist so that a
// device, a FIFO, a huge file or a document nested thousands deep is refused before it costs
// memory, blocks for ever or overflows the stack of a recursive reader.
struct ContentLimits {
    std::uintmax_t maxFileBytes = 64u << 20;
    int maxNesting = 256;  // arrays and objects inside one another
    // Tests stand in for slow storage with FIFOs that they feed when they choose; the game never
    // reads one. A FIFO then still stops at maxFileBytes.
    bool readsPipes = false;
};
ContentLimits GetContentLimits();
void SetContentLimits(ContentLimits limits);

struct BoundedRead {
    std::string text;
    bool missing = false;  // nothing at that path
    std::string problem;   // why the file cannot be used (missing included); empty on success
    bool ok() const { return problem.empty(); }
};

// Reads a regular file whole when it is within `maxBytes`; a directory, a device, a FIFO or a
// larger file is refused without reading it.
BoundedRead ReadRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes);

// The reason `json` nests arrays and objects deeper than `maxNesting`, or nothing. Counts
// brackets outside strings only; the text need not be valid JSON.
std::string CheckJsonNesting(std::string_view json, int maxNesting);

}  // namespace engine
