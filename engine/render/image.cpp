/*
 * Encodes an image as PNG in memory and then writes the bytes to a file in one step, so an
 * encoding failure leaves the target path untouched.
 */
#include "engine/render/image.h"

#include <stb_image_write.h>

#include "engine/core/file_write.h"

namespace engine::render {

Status WritePng(const std::string& path, const Image& image) {
    // The byte count is worked out in std::size_t, where int could overflow on a large image; a 2
    // x 3 image needs exactly 24 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        return Status::Failure("cannot write " + path + ": the image is empty or malformed");
    }
    std::string png;
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4) == 0)
        return Status::Failure("cannot write " + path + ": the image cannot be encoded");
    if (std::string error = WriteWholeFile(path, png); !error.empty()) return Status::Failure(error);
    return Status::Ok();
}

}  // namespace engine::render
