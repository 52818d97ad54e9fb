/*
 * Turns an in-memory RGBA picture into numbers or a PNG file. The read methods take coordinates
 * from the top-left and tolerate positions outside the picture. Writing goes through three layers:
 * the pixels become zlib-compressed scanlines, these are wrapped in checksummed chunks, and the
 * finished bytes go to disk in one step. Failures end as a logged message and false, with no
 * exception expected by the caller.
 */
#include "engine/render/rgba_image.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"

namespace eng {

namespace {

// Appends the most significant byte first, the order PNG needs whatever the machine's own:
// 0x01020304 becomes 01 02 03 04.
void putBe32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

// Chunk layout is length, type, data, checksum. The length counts the data alone, while the CRC
// covers type and data, so start is taken after the length is written.
void putChunk(std::string& out, const char type[4], const std::string& data) {
    putBe32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.append(type, 4);
    out += data;
    const auto* crcFrom = reinterpret_cast<const Bytef*>(out.data() + start);
    putBe32(out, static_cast<uint32_t>(crc32(0, crcFrom, static_cast<uInt>(out.size() - start))));
}

// An 8-bit RGBA PNG: rows unfiltered, deflated at a fast level. Screenshots
// are flat-shaded pictures, which compress about as well as with per-row
// filters, at a tenth of the time.
bool encodePng(const RgbaImage& img, std::string& out) {
    const size_t row = static_cast<size_t>(img.width) * 4;
    std::string raw;
    raw.reserve((row + 1) * img.height);
    for (int y = 0; y < img.height; ++y) {
        // Each scanline begins with its filter byte, so a picture 2 pixels wide takes 9 bytes per
        // row.
        raw.push_back(0);  // filter: none
        raw.append(reinterpret_cast<const char*>(img.rgba.data()) + y * row, row);
    }
    // Holds the worst-case size going in; compress2 overwrites it with the real one, to which the
    // buffer is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 3) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::string header;
    putBe32(header, static_cast<uint32_t>(img.width));
    putBe32(header, static_cast<uint32_t>(img.height));
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter set, no interlace
    out.assign("\x89PNG\r\n\x1a\n", 8);
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", {});
    return true;
}

}  // namespace

Color RgbaImage::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Luminance runs from 0 to 255 here, unlike the 0 to 1 of pixel(). A rectangle clipped to nothing
// gives zero for both results.
void RgbaImage::stats(int x, int y, int w, int h, double& mean, double& variance) const {
    int x0 = std::max(x, 0), y0 = std::max(y, 0), x1 = std::min(x + w, width), y1 = std::min(y + h, height);
    double sum = 0, sq = 0;
    long n = 0;
    for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i) {
            const uint8_t* p = &rgba[(static_cast<size_t>(j) * width + i) * 4];
            double l = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            sum += l;
            sq += l * l;
            ++n;
        }
    mean = n ? sum / n : 0;
    // Mean of squares minus square of mean: grey levels 0 and 10 give 50 - 25 = 25.
    variance = n ? sq / n - mean * mean : 0;
}

bool RgbaImage::writePng(const std::string& path) const {
    if (empty()) {
        log::error("screenshot: nothing to write to ", path);
        return false;
    }
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // Written beside the target and renamed, so a reader never sees half a file.
    std::string tmp = path + ".part";
    std::string png;
    // The size check comes first because encodePng reads width * height * 4 bytes without looking
    // at the vector's length.
    bool written = rgba.size() == static_cast<size_t>(width) * height * 4 && encodePng(*this, png);
    if (written) {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(png.data(), static_cast<std::streamsize>(png.size()));
        // Closing flushes the buffer, so a full disk shows up in the stream state tested next.
        out.close();
        written = static_cast<bool>(out);
    }
    if (!written) {
        log::error("screenshot: cannot write ", path);
        std::filesystem::remove(tmp, ec);
        return false;
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        log::error("screenshot: cannot write ", path, ": ", ec.message());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace eng
