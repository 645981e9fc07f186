/*
 * Turns the sprite strings of the content into something drawable: a flat colour, or a GL texture
 * decoded from a PNG. Find is the way in; it looks in its map first, then tries ParseSpriteColour,
 * then LoadPng, and stores the outcome under the exact string, failures included. The GL entry
 * points sit in one TextureApi shared through Api(), filled when a PNG first gets as far as its
 * upload. The destructor deletes textures through that same table.
 */
#include "app/desktop/sprites.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include <GL/glcorearb.h>
#include <SDL.h>
#include <stb_image.h>

#include "engine/core/log.h"

namespace desktop {
namespace {

// Only the handful of texture calls the sprites need, fetched from the current context. The
// renderer's own loader keeps its functions to itself.
struct TextureApi {
    PFNGLGENTEXTURESPROC GenTextures = nullptr;
    PFNGLDELETETEXTURESPROC DeleteTextures = nullptr;
    PFNGLBINDTEXTUREPROC BindTexture = nullptr;
    PFNGLTEXIMAGE2DPROC TexImage2D = nullptr;
    PFNGLTEXPARAMETERIPROC TexParameteri = nullptr;
    PFNGLGETINTEGERVPROC GetIntegerv = nullptr;
    PFNGLPIXELSTOREIPROC PixelStorei = nullptr;

