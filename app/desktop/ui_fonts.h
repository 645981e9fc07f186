#pragma once

struct ImFont;

namespace desktop {

// The UI face in two atlas sizes: text is drawn from the nearer one, so that neither a small
// label nor a headline is scaled far from the size its glyphs were made at.
struct UiFonts {
    ImFont* small = nullptr;
    ImFont* large = nullptr;
    static constexpr float kSmallPixels = 22.0f;
    static constexpr float kLargePixels = 52.0f;

    ImFont* For(float pixels) const {
        return pixels > (kSmallPixels + kLargePixels) * 0.5f && large != nullptr ? large : small;
    }
};

}  // namespace desktop
