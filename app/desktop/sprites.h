#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <glm/vec4.hpp>

namespace desktop {

// A sprite as content names it: "#rrggbb" or "#rrggbbaa", a colour name ("red", "dark grey",
// "clear", ...), or empty for plain white. Nothing for anything else (a PNG path, a typo).
std::optional<glm::vec4> ParseSpriteColour(const std::string& sprite);

// What an image shows: a flat colour, or a texture uploaded from a PNG of the content.
struct SpriteLook {
    glm::vec4 colour{1.0f};
    std::uint32_t texture = 0;  // GL texture name; 0 for a flat colour
    int width = 0;
    int height = 0;
};

// Sprites by name, PNGs uploaded on first use and kept. Needs the window's GL context current for
// its whole life. A sprite that cannot be shown is logged once and drawn white, so a missing
// file shows as a plain panel rather than nothing.
class SpriteLibrary {
public:
    explicit SpriteLibrary(std::filesystem::path contentRoot);
    ~SpriteLibrary();
    SpriteLibrary(const SpriteLibrary&) = delete;
    SpriteLibrary& operator=(const SpriteLibrary&) = delete;

    const SpriteLook& Find(const std::string& sprite);

private:
    std::optional<SpriteLook> LoadPng(const std::string& sprite);

    std::filesystem::path contentRoot_;
    std::map<std::string, SpriteLook, std::less<>> looks_;
};

}  // namespace desktop
