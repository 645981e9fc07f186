/*
 * Draws what lies over the scene: the ad screen, the key help, the start-up hint, short notes and
 * the frame counter. Each function computes its rectangles afresh from the window's size through
 * one common scale and paints into ImGui's foreground list, so later calls cover earlier ones and
 * nothing is remembered between frames. The ad's layout is kept apart from its drawing because hit
 * testing needs the same rectangles. The frame counter also reads the scene's UI layout, to find a
 * spot that hides no control or text.
 */
#include "app/desktop/overlays.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "app/desktop/draw_helpers.h"

namespace desktop {
namespace {

using platform::ads::OnScreen;
using platform::ads::ScreenContent;

// Overlays are laid out for 1280 x 720 and scaled to fit the window.
float FitScale(glm::vec2 window) { return std::max(0.25f, std::min(window.x / 1280.0f, window.y / 720.0f)); }

// The caller chooses the opacity; the colour and the corner radius are the same for all panels.
void DrawPanel(ImDrawList* list, const WindowRect& rect, float alpha) {
    list->AddRectFilled(Min(rect), Max(rect), ToImColour(style::kOverlayPanel, alpha), 8.0f);
}

// Keys as the keyboard labels them, where the key's own name is not what is printed on it.
std::string KeyLabel(const std::string& key) {
    // Shortcuts hold the names SDL_GetKeyFromName understands, so this changes only what is shown
    // and must not be fed back into a key lookup.
    if (key == "Return") return "Enter";
    if (key == "Escape") return "Esc";
    return key;
}

// The largest size up to `size` at which `text` fits `width` on one line (a help row has room for
// one line only), but no smaller than `smallest`.
float FittedSize(const UiFonts& fonts, float size, float smallest, float width, const std::string& text) {
    ImFont* font = fonts.For(size);
    // Without a font there is nothing to measure, and without width no size would fit, so the
    // wanted size is returned unchanged.
    if (font == nullptr || width <= 0.0f) return size;
    // Empty text measures 0 and takes the first branch below, so the division never sees a zero.
    // Text 440 wide at size 22 in a width of 400 gets 22 * 400 / 440 * 0.97, about 19.4.
    const float natural = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str()).x;
    // A little short of the exact fit, so that rounding never wraps the last word.
    return natural <= width ? size : std::max(smallest, size * width / natural * 0.97f);
}

}  // namespace

AdOverlayLayout AdOverlayLayout::For(glm::vec2 window, const OnScreen& screen) {
    // FitScale takes the tighter direction: 1920 x 720 gives 1, not 1.5, and 640 x 360 gives 0.5.
    // Its floor of 0.25 takes over in windows narrower than 320 or lower than 180.
    const float s = FitScale(window);
    AdOverlayLayout layout;
    // The 80 percent caps matter only once the scale sits at its floor. Otherwise 900 and 520
    // units come to at most about 70 and 72 percent of the window.
    const float width = std::min(window.x * 0.8f, 900.0f * s);
    const float height = std::min(window.y * 0.8f, 520.0f * s);
    // At 1280 x 720 the card is 900 x 520 at (190, 100), which puts the close button at (1028,
    // 114) and the "learn more" button at (500, 504).
    layout.card = {(window.x - width) * 0.5f, (window.y - height) * 0.5f, width, height};
    const float close = 48.0f * s;
    layout.close = {layout.card.x + width - close - 14.0f * s, layout.card.y + 14.0f * s, close, close};
    // The inspector gets no "learn more" button: its rectangle is left unset, and PressOnAd takes
    // a width of zero as absent.
    if (screen.content != ScreenContent::Inspector) {
        const float buttonWidth = 280.0f * s;
        const float buttonHeight = 60.0f * s;
        layout.learnMore = {layout.card.x + (width - buttonWidth) * 0.5f,
                            layout.card.y + height - buttonHeight - 56.0f * s, buttonWidth, buttonHeight};
    }
    return layout;
}

AdPress PressOnAd(const AdOverlayLayout& layout, glm::vec2 at) {
    // Tested first, so closing wins should the two buttons ever overlap in a tiny window.
    if (layout.close.Contains(at)) return AdPress::Close;
    if (layout.learnMore.width > 0.0f && layout.learnMore.Contains(at)) return AdPress::LearnMore;
    return AdPress::Nothing;
}

