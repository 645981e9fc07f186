#include "engine/render/image.h"

#include <stb_image_write.h>

namespace engine::render {

Status WritePng(const std::string& path, const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        return Status::Failure("cannot write " + path + ": the image is empty or malformed");
    }
    if (stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) == 0) {
        return Status::Failure("cannot write " + path);
    }
    return Status::Ok();
}

}  // namespace engine::render
