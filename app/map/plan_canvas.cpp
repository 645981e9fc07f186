/*
 * Rasterises simple shapes and text into an RGBA buffer and saves it as a PNG. World shapes are
 * first turned into pixels by ToPixels; lines, polygons and text then end in FillPixelPolygon,
 * while discs set their pixels directly. Both routes write through Blend, which clips at the edges
 * and mixes colours, so shapes may lie partly or wholly outside the picture. There is no depth:
 * what is drawn later covers what was drawn before.
 */
#include "app/map/plan_canvas.h"

#include <algorithm>
#include <cmath>

#include <stb_easy_font.h>
#include <stb_image_write.h>
#include <glm/geometric.hpp>

#include "engine/core/file_write.h"

// The longer side sets the scale for both axes: 200 by 50 m at 1600 pixels gives 8 pixels per
// metre and a picture of 1600 by 400. Raising each side to at least 1 m avoids a division by zero,
// and no side gets fewer than 16 pixels.
PlanCanvas::PlanCanvas(glm::vec2 low, glm::vec2 high, int longestSide, Colour background) : low_(low) {
    const glm::vec2 extent = glm::max(high - low, glm::vec2(1.0f));
    scale_ = static_cast<float>(std::max(longestSide, 16)) / std::max(extent.x, extent.y);
    width_ = std::max(16, static_cast<int>(std::ceil(extent.x * scale_)));
    height_ = std::max(16, static_cast<int>(std::ceil(extent.y * scale_)));
    rgba_.resize(static_cast<std::size_t>(width_) * height_ * 4);
    for (std::size_t i = 0; i < rgba_.size(); i += 4)
        std::copy(background.begin(), background.end(), rgba_.begin() + i);
}

glm::vec2 PlanCanvas::ToPixels(glm::vec2 world) const {
    // Up the page is +z, rows count down from the top.
    return {(world.x - low_.x) * scale_, static_cast<float>(height_) - (world.y - low_.y) * scale_};
}

// Mixes in whole numbers: a channel of 46 with alpha 110 over 226 gives (46 * 110 + 226 * 145) /
// 255 = 148. The result is always opaque.
void PlanCanvas::Blend(int x, int y, Colour colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* pixel = rgba_.data() + (static_cast<std::size_t>(y) * width_ + x) * 4;
    const int alpha = colour[3];
    for (int c = 0; c < 3; ++c)
        pixel[c] = static_cast<std::uint8_t>((colour[c] * alpha + pixel[c] * (255 - alpha)) / 255);
    pixel[3] = 255;
}

// Goes row by row and fills one span between the outermost edge crossings, which is right only for
// convex shapes.
void PlanCanvas::FillPixelPolygon(const std::array<glm::vec2, 4>& p, Colour colour) {
    float top = p[0].y, bottom = p[0].y;
    for (const glm::vec2& q : p) top = std::min(top, q.y), bottom = std::max(bottom, q.y);
    const int firstRow = std::max(0, static_cast<int>(std::floor(top)));
    const int lastRow = std::min(height_ - 1, static_cast<int>(std::ceil(bottom)));
    for (int y = firstRow; y <= lastRow; ++y) {
        const float row = static_cast<float>(y) + 0.5f;
        float left = 1e30f, right = -1e30f;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const glm::vec2 a = p[i], b = p[(i + 1) % p.size()];
            // Skips edges that do not cross this row's centre line. Horizontal edges fall out here
            // too, so the division below never has a zero divisor.
            if ((row < a.y) == (row < b.y)) continue;
            const float x = a.x + (row - a.y) / (b.y - a.y) * (b.x - a.x);
            left = std::min(left, x), right = std::max(right, x);
        }
        if (left > right) continue;
        // Takes the pixels whose centres lie in the span: 2.3 to 5.7 fills pixels 2 to 5. A centre
        // exactly on the left edge is left out and one on the right edge is kept, so spans that
        // touch do not blend a pixel twice.
        const int from = std::max(0, static_cast<int>(std::floor(left + 0.5f)));
        const int to = std::min(width_ - 1, static_cast<int>(std::floor(right - 0.5f)));
        for (int x = from; x <= to; ++x) Blend(x, y, colour);
    }
}