void DrawAdOverlay(const UiFonts& font, glm::vec2 window, const OnScreen& screen, glm::vec2 hover) {
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const float s = FitScale(window);
    // The same call that PointerPressed makes for its hit test; moving a button here alone would
    // part the picture from what reacts.
    const AdOverlayLayout layout = AdOverlayLayout::For(window, screen);
    const WindowRect& card = layout.card;
    // Fully opaque and as large as the window, so the scene and its UI are hidden behind the card.
    list->AddRectFilled(ImVec2(0, 0), ImVec2(window.x, window.y), ToImColour(style::kAdBackdrop));
    list->AddRectFilled(Min(card), Max(card), ToImColour(style::kAdCard), 14.0f * s);

    const bool inspector = screen.content == ScreenContent::Inspector;
    const bool rewarded = screen.content == ScreenContent::Rewarded;
    const WindowRect badge{card.x + 18.0f * s, card.y + 18.0f * s, 64.0f * s, 30.0f * s};
    list->AddRectFilled(Min(badge), Max(badge), ToImColour(style::kAdAccent), 5.0f * s);
    DrawTextInRect(list, font, 20.0f * s, badge, ToImColour(style::kAdBackdrop), inspector ? "TOOL" : "AD",
                   HorizontalAlign::Centre);
    if (screen.testAd) {
        const WindowRect mark{badge.x + badge.width + 12.0f * s, badge.y, 160.0f * s, badge.height};
        DrawTextInRect(list, font, 20.0f * s, mark, ToImColour(style::kAdAccent), "TEST AD", HorizontalAlign::Left);
    }

    // The texts hang from one another: the headline starts a fifth down the card, the subline
    // below it and the countdown below that. At 1280 x 720 they start at 204, 282 and 338, clear
    // of the button at 504.
    const WindowRect headline{card.x, card.y + card.height * 0.2f, card.width, 70.0f * s};
    const WindowRect subline{card.x + 40.0f * s, headline.y + headline.height + 8.0f * s, card.width - 80.0f * s,
                             40.0f * s};
    // The inspector has no countdown, button or progress bar; its only control is the close button
    // drawn after this branch.
    if (inspector) {
        DrawTextInRect(list, font, 52.0f * s, headline, ToImColour(style::kControlText), "AD INSPECTOR",
                       HorizontalAlign::Centre);
        DrawTextInRect(list, font, 26.0f * s, subline, ToImColour(style::kControlText),
                       "Railduty Ads on a test device. Close it to go back to the game.", HorizontalAlign::Centre);
    } else {
        DrawTextInRect(list, font, 64.0f * s, headline, ToImColour(style::kControlText), "RAILDUTY",
                       HorizontalAlign::Centre);
        DrawTextInRect(list, font, 26.0f * s, subline, ToImColour(style::kControlText),
                       rewarded ? "Watch to the end to earn your reward."
                                : "Three zones, eleven missions, one timetable. Drive them all.",
                       HorizontalAlign::Centre);
        std::string countdown;
        // Rounded up, so 0.2 s left still reads "1 s" and 0 is not shown while time remains; a
        // negative rest counts as 0.
        const int seconds = static_cast<int>(std::ceil(std::max(0.0f, screen.secondsLeft)));
        if (!screen.countdownOver) {
            countdown = rewarded ? fmt::format("Reward in {} s", seconds) : fmt::format("Ad ends in {} s", seconds);
        } else {
            // A rewarded ad whose reward was not earned gets the plain text.
            countdown = screen.rewardEarned ? "Reward earned: close to continue" : "Close to continue";
        }
        const WindowRect countdownRect{card.x, subline.y + subline.height + 16.0f * s, card.width, 36.0f * s};
        DrawTextInRect(list, font, 28.0f * s, countdownRect, ToImColour(style::kAdAccent), countdown,
                       HorizontalAlign::Centre);

        const WindowRect& more = layout.learnMore;
        list->AddRectFilled(Min(more), Max(more), ToImColour(style::kAdAccent), 8.0f * s);
        // The hover is a thin white film over the button, painted before the label so that the
        // text keeps its colour.
        if (more.Contains(hover)) list->AddRectFilled(Min(more), Max(more), IM_COL32(255, 255, 255, 40), 8.0f * s);
        DrawTextInRect(list, font, 28.0f * s, more, ToImColour(style::kAdBackdrop), "LEARN MORE",
                       HorizontalAlign::Centre);

        // How much of the countdown has run, along the card's foot.
        const float done = screen.durationSeconds > 0.0f
                               ? std::clamp(1.0f - screen.secondsLeft / screen.durationSeconds, 0.0f, 1.0f)
                               : 1.0f;
        const WindowRect bar{card.x + 24.0f * s, card.y + card.height - 26.0f * s, card.width - 48.0f * s, 8.0f * s};
        // The dim track is painted at full length first and the elapsed part over it: with 12 of
        // 30 seconds left, 0.6 of it is filled. A duration of zero counts as finished and fills it
        // all.
        list->AddRectFilled(Min(bar), Max(bar), ToImColour(style::kAdBackdrop, 0.6f), 4.0f * s);
        list->AddRectFilled(Min(bar), ImVec2(bar.x + bar.width * done, bar.y + bar.height),
                            ToImColour(style::kAdAccent), 4.0f * s);
    }

    // Drawn for every kind of screen and after everything else, so no other part of the card can
    // cover it.
    const WindowRect& close = layout.close;
    const glm::vec2 c = close.Centre();
    const float r = close.width * 0.5f;
    list->AddCircleFilled(ImVec2(c.x, c.y), r, ToImColour(style::kAdClose, close.Contains(hover) ? 1.0f : 0.88f), 24);
    // The cross reaches 0.42 of the radius from the centre each way, which keeps its ends inside
    // the circle.
    const float arm = r * 0.42f;
    list->AddLine(ImVec2(c.x - arm, c.y - arm), ImVec2(c.x + arm, c.y + arm), ToImColour(style::kAdBackdrop), 3.5f * s);
    list->AddLine(ImVec2(c.x - arm, c.y + arm), ImVec2(c.x + arm, c.y - arm), ToImColour(style::kAdBackdrop), 3.5f * s);
}

