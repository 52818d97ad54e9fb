#include "content/weapons/weapon_icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

#include "content/weapons/weapon_models.h"
#include "engine/core/resources.h"
#include "engine/ui/sprite_atlas.h"

namespace content::weapons {

namespace {

constexpr int kSamples = 3;    // samples per texel and axis
constexpr float kMargin = 4;   // texels kept clear round the silhouette

struct Point {
    float x, y;
};

float edge(const Point& a, const Point& b, float px, float py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

eng::SpriteAtlas& atlas() {
    // 40 icons of 160 x 64 with the atlas's gaps fit six to a row in 1024 x 512.
    static eng::SpriteAtlas a("UI/WeaponIcons", 1024, 512);
    return a;
}

// Silhouettes drawn ahead (drawIconsAhead), by slot, until their icons take them.
std::mutex aheadMutex;
bool started = false;
std::vector<std::vector<uint8_t>> drawn;
// The drawing in progress. Made after everything the drawing uses (see
// drawIconsAhead), so at exit it is destroyed first: it waits for the drawing
// before what the drawing reads goes.
std::future<std::vector<std::vector<uint8_t>>>& drawing() {
    static std::future<std::vector<std::vector<uint8_t>>> f;
    return f;
}

std::optional<std::vector<uint8_t>> takeDrawn(const WeaponDef& w) {
    std::lock_guard<std::mutex> lock(aheadMutex);
    if (started && drawing().valid()) drawn = drawing().get();
    const size_t slot = static_cast<size_t>(w.slot);
    if (w.slot < 0 || slot >= drawn.size() || drawn[slot].empty()) return std::nullopt;
    return std::move(drawn[slot]);
}

// The icon's place in the atlas is taken at once; its silhouette is drawn (or
// taken from the drawing ahead) when the atlas's pixels are first read.
eng::SpritePtr iconSprite(const WeaponDef& w) {
    const std::string name = w.name;
    if (eng::SpritePtr s = atlas().find(name)) return s;
    return atlas().addLater(name, kIconWidth, kIconHeight, [&w] {
        std::optional<std::vector<uint8_t>> early = takeDrawn(w);
        std::vector<uint8_t> cover = early ? std::move(*early) : silhouette(w);
        std::vector<uint8_t> rgba(cover.size() * 4, 255);
        for (size_t i = 0; i < cover.size(); ++i) rgba[i * 4 + 3] = cover[i];
        return rgba;
    });
}

}  // namespace

std::vector<uint8_t> silhouette(const WeaponDef& w) {
    std::vector<uint8_t> out(static_cast<size_t>(kIconWidth) * kIconHeight, 0);
    std::shared_ptr<eng::Mesh> mesh = weaponShape(w);
    if (!mesh || mesh->positions.empty()) return out;
    // Side view: the model's z runs right, its y up.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const eng::Vector3& p : mesh->positions) {
        x0 = std::min(x0, p.z);
        x1 = std::max(x1, p.z);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    const float spanX = std::max(x1 - x0, 1e-4f), spanY = std::max(y1 - y0, 1e-4f);
    const float scale = std::min((kIconWidth - 2 * kMargin) / spanX, (kIconHeight - 2 * kMargin) / spanY);
    const float offX = (kIconWidth - spanX * scale) * 0.5f, offY = (kIconHeight - spanY * scale) * 0.5f;
    auto project = [&](const eng::Vector3& p) {
        // Row 0 at the top: y grows downwards.
        return Point{offX + (p.z - x0) * scale, kIconHeight - (offY + (p.y - y0) * scale)};
    };

    const int sw = kIconWidth * kSamples, sh = kIconHeight * kSamples;
    std::vector<uint8_t> hit(static_cast<size_t>(sw) * sh, 0);
    const auto& idx = mesh->indices;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        if (idx[t] >= mesh->positions.size() || idx[t + 1] >= mesh->positions.size() ||
            idx[t + 2] >= mesh->positions.size())
            continue;
        std::array<Point, 3> v{project(mesh->positions[idx[t]]), project(mesh->positions[idx[t + 1]]),
                               project(mesh->positions[idx[t + 2]])};
        float area = edge(v[0], v[1], v[2].x, v[2].y);
        if (std::fabs(area) < 1e-6f) continue;  // seen edge-on
        if (area < 0) std::swap(v[1], v[2]);
        const int minX = std::max(0, static_cast<int>(std::floor(std::min({v[0].x, v[1].x, v[2].x}) * kSamples)));
        const int maxX = std::min(sw - 1, static_cast<int>(std::ceil(std::max({v[0].x, v[1].x, v[2].x}) * kSamples)));
        const int minY = std::max(0, static_cast<int>(std::floor(std::min({v[0].y, v[1].y, v[2].y}) * kSamples)));
        const int maxY = std::min(sh - 1, static_cast<int>(std::ceil(std::max({v[0].y, v[1].y, v[2].y}) * kSamples)));
        for (int sy = minY; sy <= maxY; ++sy) {
            const float py = (sy + 0.5f) / kSamples;
            for (int sx = minX; sx <= maxX; ++sx) {
                const float px = (sx + 0.5f) / kSamples;
                if (edge(v[0], v[1], px, py) >= 0 && edge(v[1], v[2], px, py) >= 0 && edge(v[2], v[0], px, py) >= 0)
                    hit[static_cast<size_t>(sy) * sw + sx] = 1;
            }
        }
    }
    for (int y = 0; y < kIconHeight; ++y)
        for (int x = 0; x < kIconWidth; ++x) {
            int n = 0;
            for (int dy = 0; dy < kSamples; ++dy)
                for (int dx = 0; dx < kSamples; ++dx)
                    n += hit[static_cast<size_t>(y * kSamples + dy) * sw + (x * kSamples + dx)];
            out[static_cast<size_t>(y) * kIconWidth + x] = static_cast<uint8_t>(n * 255 / (kSamples * kSamples));
        }
    return out;
}

std::string weaponIconPath(int slot) {
    const WeaponDef* w = weaponDef(slot);
    return w ? std::string("UI/Sprites/Weapons/") + w->name : std::string();
}

void drawIconsAhead() {
    if (weaponOrder().empty()) return;
    // The weapon table and the shape cache exist before the future that waits
    // for the drawing (statics are destroyed in the reverse order of their making).
    (void)weaponShape(weaponOrder().front());
    std::lock_guard<std::mutex> lock(aheadMutex);
    if (started) return;
    started = true;
    try {
        drawing() = std::async(std::launch::async, [] {
            std::vector<std::vector<uint8_t>> out;
            for (const WeaponDef& w : weaponOrder()) {
                if (w.slot < 0) continue;
                if (out.size() <= static_cast<size_t>(w.slot)) out.resize(static_cast<size_t>(w.slot) + 1);
                out[static_cast<size_t>(w.slot)] = silhouette(w);
            }
            return out;
        });
    } catch (const std::system_error&) {
        // No thread: each icon draws its silhouette when first loaded.
    }
}

void registerWeaponIcons() {
    static bool done = false;
    if (done) return;
    done = true;
    for (const WeaponDef& w : weaponOrder()) {
        const int slot = w.slot;
        eng::Resources::addFactory<eng::Sprite>(weaponIconPath(slot), [slot] {
            const WeaponDef* weapon = weaponDef(slot);
            return weapon ? iconSprite(*weapon) : nullptr;
        });
    }
}

}  // namespace content::weapons
