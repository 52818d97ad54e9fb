#pragma once
// An RGBA picture read back from the screen (row 0 at the top) and PNG output.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, row 0 at the top

    bool empty() const { return width <= 0 || height <= 0; }
    // (x, y) with y from the top; transparent black outside.
    Color pixel(int x, int y) const;
    // Mean and variance of the luminance over a rectangle (clipped; y from the top).
    void stats(int x, int y, int w, int h, double& mean, double& variance) const;
    // Writes a PNG; false (logged) when the file cannot be written.
    bool writePng(const std::string& path) const;
};

}  // namespace eng