void DrawHelpOverlay(const UiFonts& font, glm::vec2 window, const std::vector<ShortcutEntry>& shortcuts) {
    struct Row {
        std::string key;
        std::string what;
    };
    // These keys are handled by the front end itself, not by scene shortcuts, so the list from the
    // scene cannot supply them.
    std::vector<Row> rows = {
        {"F1", "show or hide this help"},
        {"F2", "frame times"},
        {"Drag on the view", "turn an orbit camera"},
    };
    for (const ShortcutEntry& entry : shortcuts)
        rows.push_back({entry.whileHeld ? KeyLabel(entry.key) + " (hold)" : KeyLabel(entry.key), entry.description});

    ImDrawList* list = ImGui::GetForegroundDrawList();
    const float s = FitScale(window);
    const float line = 30.0f * s;
    // Every key of the scene is listed: rows that do not fit the window's height go on into
    // further columns side by side, and the panel widens to hold them.
    const float maxHeight = window.y - 40.0f * s;
    const float header = line * 1.6f, footer = line * 1.4f;
    // At 1280 x 720 a line is 30, so 680 less a header of 48 and a footer of 42 leaves room for 19
    // rows. At least one row is assumed, which keeps the divisions below valid in a tiny window.
    const int fitRows = std::max(1, static_cast<int>((maxHeight - header - footer) / line));
    // Both divisions round up. With 25 rows and room for 19 this gives 2 columns of 13 rows, so
    // the columns come out nearly even instead of 19 and 6.
    const int columns = std::max(1, (static_cast<int>(rows.size()) + fitRows - 1) / fitRows);
    const int rowsPerColumn = (static_cast<int>(rows.size()) + columns - 1) / columns;
    // Each column asks for 760 units, but the window's width less a margin is the limit: two
    // columns at 1280 share 1240, or 620 each.
    const float width = std::min(window.x - 40.0f * s, 760.0f * s * static_cast<float>(columns));
    const float height = std::min(maxHeight, header + footer + line * static_cast<float>(rowsPerColumn));
    const WindowRect panel{(window.x - width) * 0.5f, (window.y - height) * 0.5f, width, height};
    DrawPanel(list, panel, 0.92f);
    DrawTextInRect(list, font, 30.0f * s, {panel.x, panel.y + 8.0f * s, panel.width, line},
                   ToImColour(style::kAdAccent), "KEYS", HorizontalAlign::Centre);
    const float columnWidth = width / static_cast<float>(columns);
    // Keys are short: the descriptions get the rest of the column.
    const float keyWidth = std::min(columnWidth * 0.36f, 200.0f * s);
    const float top = panel.y + header;
    float y = top;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows fill a column downwards before the next begins: with 13 to a column, index 14 lands
        // in column 1, second from the top.
        const int column = static_cast<int>(i) / rowsPerColumn;
        const float x = panel.x + columnWidth * static_cast<float>(column);
        y = top + line * static_cast<float>(static_cast<int>(i) % rowsPerColumn);
        const Row& row = rows[i];
        const WindowRect keyRect{x + 24.0f * s, y, keyWidth - 24.0f * s, line};
        const WindowRect whatRect{x + keyWidth, y, columnWidth - keyWidth - 24.0f * s, line};
        // Each cell is fitted by itself, so one long description shrinks alone and does not wrap
        // into the row below.
        DrawTextInRect(list, font, FittedSize(font, 22.0f * s, 14.0f * s, keyRect.width, row.key), keyRect,
                       ToImColour(style::kAdAccent), row.key, HorizontalAlign::Left);
        DrawTextInRect(list, font, FittedSize(font, 22.0f * s, 14.0f * s, whatRect.width, row.what), whatRect,
                       ToImColour(style::kControlText), row.what, HorizontalAlign::Left);
    }
    // Just under the longest column, in the space the footer reserved.
    y = top + line * static_cast<float>(rowsPerColumn);
    // Tests the scene's shortcuts, not `rows`, which always holds the fixed entries.
    if (shortcuts.empty()) {
        DrawTextInRect(list, font, 20.0f * s, {panel.x, y, panel.width, line}, ToImColour(style::kControlText, 0.7f),
                       "This scene has no keyboard shortcuts.", HorizontalAlign::Centre);
    }
}