void PlanCanvas::Line(glm::vec2 from, glm::vec2 to, float widthPixels, Colour colour) {
    const glm::vec2 a = ToPixels(from), b = ToPixels(to);
    const glm::vec2 along = b - a;
    const float length = glm::length(along);
    const float half = std::max(widthPixels, 1.0f) * 0.5f;
    // Points this close give no usable direction to divide by, so a dot stands in for the line.
    if (length < 1e-3f) {
        Disc(from, half, colour);
        return;
    }
    // The direction turned by a quarter and cut to half the width: a line along (10, 0) of width 4
    // gets (0, 2).
    const glm::vec2 side = glm::vec2(-along.y, along.x) / length * half;
    FillPixelPolygon({a + side, b + side, b - side, a - side}, colour);
}

void PlanCanvas::Polyline(const std::vector<glm::vec2>& points, float widthPixels, Colour colour) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        Line(points[i], points[i + 1], widthPixels, colour);
        // Round joints, so that curves drawn from short segments show no notches.
        if (widthPixels > 2.0f && i > 0) Disc(points[i], widthPixels * 0.5f, colour);
    }
}

void PlanCanvas::Polygon(const std::array<glm::vec2, 4>& corners, Colour fill) {
    std::array<glm::vec2, 4> pixels;
    for (std::size_t i = 0; i < corners.size(); ++i) pixels[i] = ToPixels(corners[i]);
    FillPixelPolygon(pixels, fill);
}

void PlanCanvas::Outline(const std::array<glm::vec2, 4>& corners, float widthPixels, Colour colour) {
    for (std::size_t i = 0; i < corners.size(); ++i)
        Line(corners[i], corners[(i + 1) % corners.size()], widthPixels, colour);
}

// The centre is cut to a whole pixel. For radius 3.5 the loops reach 4 pixels out, but an offset
// of 4 fails the test, as 16 exceeds 12.25.
void PlanCanvas::Disc(glm::vec2 centre, float radiusPixels, Colour colour) {
    const glm::vec2 c = ToPixels(centre);
    const int r = static_cast<int>(std::ceil(radiusPixels));
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (static_cast<float>(dx * dx + dy * dy) <= radiusPixels * radiusPixels)
                Blend(static_cast<int>(c.x) + dx, static_cast<int>(c.y) + dy, colour);
}

void PlanCanvas::Text(glm::vec2 pixel, const std::string& text, int pixelScale, Colour colour) {
    // The easy font hands back quads of 4 vertices of 16 bytes (x, y, z, colour).
    static thread_local std::vector<char> buffer(64 * 1024);
    // The font function takes a non-const pointer, hence the copy. At 64 bytes a quad the buffer
    // holds 1024 quads, and longer text is cut off.
    std::string copy = text;
    const int quads =
        stb_easy_font_print(0.0f, 0.0f, copy.data(), nullptr, buffer.data(), static_cast<int>(buffer.size()));
    const float* v = reinterpret_cast<const float*>(buffer.data());
    for (int q = 0; q < quads; ++q) {
        std::array<glm::vec2, 4> corners;
        for (int k = 0; k < 4; ++k) {
            const float* vertex = v + (q * 4 + k) * 4;
            corners[k] = pixel + glm::vec2(vertex[0], vertex[1]) * static_cast<float>(pixelScale);
        }
        FillPixelPolygon(corners, colour);
    }
}

void PlanCanvas::TextAt(glm::vec2 world, const std::string& text, int pixelScale, Colour colour) {
    Text(ToPixels(world), text, pixelScale, colour);
}

// Encodes the whole picture in memory before touching the file. False means that either the
// encoding or the writing failed.
bool PlanCanvas::WritePng(const std::string& file) const {
    std::string png;
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (stbi_write_png_to_func(append, &png, width_, height_, 4, rgba_.data(), width_ * 4) == 0) return false;
    return engine::WriteWholeFile(file, png).empty();
}
