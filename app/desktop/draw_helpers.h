#pragma once
#include <string_view>

#include <imgui.h>
#include <glm/vec4.hpp>

#include "app/desktop/ui_fonts.h"
#include "app/desktop/ui_layout.h"
#include "app/desktop/ui_style.h"

namespace desktop {

inline ImU32 ToImColour(style::Rgb c, float alpha = 1.0f) {
    return IM_COL32(c.r, c.g, c.b, static_cast<int>(alpha * 255.0f + 0.5f));
}

inline ImU32 ToImColour(const glm::vec4& c) {
    auto channel = [](float v) { return static_cast<int>((v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v) * 255.0f + 0.5f); };
    return IM_COL32(channel(c.r), channel(c.g), channel(c.b), channel(c.a));
}

inline ImVec2 Min(const WindowRect& r) { return {r.x, r.y}; }
inline ImVec2 Max(const WindowRect& r) { return {r.x + r.width, r.y + r.height}; }

enum class HorizontalAlign { Left, Centre, Right };

// Text of `size` pixels inside a rect: wrapped at the rect's width, each line aligned, the block
// centred vertically. Clipped to the rect's height by nothing: labels may spill like the
// engine's own.
void DrawTextInRect(ImDrawList* list, const UiFonts& font, float size, const WindowRect& rect, ImU32 colour,
                    std::string_view text, HorizontalAlign align);

}  // namespace desktop
