/*
 * Paints a laid-out UI into an ImGui draw list, where later commands cover earlier ones, so the
 * order of the calls is the stacking order. Draw walks the nodes as the layout sorted them and
 * puts down each one's image, control, tint, lamp and text in turn. The list of an open dropdown
 * waits until the walk is over, so that no later node covers it. Slider and list geometry comes
 * from the ui_layout.h helpers, while press, hover and open state are read from UiInput.
 */
#include "app/desktop/ui_painter.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/desktop/cab_switch_lamps.h"
#include "app/desktop/draw_helpers.h"

namespace desktop {

// Works in two passes: the text is first cut into rows, because centring the block vertically
// needs their count, and then the rows are drawn `size` pixels apart. Nothing is clipped, so a
// block taller than the rect sticks out equally above and below.
void DrawTextInRect(ImDrawList* list, const UiFonts& fonts, float size, const WindowRect& rect, ImU32 colour,
                    std::string_view text, HorizontalAlign align) {
    ImFont* font = fonts.For(size);
    if (text.empty() || size <= 0.0f || font == nullptr) return;
    // The word-wrap call wants a factor relative to the font's own size, while measuring and
    // drawing below take the pixel size itself.
    const float scale = size / font->FontSize;
    // A rect without width turns wrapping off, and rows then end only at newlines.
    const float wrapWidth = rect.width > 0.0f ? rect.width : 0.0f;
    struct Line {
        const char* begin;
        const char* end;
    };
    std::vector<Line> lines;
    const char* cursor = text.data();
    const char* const end = text.data() + text.size();
    // The test is <= so that a text ending in a newline still gets its last, empty row: "A\n"
    // makes two rows.
    while (cursor <= end) {
        const void* newline = std::memchr(cursor, '\n', static_cast<std::size_t>(end - cursor));
        const char* lineEnd = newline ? static_cast<const char*>(newline) : end;
        // An empty row is kept because it takes up height like the others.
        if (cursor == lineEnd) lines.push_back({cursor, cursor});
        const char* s = cursor;
        while (s < lineEnd) {
            const char* wrap = wrapWidth > 0.0f ? font->CalcWordWrapPositionA(scale, s, lineEnd, wrapWidth) : lineEnd;
            if (wrap <= s) wrap = s + 1;  // a word wider than the rect: break it rather than stall
            lines.push_back({s, wrap});
            // Spaces at the wrap point are dropped, so that the next row starts flush with its
            // first word.
            s = wrap;
            while (s < lineEnd && *s == ' ') ++s;
        }
        if (!newline) break;
        cursor = lineEnd + 1;
    }
    // Three rows of size 20 in a rect 100 high make 60, so the first starts 20 below the top.
    const float total = size * static_cast<float>(lines.size());
    float y = rect.y + (rect.height - total) * 0.5f;
    for (const Line& line : lines) {
        // Rows are already broken, so each is measured with no width limit and no wrapping.
        const float width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, line.begin, line.end).x;
        float x = rect.x;
        if (align == HorizontalAlign::Centre) x = rect.x + (rect.width - width) * 0.5f;
        if (align == HorizontalAlign::Right) x = rect.x + rect.width - width;
        list->AddText(font, size, ImVec2(x, y), colour, line.begin, line.end);
        y += size;
    }
}

namespace {

// Centre is returned after the switch, so it also serves a value that matches no case.
HorizontalAlign AlignOf(engine::Text::Alignment alignment) {
    switch (alignment) {
        case engine::Text::Alignment::Left: return HorizontalAlign::Left;
        case engine::Text::Alignment::Right: return HorizontalAlign::Right;
        case engine::Text::Alignment::Center: break;
    }
    return HorizontalAlign::Centre;
}

// Multiplies the caption's own alpha: 0.5 is drawn as 0.2.
constexpr float kRefusedCaptionAlpha = 0.4f;

// The first control found decides, in the order slider, dropdown, button, so a button that shares
// its object with a slider follows the slider's state. A node without a control gives false, which
// is why Draw checks for a button before asking.
bool AcceptsInput(const UiNode& node) {
    if (node.slider) return node.slider->enabled() && node.slider->interactable;
    if (node.dropdown) return node.dropdown->enabled() && node.dropdown->interactable;
    if (node.button) return node.button->enabled() && node.button->interactable;
    return false;
}

// `size` is half the width. With y running down, the flat edge lies above the centre and the tip
// below: size 10 spans 20 across, from 5 above to 6 below.
void DrawTriangleDown(ImDrawList* list, ImVec2 centre, float size, ImU32 colour) {
    list->AddTriangleFilled(ImVec2(centre.x - size, centre.y - size * 0.5f),
                            ImVec2(centre.x + size, centre.y - size * 0.5f), ImVec2(centre.x, centre.y + size * 0.6f),
                            colour);
}

// A lit lamp also rings the button, so that "on" shows from across the cab.
void DrawSwitchLamp(ImDrawList* list, const WindowRect& button, bool on) {
    const WindowRect lamp = SwitchLampOf(button);
    const glm::vec2 c = lamp.Centre();
    const float r = lamp.width * 0.5f;
    if (on) {
        list->AddRect(Min(button), Max(button), ToImColour(style::kSwitchLampOn, 0.9f), 6.0f, 0, 2.0f);
        // The faint halo goes down before the lamp, which then covers its middle.
        list->AddCircleFilled(ImVec2(c.x, c.y), r * 1.6f, ToImColour(style::kSwitchLampOn, 0.25f), 20);
    }
    list->AddCircleFilled(ImVec2(c.x, c.y), r, ToImColour(on ? style::kSwitchLampOn : style::kSwitchLampOff), 20);
}

}  // namespace