void DrawHint(const UiFonts& font, glm::vec2 window, const std::string& text, float opacity) {
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const float s = FitScale(window);
    // Anchored to the bottom right corner, leaving a gap of 10 units at the side and 8 below.
    const WindowRect rect{window.x - 150.0f * s, window.y - 36.0f * s, 140.0f * s, 28.0f * s};
    // The caller's opacity multiplies the panel's and the text's own, so both fade together.
    DrawPanel(list, rect, 0.45f * opacity);
    DrawTextInRect(list, font, 18.0f * s, rect, ToImColour(style::kControlText, 0.85f * opacity), text,
                   HorizontalAlign::Centre);
}

void DrawNote(const UiFonts& font, glm::vec2 window, const std::string& text) {
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const float s = FitScale(window);
    // Centred by taking half of the 520 units off the middle of the window.
    const WindowRect rect{window.x * 0.5f - 260.0f * s, 12.0f * s, 520.0f * s, 36.0f * s};
    DrawPanel(list, rect, 0.6f);
    DrawTextInRect(list, font, 22.0f * s, rect, ToImColour(style::kControlText), text, HorizontalAlign::Centre);
}

WindowRect FrameCounterRect(glm::vec2 window, std::size_t lines, const UiLayout& layout) {
    const float s = FitScale(window);
    const float margin = 10.0f * s;
    const float width = 320.0f * s;
    // Must agree with the line step and the padding in DrawFrameCounter: four lines need 4 * 22 +
    // 12 = 100 units.
    const float height = 22.0f * s * static_cast<float>(lines) + 12.0f * s;
    std::vector<WindowRect> taken;
    for (const UiNode& node : layout.nodes) {
        // Only what the player can press or read is worth avoiding; canvases and purely decorative
        // nodes may be covered.
        if (node.isCanvas || (!node.CatchesPointer() && node.text == nullptr)) continue;
        // A panel's backdrop spans most of the window: nothing could avoid it.
        if (node.rect.width * node.rect.height > 0.25f * window.x * window.y) continue;
        taken.push_back(node.rect);
    }
    const auto overlaps = [](const WindowRect& a, const WindowRect& b) {
        // The comparisons are strict, so rectangles that merely share an edge do not overlap.
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    const float step = 8.0f * s;
    // Tries places from the top down and from left to right, so the first free one is the highest,
    // and the leftmost at that height. The scale never falls below 0.25, so the step is at least 2
    // and the loops end.
    for (float y = margin; y + height <= window.y - margin; y += step) {
        for (float x = margin; x + width <= window.x - margin; x += step) {
            const WindowRect candidate{x, y, width, height};
            if (std::none_of(taken.begin(), taken.end(), [&](const WindowRect& r) { return overlaps(candidate, r); }))
                return candidate;
        }
    }
    // With no free place, or a window too small to hold the panel, the top left corner is used
    // even if it covers something.
    return {margin, margin, width, height};
}

void DrawFrameCounter(const UiFonts& font, glm::vec2 window, const std::vector<std::string>& lines,
                      const UiLayout& layout) {
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const float s = FitScale(window);
    const float line = 22.0f * s;
    const WindowRect rect = FrameCounterRect(window, lines.size(), layout);
    DrawPanel(list, rect, 0.6f);
    // Half of the 12 units of padding goes above the first line, which leaves the other half below
    // the last.
    float y = rect.y + 6.0f * s;
    for (const std::string& text : lines) {
        DrawTextInRect(list, font, 18.0f * s, {rect.x + 10.0f * s, y, rect.width - 20.0f * s, line},
                       ToImColour(style::kControlText), text, HorizontalAlign::Left);
        y += line;
    }
}

}  // namespace desktop
