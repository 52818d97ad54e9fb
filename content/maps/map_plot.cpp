/*
 * Paints a battle map from above into an RGB buffer and saves such a buffer as a PNG. plotMap()
 * works in layers, each over the one before: solids, walkable tint, tree crowns, navigation
 * triangles, routes and markers, caption. The drawing class takes world x and z in metres and
 * blends pixels into an image it holds by reference, so that image must outlive it. Height shows
 * only through colour and painting order.
 */
#include "content/maps/map_plot.h"

#include <algorithm>
#include <cmath>

#include "content/maps/map_solids.h"
#include "content/maps/walk_grid.h"
#include "engine/core/log.h"

// Static, so another module's copy of the writer can never clash with ours.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

namespace content::maps {

using eng::Color;
using eng::Vector3;

namespace {

// Sizes the image in its constructor, so it must exist before anything is drawn. Shapes end in
// put(), which clips, so callers may draw past the edges.
class Canvas {
public:
    Canvas(PlotImage& img, const MapLayout& m, float ppm) : img_(img), ppm_(ppm) {
        // The margin is in pixels and goes on all four sides: an 80 m map at 8 pixels per metre
        // gives 640 + 48 = 688 pixels.
        margin_ = 24;
        img.width = static_cast<int>(m.sizeX * ppm) + 2 * margin_;
        img.height = static_cast<int>(m.sizeZ * ppm) + 2 * margin_;
        img.rgb.assign(static_cast<size_t>(img.width) * img.height * 3, 30);
        hx_ = m.sizeX * 0.5f;
        hz_ = m.sizeZ * 0.5f;
    }
    // World x, z to pixel (north up).
    void toPixel(float x, float z, float& px, float& py) const {
        // World origin is the middle of the arena, so half the size is added first. With 80 m at 8
        // pixels per metre, x = -40 lands on pixel 24 and x = 0 on 344. Image rows grow downwards,
        // hence z is subtracted.
        px = margin_ + (x + hx_) * ppm_;
        py = margin_ + (hz_ - z) * ppm_;
    }
    void put(int x, int y, const Color& c, float alpha = 1) {
        // Pixels outside the image are dropped, which also keeps the index below within the
        // buffer.
        if (x < 0 || y < 0 || x >= img_.width || y >= img_.height) return;
        uint8_t* p = &img_.rgb[(static_cast<size_t>(y) * img_.width + x) * 3];
        // Colour channels run 0 to 1 and bytes 0 to 255. Alpha 1 replaces the pixel and lower
        // values mix with what is there, so painting order matters.
        const float col[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<uint8_t>(std::clamp(p[i] * (1 - alpha) + col[i] * 255.0f * alpha, 0.0f, 255.0f));
    }
    // Filled convex polygon in world xz.
    void fillPolygon(const std::vector<Vector3>& pts, const Color& c, float alpha = 1) {
        std::vector<std::pair<float, float>> px;
        // The limits start inverted: an empty point list leaves minY above maxY and the row loop
        // does not run.
        float minY = 1e9f, maxY = -1e9f;
        for (const Vector3& p : pts) {
            float a, b;
            toPixel(p.x, p.z, a, b);
            px.push_back({a, b});
            minY = std::min(minY, b);
            maxY = std::max(maxY, b);
        }
        for (int y = static_cast<int>(std::floor(minY)); y <= static_cast<int>(std::ceil(maxY)); ++y) {
            // Rows are tested at the pixel's middle.
            float fy = static_cast<float>(y) + 0.5f;
            float lo = 1e9f, hi = -1e9f;
            for (size_t i = 0; i < px.size(); ++i) {
                auto [x0, y0] = px[i];
                auto [x1, y1] = px[(i + 1) % px.size()];
                // An edge counts only if its ends lie on different sides of the row. This skips
                // horizontal edges, so the division below never has a zero divisor, and a corner
                // shared by two edges is not missed or misread.
                if ((fy < y0) == (fy < y1)) continue;
                float x = x0 + (fy - y0) / (y1 - y0) * (x1 - x0);
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
            // Fills the pixels whose middles lie between the two crossings: 10.2 to 13.7 gives
            // pixels 10 to 13. A row without crossings keeps lo above hi and paints nothing.
            for (int x = static_cast<int>(std::ceil(lo - 0.5f)); x <= static_cast<int>(std::floor(hi - 0.5f)); ++x)
                put(x, y, c, alpha);
        }
    }
    void line(float x0, float z0, float x1, float z1, const Color& c, float alpha = 1, int thick = 1) {
        float ax, ay, bx, by;
        toPixel(x0, z0, ax, ay);
        toPixel(x1, z1, bx, by);
        // One step per pixel along the longer axis leaves no holes, and the added 1 keeps the
        // division by steps valid when both ends coincide.
        int steps = static_cast<int>(std::max(std::fabs(bx - ax), std::fabs(by - ay))) + 1;
        for (int i = 0; i <= steps; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(steps);
            int x = static_cast<int>(ax + (bx - ax) * t), y = static_cast<int>(ay + (by - ay) * t);
            // A thick line stamps a square around each sample; thickness 3 covers offsets -1 to 1.
            for (int dy = 0; dy < thick; ++dy)
                for (int dx = 0; dx < thick; ++dx) put(x + dx - thick / 2, y + dy - thick / 2, c, alpha);
        }
    }
    void disc(float x, float z, float radiusPx, const Color& c) {
        float cx, cy;
        toPixel(x, z, cx, cy);
        // The position is in metres but the radius in pixels; callers scale it by ppm()
        // themselves.
        int r = static_cast<int>(std::ceil(radiusPx));
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (static_cast<float>(dx * dx + dy * dy) <= radiusPx * radiusPx)
                    put(static_cast<int>(cx) + dx, static_cast<int>(cy) + dy, c);
    }
    void ring(float x, float z, float radiusPx, const Color& c) {
        float cx, cy;
        toPixel(x, z, cx, cy);
        // The band reaches 0.8 pixels beyond the radius, so the scanned square is one pixel larger
        // than the disc's.
        int r = static_cast<int>(std::ceil(radiusPx)) + 1;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                if (std::fabs(d - radiusPx) < 0.8f) put(static_cast<int>(cx) + dx, static_cast<int>(cy) + dy, c);
            }
    }
    float ppm() const { return ppm_; }
    // A caption in the top margin, drawn twice as large as the font's pixels.
    void text(const std::string& caption) {
        static char buf[60000];
        // The font call takes a non-const char pointer, so it gets a copy of the caption.
        std::string copy = caption;
        int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buf, sizeof buf);
        const float* v = reinterpret_cast<const float*>(buf);
        for (int q = 0; q < quads; ++q) {
            // A vertex is 16 bytes, three floats and a packed colour, so a quad spans 16 floats.
            // Floats 0 and 1 are the first corner, 8 and 9 the opposite one.
            const float* quad = v + q * 16;  // four vertices of x, y, z, colour
            int x0 = static_cast<int>(quad[0]) * 2, y0 = static_cast<int>(quad[1]) * 2;
            int x1 = static_cast<int>(quad[8]) * 2, y1 = static_cast<int>(quad[9]) * 2;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) put(x + 8, y + 4, Color{1, 1, 1});
        }
    }

private:
    PlotImage& img_;
    float ppm_;
    int margin_;
    float hx_, hz_;
};

// The four corners go round in order, so they serve both as a convex polygon and as an outline
// from corner i to i + 1. Their y is the solid's centre height, which the drawing ignores.
std::vector<Vector3> footprint(const Solid& s) {
    eng::Quaternion r = s.rotation();
    Vector3 h = s.size * 0.5f;
    return {s.center + r * Vector3{-h.x, 0, -h.z}, s.center + r * Vector3{h.x, 0, -h.z},
            s.center + r * Vector3{h.x, 0, h.z}, s.center + r * Vector3{-h.x, 0, h.z}};
}

}  // namespace

