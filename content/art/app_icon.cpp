/*
 * Draws the application icon from geometry alone: each sample point is tested against signed
 * distances, and the shapes it falls inside are painted over one another from the background up to
 * the centre dot. Each pixel averages a 4 by 4 grid of such samples, which smooths the edges.
 * Shapes are measured in fractions of the icon, with minimum widths tied to the pixel size.
 */
#include "content/art/app_icon.h"

#include <algorithm>
#include <cmath>

namespace content {
namespace {

struct Rgba {
    float r, g, b, a;
};

// Colours are not premultiplied, so the blend is divided by the combined alpha; the early return
// avoids dividing by zero when both layers are clear.
Rgba over(Rgba top, Rgba under) {
    const float a = top.a + under.a * (1 - top.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

Rgba hex(unsigned v, float a = 1) {
    return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, a};
}

// Signed distances (negative inside) in icon units, the icon spanning [0, 1].
float roundedSquare(float x, float y, float margin, float radius) {
    // Half the side of the inner square that the radius is added around: 0.5 - 0.03 - 0.19 = 0.28.
    const float h = 0.5f - margin - radius;
    const float qx = std::abs(x - 0.5f) - h, qy = std::abs(y - 0.5f) - h;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}
float ring(float x, float y, float radius, float width) {
    return std::abs(std::hypot(x - 0.5f, y - 0.5f) - radius) - width / 2;
}
float box(float x, float y, float cx, float cy, float hw, float hh) {
    const float qx = std::abs(x - cx) - hw, qy = std::abs(y - cy) - hh;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
}

// The colour at one point of the icon.
Rgba sample(float x, float y, int size) {
    // Lines get thicker, relative to the icon, as the icon gets smaller, so the
    // sight stays readable at 16 pixels.
    const float line = std::max(0.065f, 1.3f / size);
    Rgba c{0, 0, 0, 0};
    if (roundedSquare(x, y, 0.03f, 0.19f) <= 0) {
        // Dusk sky: teal at the top to night blue, with a warm horizon glow.
        const float glow = std::exp(-std::pow((y - 0.68f) / 0.16f, 2.0f)) * 0.35f;
        const Rgba top = hex(0x1f5f6b), bottom = hex(0x0b1a26);
        c = {top.r + (bottom.r - top.r) * y + glow * 0.9f, top.g + (bottom.g - top.g) * y + glow * 0.45f,
             top.b + (bottom.b - top.b) * y + glow * 0.1f, 1};
        // Dark rim just inside the edge, 0.02 wide but never thinner than one pixel, which takes
        // over below 50 pixels.
        if (roundedSquare(x, y, 0.03f, 0.19f) > -std::max(0.02f, 1.0f / size)) c = over(hex(0x061018, 0.8f), c);
    }
    const Rgba gold = hex(0xffb53a), red = hex(0xe8402a);
    // The line width is 0.065 from 20 pixels up; at 16 it grows to about 0.081.
    if (ring(x, y, 0.29f, line) <= 0) c = over(gold, c);
    // Four ticks from the edge of the ring towards the centre, leaving it open.
    const float hw = line / 2, inner = 0.12f, outer = 0.42f, mid = (inner + outer) / 2, half = (outer - inner) / 2;
    for (int s : {-1, 1}) {
        if (box(x, y, 0.5f + s * mid, 0.5f, half, hw) <= 0) c = over(gold, c);
        if (box(x, y, 0.5f, 0.5f + s * mid, hw, half) <= 0) c = over(gold, c);
    }
    if (std::hypot(x - 0.5f, y - 0.5f) <= std::max(0.045f, 1.2f / size)) c = over(red, c);
    return c;
}

}  // namespace

// Returns RGBA bytes, top row first, or an empty vector for a size of zero or less.
std::vector<unsigned char> drawAppIcon(int size) {
    constexpr int kSamples = 4;
    if (size <= 0) return {};
    std::vector<unsigned char> px(static_cast<size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int pxi = 0; pxi < size; ++pxi) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float x = (pxi + (sx + 0.5f) / kSamples) / size;
                    const float y = (py + (sy + 0.5f) / kSamples) / size;
                    const Rgba c = sample(x, y, size);
                    // Weighting by alpha keeps clear samples from darkening the edge: with half
                    // the samples opaque gold, the pixel stays gold at alpha 128.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            unsigned char* out = &px[(static_cast<size_t>(py) * size + pxi) * 4];
            auto byte = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
            out[0] = a > 0 ? byte(r / a) : 0;
            out[1] = a > 0 ? byte(g / a) : 0;
            out[2] = a > 0 ? byte(b / a) : 0;
            out[3] = byte(a / (kSamples * kSamples));
        }
    }
    return px;
}

}  // namespace content