void UiPainter::Draw(ImDrawList* list, const UiFonts& font, const UiLayout& layout, const UiInput& input,
                     glm::vec2 window) {
    const UiNode* openNode = nullptr;
    for (const UiNode& node : layout.nodes) {
        if (node.image) DrawImage(list, node);
        if (node.slider) DrawSlider(list, node);
        if (node.dropdown) DrawDropdown(list, font, node);
        if (node.button) {
            // A plain face is drawn only when no image or other control on the same object already
            // gives the button a look.
            if (!node.image && !node.slider && !node.dropdown) {
                list->AddRectFilled(Min(node.rect), Max(node.rect), ToImColour(style::kButtonFace), 6.0f);
                list->AddRect(Min(node.rect), Max(node.rect), ToImColour(style::kButtonEdge), 6.0f, 0, 1.5f);
            }
            // At most one tint applies: refusing input hides press and hover, and a press hides
            // hover. The tint lies over the face but under the caption drawn further down.
            if (!AcceptsInput(node)) {
                list->AddRectFilled(Min(node.rect), Max(node.rect), ToImColour(style::kSliderTrack, 0.5f), 6.0f);
            } else if (input.IsPressed(node.button)) {
                list->AddRectFilled(Min(node.rect), Max(node.rect), IM_COL32(0, 0, 0, 70), 6.0f);
            } else if (node.rect.Contains(input.hover())) {
                list->AddRectFilled(Min(node.rect), Max(node.rect), IM_COL32(255, 255, 255, 28), 6.0f);
            }
        }
        // This asks whether the button has a switch state at all; a switch that is off still gets
        // its dark lamp.
        if (node.switchOn) DrawSwitchLamp(list, node.rect, *node.switchOn);
        if (node.text && !node.text->text.empty()) {
            // The caption of a button that takes no press fades with it: a locked level reads as locked.
            glm::vec4 colour = node.text->color;
            if (node.button && !AcceptsInput(node)) colour.a *= kRefusedCaptionAlpha;
            // Font sizes are in the canvas's reference pixels: 24 at a scale of 1.5 is drawn 36
            // window pixels high.
            DrawTextInRect(list, font, static_cast<float>(node.text->fontSize) * node.scale, node.rect,
                           ToImColour(colour), node.text->text, AlignOf(node.text->alignment));
        }
        // The null check comes first, as otherwise a null openDropdown() would match nodes that
        // have no dropdown.
        if (node.dropdown && node.dropdown == input.openDropdown()) openNode = &node;
    }
    if (openNode) DrawOpenList(list, font, *openNode, input, window);
}

void UiPainter::DrawImage(ImDrawList* list, const UiNode& node) {
    const SpriteLook& look = sprites_.Find(node.image->sprite);
    const glm::vec4 colour = look.colour * node.image->color;
    if (colour.a <= 0.0f) return;
    // The clamp keeps the bar inside its rect and the texture coordinate within 0..1.
    const float fill = std::clamp(node.image->fillAmount, 0.0f, 1.0f);
    if (fill <= 0.0f) return;
    // Filled images empty from the right, like a bar.
    WindowRect rect = node.rect;
    rect.width *= fill;
    if (look.texture != 0) {
        // The texture is cut by the same share as the rect, so the picture is cropped rather than
        // squeezed: a fill of 0.25 on a 200 pixel image shows its left quarter, 50 pixels wide.
        list->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(look.texture)), Min(rect), Max(rect),
                       ImVec2(0.0f, 0.0f), ImVec2(fill, 1.0f), ToImColour(colour));
    } else {
        list->AddRectFilled(Min(rect), Max(rect), ToImColour(colour));
    }
}

