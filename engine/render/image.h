#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine::render {

// The outcome of an operation that can fail, with the reason when it did.
struct Status {
    bool ok = true;
    std::string message;

    static Status Ok() { return {}; }
    static Status Failure(std::string reason) { return {false, std::move(reason)}; }
    explicit operator bool() const { return ok; }
};

// An object that could not be made comes back empty, with the reason.
template <typename T>
struct Created {
    std::unique_ptr<T> object;
    std::string error;
    explicit operator bool() const { return object != nullptr; }
};

// Pixels in rows from the top, four bytes (RGBA) each.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

Status WritePng(const std::string& path, const Image& image);

}  // namespace engine::render