    // GenTextures doubles as the loaded flag. It goes back to null when any function is missing,
    // so a later call tries again and the library's destructor does not take a half-filled table
    // for a usable one.
    bool Load() {
        if (GenTextures != nullptr) return true;
        auto get = [](const char* name) { return SDL_GL_GetProcAddress(name); };
        GenTextures = reinterpret_cast<PFNGLGENTEXTURESPROC>(get("glGenTextures"));
        DeleteTextures = reinterpret_cast<PFNGLDELETETEXTURESPROC>(get("glDeleteTextures"));
        BindTexture = reinterpret_cast<PFNGLBINDTEXTUREPROC>(get("glBindTexture"));
        TexImage2D = reinterpret_cast<PFNGLTEXIMAGE2DPROC>(get("glTexImage2D"));
        TexParameteri = reinterpret_cast<PFNGLTEXPARAMETERIPROC>(get("glTexParameteri"));
        GetIntegerv = reinterpret_cast<PFNGLGETINTEGERVPROC>(get("glGetIntegerv"));
        PixelStorei = reinterpret_cast<PFNGLPIXELSTOREIPROC>(get("glPixelStorei"));
        const bool all =
            GenTextures && DeleteTextures && BindTexture && TexImage2D && TexParameteri && GetIntegerv && PixelStorei;
        if (!all) GenTextures = nullptr;
        return all;
    }
};

TextureApi& Api() {
    static TextureApi api;
    return api;
}

// Sprites are small pictures: anything bigger is a mistake in the content, not a sprite.
constexpr int kMaxSpriteSide = 2048;

struct NamedColour {
    std::string_view name;
    glm::vec4 colour;
};
constexpr std::array<NamedColour, 19> kColourNames = {{
    {"white", {1.00f, 1.00f, 1.00f, 1.0f}},     {"black", {0.00f, 0.00f, 0.00f, 1.0f}},
    {"red", {0.86f, 0.13f, 0.11f, 1.0f}},       {"green", {0.15f, 0.74f, 0.26f, 1.0f}},
    {"blue", {0.16f, 0.42f, 0.86f, 1.0f}},      {"yellow", {0.98f, 0.82f, 0.13f, 1.0f}},
    {"orange", {0.95f, 0.55f, 0.12f, 1.0f}},    {"grey", {0.50f, 0.52f, 0.55f, 1.0f}},
    {"gray", {0.50f, 0.52f, 0.55f, 1.0f}},      {"darkgrey", {0.22f, 0.24f, 0.27f, 1.0f}},
    {"darkgray", {0.22f, 0.24f, 0.27f, 1.0f}},  {"lightgrey", {0.78f, 0.80f, 0.82f, 1.0f}},
    {"lightgray", {0.78f, 0.80f, 0.82f, 1.0f}}, {"cyan", {0.10f, 0.78f, 0.86f, 1.0f}},
    {"magenta", {0.84f, 0.20f, 0.72f, 1.0f}},   {"brown", {0.48f, 0.31f, 0.18f, 1.0f}},
    {"clear", {0.00f, 0.00f, 0.00f, 0.0f}},     {"transparent", {0.00f, 0.00f, 0.00f, 0.0f}},
    {"none", {0.00f, 0.00f, 0.00f, 0.0f}},
}};

// Gives -1 for anything outside 0-9, a-f and A-F, which has to be tested before two digits are
// combined.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool IsPngPath(const std::string& sprite) {
    if (sprite.size() < 4) return false;
    std::string tail = sprite.substr(sprite.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".png";
}

// Content may only show pictures of the content: no absolute paths and no way out of the root.
bool StaysInContent(const std::filesystem::path& path) {
    if (path.empty() || path.is_absolute() || path.has_root_name()) return false;
    return std::none_of(path.begin(), path.end(), [](const std::filesystem::path& part) { return part == ".."; });
}

}  // namespace

std::optional<glm::vec4> ParseSpriteColour(const std::string& sprite) {
    if (sprite.empty()) return glm::vec4(1.0f);
    if (sprite[0] == '#') {
        if (sprite.size() != 7 && sprite.size() != 9) return std::nullopt;
        glm::vec4 colour(1.0f);
        // Two digits per channel after the '#': seven characters fill red, green and blue and
        // leave alpha at the 1 set above, nine fill alpha as well. "#ff8000" gives 255/255,
        // 128/255 and 0/255, about (1, 0.5, 0, 1).
        for (std::size_t channel = 0; channel * 2 + 1 < sprite.size(); ++channel) {
            const int high = HexDigit(sprite[channel * 2 + 1]);
            const int low = HexDigit(sprite[channel * 2 + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            colour[static_cast<int>(channel)] = static_cast<float>(high * 16 + low) / 255.0f;
        }
        return colour;
    }
    // Case, spaces, dashes and underscores drop out before the lookup, so "Dark-Grey" and
    // "dark_grey" both become "darkgrey". Names in the table must therefore be lower case without
    // separators, or they can never match.
    std::string key;
    for (char c : sprite)
        if (c != ' ' && c != '-' && c != '_') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const NamedColour& named : kColourNames)
        if (named.name == key) return named.colour;
    return std::nullopt;
}

SpriteLibrary::SpriteLibrary(std::filesystem::path contentRoot) : contentRoot_(std::move(contentRoot)) {}

SpriteLibrary::~SpriteLibrary() {
    TextureApi& api = Api();
    // Still null means that no upload ever got its functions, so there is no texture to delete.
    if (api.GenTextures == nullptr) return;
    for (const auto& [name, look] : looks_) {
        if (look.texture != 0) api.DeleteTextures(1, &look.texture);
    }
}

// The returned reference stays valid as long as the library: std::map does not move its entries on
// insertion, and nothing here erases one.
const SpriteLook& SpriteLibrary::Find(const std::string& sprite) {
    if (auto it = looks_.find(sprite); it != looks_.end()) return it->second;
    // A default look is white with no texture. The failing branches leave it so, and it is stored
    // like a success, which spares that string a second disk read and a second log line.
    SpriteLook look;
    if (auto colour = ParseSpriteColour(sprite)) {
        look.colour = *colour;
    } else if (!IsPngPath(sprite)) {
        engine::Debug::LogError("sprite \"" + sprite + "\" is neither a colour nor a PNG of the content: drawn white");
    } else if (auto loaded = LoadPng(sprite)) {
        look = *loaded;
    }
    return looks_.emplace(sprite, look).first->second;
}

std::optional<SpriteLook> SpriteLibrary::LoadPng(const std::string& sprite) {
    const std::filesystem::path relative(sprite);
    if (!StaysInContent(relative)) {
        engine::Debug::LogError("sprite \"" + sprite + "\" must be a path inside the content folder: drawn white");
        return std::nullopt;
    }
    const std::filesystem::path file = contentRoot_ / relative;
    int width = 0;
    int height = 0;
    int channels = 0;
    // Reading the header alone gives the size, so an oversized picture is turned away before its
    // pixels are decoded into memory.
    if (stbi_info(file.string().c_str(), &width, &height, &channels) == 0) {
        engine::Debug::LogError("sprite " + file.string() + ": " + stbi_failure_reason() + ": drawn white");
        return std::nullopt;
    }
    if (width > kMaxSpriteSide || height > kMaxSpriteSide) {
        engine::Debug::LogError("sprite " + file.string() + " is larger than " + std::to_string(kMaxSpriteSide) +
                                " pixels a side: drawn white");
        return std::nullopt;
    }
    // The final 4 asks for RGBA whatever the file holds, to match the GL_RGBA upload below. The
    // buffer is ours from here on and has to be freed on both ways out.
    stbi_uc* pixels = stbi_load(file.string().c_str(), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        engine::Debug::LogError("sprite " + file.string() + ": " + stbi_failure_reason() + ": drawn white");
        return std::nullopt;
    }
    TextureApi& api = Api();
    if (!api.Load()) {
        stbi_image_free(pixels);
        engine::Debug::LogError("sprite " + file.string() + ": the OpenGL driver gives no texture functions");
        return std::nullopt;
    }
    // The 2D binding found here is put back after the upload, so a first use in the middle of a
    // frame does not change what the renderer has bound.
    GLint previous = 0;
    api.GetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint texture = 0;
    api.GenTextures(1, &texture);
    api.BindTexture(GL_TEXTURE_2D, texture);
    // Only level 0 is uploaded. GL's default minifying filter expects mipmaps and would leave the
    // texture incomplete, so a plain filter has to be set.
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps linear filtering at one edge from blending in texels of the opposite edge.
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // stb_image puts no padding between rows, and this tells GL so whatever alignment was set
    // before.
    api.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    api.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    api.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    stbi_image_free(pixels);
    SpriteLook look;
    look.texture = texture;
    look.width = width;
    look.height = height;
    return look;
}

}  // namespace desktop