PlotImage plotMap(const MapLayout& m, const PlotOptions& o) {
    PlotImage img;
    Canvas cv(img, m, o.pixelsPerMetre);
    std::vector<Solid> solids = mapSolids(m);
    // Ground first, then solids from low to high tops so higher ones cover.
    std::vector<const Solid*> order;
    // Holds pointers into `solids`, so that list must not change while they are in use. Invisible
    // solids are left out of the drawing.
    for (const Solid& s : solids)
        if (s.visible) order.push_back(&s);
    // A stable sort keeps solids with equal tops in mapSolids() order, where the ground comes
    // first.
    std::stable_sort(order.begin(), order.end(), [](const Solid* a, const Solid* b) {
        return a->center.y + a->size.y * 0.5f < b->center.y + b->size.y * 0.5f;
    });
    for (const Solid* s : order) {
        // Apart from the ground, the factor is 0.75 plus 0.11 per metre of top height, capped at 8
        // m: 1 m gives 0.86, 6 m gives 1.41 and 8 m or more 1.63. Channels pushed past 1 are
        // clamped in put().
        float top = s->center.y + s->size.y * 0.5f;
        // Brighter with height: 0 m plain, 6 m about 1.6 times.
        float lift = s->piece < 0 && s->name == "Ground" ? 1.0f : 0.75f + std::min(top, 8.0f) * 0.11f;
        Color c = Color{s->color.r * lift, s->color.g * lift, s->color.b * lift};
        auto fp = footprint(*s);
        // Roofs are see-through so the walls and doors below stay readable.
        bool roof = s->name.size() > 5 && s->name.compare(s->name.size() - 5, 5, "_Roof") == 0;
        cv.fillPolygon(fp, c, roof ? 0.45f : 1.0f);
        if (s->shape == Solid::Shape::Ramp) {
            // Chevrons pointing uphill.
            eng::Quaternion r = s->rotation();
            // Three chevrons, at -0.3, 0 and 0.3 of the length. The limit of 0.31 allows for
            // rounding in the repeated float additions.
            for (float f = -0.3f; f <= 0.31f; f += 0.3f) {
                Vector3 a = s->center + r * Vector3{-s->size.x * 0.35f, 0, s->size.z * (f - 0.1f)};
                // The tip lies 0.2 of the length further along local +z than the arms' ends, and
                // +z is the side a ramp rises to.
                Vector3 tip = s->center + r * Vector3{0, 0, s->size.z * (f + 0.1f)};
                Vector3 b = s->center + r * Vector3{s->size.x * 0.35f, 0, s->size.z * (f - 0.1f)};
                cv.line(a.x, a.z, tip.x, tip.z, Color{1, 1, 1}, 0.7f);
                cv.line(tip.x, tip.z, b.x, b.z, Color{1, 1, 1}, 0.7f);
            }
        }
        if (s->name != "Ground")
            for (size_t i = 0; i < 4; ++i)
                cv.line(fp[i].x, fp[i].z, fp[(i + 1) % 4].x, fp[(i + 1) % 4].z, Color{0.05f, 0.05f, 0.05f}, 0.6f);
    }
    if (o.walkArea) {
        WalkGrid grid = WalkGrid::build(m, solids);
        // Where the player can stand: the region of the first player marker
        // is tinted green; walkable pockets cut off from it are magenta.
        int main = -1;
        // Without a player marker, or when its position finds no floor, main stays -1.
        if (!m.players.empty())
            if (auto s = grid.locate(m.players[0].pos)) main = grid.floor(*s).region;
        for (int iz = 0; iz < grid.nz(); ++iz)
            for (int ix = 0; ix < grid.nx(); ++ix) {
                const auto& fl = grid.floors(ix, iz);
                if (fl.empty()) continue;
                // Only the last floor listed for a cell is tinted, so a cell with several floors
                // shows one of them.
                const auto& top = fl.back();
                if (!top.walk) continue;
                bool inMain = top.region == main;
                if (inMain && top.height < 0.05f) continue;  // plain ground stays as it is
                if (!inMain && top.height > 0.5f) continue;  // tops of blocks nobody climbs
                Vector3 c = grid.cellCentre(ix, iz);
                float h = grid.cellSize() * 0.5f;
                cv.fillPolygon({{c.x - h, 0, c.z - h}, {c.x + h, 0, c.z - h}, {c.x + h, 0, c.z + h}, {c.x - h, 0, c.z + h}},
                               inMain ? Color{0.3f, 1, 0.4f} : Color{1, 0.1f, 0.9f}, inMain ? 0.18f : 0.55f);
            }
    }
    // Tree crowns (only the trunks block).
    for (const Piece& p : m.pieces)
        if (p.kind == PieceKind::Tree) {
            // Crowns come after the solids and the tint, so they lie over the trunks. Each is an
            // octagon as wide as the piece's x size.
            Color c = m.color(p.color.empty() ? "foliage" : p.color, Color{0.2f, 0.5f, 0.2f});
            float r = p.size.x * 0.5f;
            std::vector<Vector3> pts;
            for (int k = 0; k < 8; ++k) {
                float a = static_cast<float>(k) * eng::mathf::kPi / 4;
                pts.push_back({p.pos.x + std::cos(a) * r, 0, p.pos.z + std::sin(a) * r});
            }
            cv.fillPolygon(pts, c, 0.75f);
        }
    // The bound i + 2 ignores an incomplete last triangle and copes with an empty list.
    for (size_t i = 0; i + 2 < o.navTriangles.size(); i += 3) {
        const Vector3* t = &o.navTriangles[i];
        for (int k = 0; k < 3; ++k)
            cv.line(t[k].x, t[k].z, t[(k + 1) % 3].x, t[(k + 1) % 3].z, Color{0.2f, 0.9f, 1.0f}, 0.35f);
    }
    float ppm = cv.ppm();
    for (const EnemyMarker& e : m.enemies) {
        // The route runs from the marker through the waypoints in order and is not closed. The
        // marker is drawn afterwards so that it covers the start of its route.
        Vector3 prev = e.pos;
        for (const Vector3& p : e.patrols) {
            cv.line(prev.x, prev.z, p.x, p.z, Color{1, 0.6f, 0.1f}, 0.9f);
            cv.disc(p.x, p.z, ppm * 0.25f, Color{1, 0.6f, 0.1f});
            prev = p;
        }
        cv.disc(e.pos.x, e.pos.z, ppm * 0.6f, Color{0.9f, 0.1f, 0.1f});
        cv.ring(e.pos.x, e.pos.z, ppm * 0.6f + 1, Color{0, 0, 0});
    }
    for (const Marker& p : m.players) {
        cv.disc(p.pos.x, p.pos.z, ppm * 0.7f, Color{0.15f, 0.45f, 1.0f});
        // Yaw 0 points to +z, up in the picture, and yaw 90 to +x, right. Sine therefore goes with
        // x and cosine with z.
        float a = p.yaw * eng::mathf::kDeg2Rad;
        cv.line(p.pos.x, p.pos.z, p.pos.x + std::sin(a) * 2.5f, p.pos.z + std::cos(a) * 2.5f, Color{0.15f, 0.45f, 1.0f},
                1, 3);
        cv.ring(p.pos.x, p.pos.z, ppm * 0.7f + 1, Color{1, 1, 1});
    }
    for (const Marker& c : m.cans) {
        cv.disc(c.pos.x, c.pos.z, ppm * 0.4f, Color{1, 0.2f, 0.1f});
        cv.ring(c.pos.x, c.pos.z, ppm * 0.4f + 1, Color{1, 1, 0});
    }
    for (const Marker& c : m.crates) {
        // Crate markers are 1 m squares along the axes; their yaw is not shown.
        float h = 0.5f;
        cv.fillPolygon({{c.pos.x - h, 0, c.pos.z - h}, {c.pos.x + h, 0, c.pos.z - h}, {c.pos.x + h, 0, c.pos.z + h},
                        {c.pos.x - h, 0, c.pos.z + h}},
                       Color{0.45f, 0.95f, 0.3f});
    }
    cv.text(m.title + "  (" + std::to_string(static_cast<int>(m.sizeX)) + " x " +
                std::to_string(static_cast<int>(m.sizeZ)) + " m)");
    return img;
}

bool writePlotPng(const PlotImage& image, const std::string& path) {
    // An image without pixels is refused before the writer is called. Rows are packed without
    // padding, so the stride is three bytes times the width.
    if (image.width <= 0 || image.height <= 0 ||
        !stbi_write_png(path.c_str(), image.width, image.height, 3, image.rgb.data(), image.width * 3)) {
        eng::log::error("could not write ", path);
        return false;
    }
    return true;
}

}  // namespace content::maps
