#pragma once
#include <filesystem>

#include <glm/vec2.hpp>

#include "app/desktop/sprites.h"
#include "app/desktop/ui_input.h"
#include "app/desktop/ui_layout.h"

struct ImDrawList;
#include "app/desktop/ui_fonts.h"

namespace desktop {

// Draws a UI layout with Dear ImGui's draw lists: images (colours or PNG sprites, with their fill
// amount), sliders as cab levers, plain buttons where content gives no image, dropdowns with
// their open list, and text labels. Pressed and hovered controls are tinted.
class UiPainter {
public:
    explicit UiPainter(std::filesystem::path contentRoot) : sprites_(std::move(contentRoot)) {}

    void Draw(ImDrawList* list, const UiFonts& font, const UiLayout& layout, const UiInput& input, glm::vec2 window);

private:
    void DrawImage(ImDrawList* list, const UiNode& node);
    void DrawSlider(ImDrawList* list, const UiNode& node);
    void DrawDropdown(ImDrawList* list, const UiFonts& font, const UiNode& node);
    void DrawOpenList(ImDrawList* list, const UiFonts& font, const UiNode& node, const UiInput& input,
                      glm::vec2 window);

    SpriteLibrary sprites_;
};

}  // namespace desktop
