/*
 * Turns a label's text into coloured world-space triangles. The font library writes quads in its
 * own units, which are measured for their bounds, centred, scaled to the label's height and
 * flipped upright. The quads are then transformed by the world matrix and split into triangles at
 * the end of the caller's list. The height of a capital H, measured once, sets the scale.
 */
#include "engine/render/text_mesh.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_easy_font.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine::render {

namespace {

struct FontVertex {
    float x, y, z;
    unsigned char colour[4];
};
static_assert(sizeof(FontVertex) == 16, "the font writes 16-byte vertices");

// Quads of the text in font units, x right and y down.
std::vector<FontVertex> FontQuads(const std::string& text) {
    std::string mutableText = text;  // the font takes a non-const pointer
    // About 270 bytes a character on average; the widest glyphs need a few times that.
    std::vector<FontVertex> quads(mutableText.size() * 64 + 64);
    // The return value counts quads, not vertices or bytes, so the buffer is cut to four vertices
    // a quad afterwards.
    const int count = stb_easy_font_print(0.0f, 0.0f, mutableText.data(), nullptr, quads.data(),
                                          static_cast<int>(quads.size() * sizeof(FontVertex)));
    quads.resize(static_cast<std::size_t>(count) * 4);
    return quads;
}

// Measured on the first call and kept, since the font's units do not change.
float CapitalHeight() {
    static const float height = [] {
        float top = std::numeric_limits<float>::max(), bottom = -top;
        for (const FontVertex& v : FontQuads("H")) {
            top = std::min(top, v.y);
            bottom = std::max(bottom, v.y);
        }
        return bottom - top;
    }();
    return height;
}

}  // namespace

void AppendLabelTriangles(const TextLabel& label, const glm::mat4& world, std::vector<LabelVertex>& out) {
    // The negated comparison also turns away a NaN height.
    if (label.text.empty() || !(label.height > 0.0f)) return;
    const std::vector<FontVertex> quads = FontQuads(label.text);
    // Text without visible strokes, such as a lone space, gives no quads and so no bounds to
    // centre on.
    if (quads.empty()) return;
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const FontVertex& v : quads) {
        lo = glm::min(lo, glm::vec2(v.x, v.y));
        hi = glm::max(hi, glm::vec2(v.x, v.y));
    }
    const glm::vec2 centre = (lo + hi) * 0.5f;
    // Were an H 8 units tall, a label height of 2 would give a scale of 0.25; descenders do not
    // alter it.
    const float scale = label.height / CapitalHeight();
    auto place = [&](const FontVertex& v) {
        // Subtracting y from the centre turns the font's downward axis up.
        const glm::vec4 local((v.x - centre.x) * scale, (centre.y - v.y) * scale, 0.0f, 1.0f);
        return LabelVertex{glm::vec3(world * local), label.colour};
    };
    out.reserve(out.size() + quads.size() / 4 * 6);
    for (std::size_t q = 0; q + 3 < quads.size(); q += 4) {
        // Two triangles share the diagonal from corner 0 to corner 2, so 4 vertices become 6.
        for (int corner : {0, 1, 2, 0, 2, 3}) out.push_back(place(quads[q + corner]));
    }
}

}  // namespace engine::render