void UiPainter::DrawSlider(ImDrawList* list, const UiNode& node) {
    const engine::Slider& slider = *node.slider;
    const SliderGeometry g = LayOutSlider(node.rect, slider.vertical, slider.normalizedValue());
    // Taken from the shorter side, so it suits both orientations: a 40 x 200 slot gets 6.
    const float rounding = std::min(node.rect.width, node.rect.height) * 0.15f;
    // An image on the slider's own object is its slot; otherwise the front end draws one.
    if (!node.image) list->AddRectFilled(Min(node.rect), Max(node.rect), ToImColour(style::kSliderTrack), rounding);
    list->AddRectFilled(Min(g.fill), Max(g.fill), ToImColour(style::kSliderFill));
    const float handleAlpha = AcceptsInput(node) ? 1.0f : 0.55f;
    list->AddRectFilled(Min(g.handle), Max(g.handle), ToImColour(style::kSliderHandle, handleAlpha), 3.0f);
    const glm::vec2 centre = g.handle.Centre();
    // The grip line runs across the direction of travel, 3 pixels short of the handle's edges at
    // both ends.
    if (slider.vertical) {
        list->AddLine(ImVec2(g.handle.x + 3.0f, centre.y), ImVec2(g.handle.x + g.handle.width - 3.0f, centre.y),
                      ToImColour(style::kSliderGrip, handleAlpha), 2.0f);
    } else {
        list->AddLine(ImVec2(centre.x, g.handle.y + 3.0f), ImVec2(centre.x, g.handle.y + g.handle.height - 3.0f),
                      ToImColour(style::kSliderGrip, handleAlpha), 2.0f);
    }
}

void UiPainter::DrawDropdown(ImDrawList* list, const UiFonts& font, const UiNode& node) {
    const engine::Dropdown& dropdown = *node.dropdown;
    if (!node.image) list->AddRectFilled(Min(node.rect), Max(node.rect), ToImColour(style::kDropdownFace), 4.0f);
    const float size = std::clamp(node.rect.height * 0.5f, 8.0f, 48.0f);
    const float arrow = size * 0.35f;
    const float pad = size * 0.4f;
    // Three pads are taken off: left of the text, between text and arrow, and right of the arrow.
    // A box 40 high has size 20, pad 8 and arrow 7, so the text gets the width less 38.
    WindowRect textRect{node.rect.x + pad, node.rect.y, node.rect.width - pad * 3.0f - arrow * 2.0f, node.rect.height};
    const int value = dropdown.value();
    // A value outside the options leaves the box blank, with just its arrow.
    if (value >= 0 && value < static_cast<int>(dropdown.options.size())) {
        DrawTextInRect(list, font, size, textRect, ToImColour(style::kControlText),
                       dropdown.options[static_cast<std::size_t>(value)], HorizontalAlign::Left);
    }
    DrawTriangleDown(list, ImVec2(node.rect.x + node.rect.width - pad - arrow, node.rect.y + node.rect.height * 0.5f),
                     arrow, ToImColour(style::kControlText));
}

void UiPainter::DrawOpenList(ImDrawList* list, const UiFonts& font, const UiNode& node, const UiInput& input,
                             glm::vec2 window) {
    const engine::Dropdown& dropdown = *node.dropdown;
    const DropdownList open = LayOutDropdownList(node.rect, static_cast<int>(dropdown.options.size()), window);
    list->AddRectFilled(Min(open.frame), Max(open.frame), ToImColour(style::kDropdownListFace), 4.0f);
    // Rows in columns are slimmer than the box: the text follows the row.
    const float rowHeight = open.rows.empty() ? node.rect.height : open.rows.front().height;
    const float size = std::clamp(rowHeight * 0.5f, 8.0f, 48.0f);
    for (std::size_t i = 0; i < open.rows.size(); ++i) {
        const WindowRect& row = open.rows[i];
        // The chosen row keeps its highlight even under the pointer.
        if (static_cast<int>(i) == dropdown.value()) {
            list->AddRectFilled(Min(row), Max(row), ToImColour(style::kDropdownHighlight));
        } else if (row.Contains(input.hover())) {
            list->AddRectFilled(Min(row), Max(row), IM_COL32(255, 255, 255, 28));
        }
        const WindowRect textRect{row.x + size * 0.4f, row.y, row.width - size * 0.8f, row.height};
        // Rows and options share an index, as the layout makes one row per option.
        DrawTextInRect(list, font, size, textRect, ToImColour(style::kControlText), dropdown.options[i],
                       HorizontalAlign::Left);
    }
}

}  // namespace desktop
