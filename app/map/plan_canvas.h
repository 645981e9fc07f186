#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

// A picture drawn from above: world metres (x to the right, z up the page) onto RGBA pixels.
class PlanCanvas {
public:
    using Colour = std::array<std::uint8_t, 4>;

    // Fits the world rectangle [low, high] into `longestSide` pixels, keeping its proportions.
    PlanCanvas(glm::vec2 low, glm::vec2 high, int longestSide, Colour background);

    int Width() const { return width_; }
    int Height() const { return height_; }
    float PixelsPerMetre() const { return scale_; }
    glm::vec2 ToPixels(glm::vec2 world) const;

    // World-space shapes; widths and radii in pixels, so that thin things stay visible.
    void Line(glm::vec2 from, glm::vec2 to, float widthPixels, Colour colour);
    void Polyline(const std::vector<glm::vec2>& points, float widthPixels, Colour colour);
    void Polygon(const std::array<glm::vec2, 4>& corners, Colour fill);  // convex, blended by alpha
    void Outline(const std::array<glm::vec2, 4>& corners, float widthPixels, Colour colour);
    void Disc(glm::vec2 centre, float radiusPixels, Colour colour);
    // Text at a pixel position (top left), `pixelScale` pixels per font unit.
    void Text(glm::vec2 pixel, const std::string& text, int pixelScale, Colour colour);
    void TextAt(glm::vec2 world, const std::string& text, int pixelScale, Colour colour);

    bool WritePng(const std::string& file) const;
    const std::vector<std::uint8_t>& Pixels() const { return rgba_; }

private:
    void Blend(int x, int y, Colour colour);
    void FillPixelPolygon(const std::array<glm::vec2, 4>& pixels, Colour colour);

    glm::vec2 low_;
    float scale_ = 1.0f;
    int width_ = 1, height_ = 1;
    std::vector<std::uint8_t> rgba_;
};
