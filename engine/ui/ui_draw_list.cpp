/*
 * Flattens the canvases into one vertex list, one index list and a short list of draw commands.
 * For each canvas, build has every visible graphic fill a mesh, transforms its vertices, and
 * records an Item holding its state and bounding box. On screen canvases, assignDepths and a sort
 * then bring items of equal state together without changing the order of overlapping ones. Finally
 * the indices are written in that order, and neighbours with equal state merge into one command.
 * Vertices stay where they were first written; only indices are reordered.
 */
#include "engine/ui/ui_draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/gfx/screen.h"
#include "engine/text/glyph_atlas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_effect.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_texture.h"

namespace eng {
namespace {
uint8_t byte(float v) {
    // Rounds to nearest after clamping, so 0.25 gives 63.75 and then 64.
    return static_cast<uint8_t>(std::lround(mathf::clamp01(v) * 255.0f));
}

bool sameScissor(const UiDrawCommand& c, bool s, const Rect& r) {
    if (c.scissor != s) return false;
    // With scissoring off on both sides the rectangles don't matter, so a leftover clip cannot
    // split a batch.
    return !s || (c.scissorRect.x == r.x && c.scissorRect.y == r.y && c.scissorRect.width == r.width &&
                  c.scissorRect.height == r.height);
}
}  // namespace

void UiDrawList::clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
    canvases.clear();
}

std::vector<int> UiDrawList::textures() const {
    std::vector<int> out;
    // Ids come out in order of first use.
    for (const UiDrawCommand& c : commands)
        if (std::find(out.begin(), out.end(), c.texture) == out.end()) out.push_back(c.texture);
    return out;
}

namespace {

// One graphic's triangles waiting to be ordered into commands.
struct Item {
    uint32_t firstIndex = 0, indexCount = 0;  // in the scratch index list
    Rect box;                                 // pixels
    int texture = -1;
    // Borrowed from the graphic, so an Item must not outlive the build pass; the command gets its
    // own copy.
    const std::string* material = nullptr;
    float effect = 0;
    bool clipped = false;
    Rect clip;
    int key = 0;    // items with equal keys can share a command
    int depth = 0;  // drawing pass: over everything it overlaps with another key
};

bool sameKey(const Item& a, const Item& b) {
    return a.texture == b.texture && *a.material == *b.material && a.effect == b.effect &&
           a.clipped == b.clipped &&
           (!a.clipped || (a.clip.x == b.clip.x && a.clip.y == b.clip.y && a.clip.width == b.clip.width &&
                           a.clip.height == b.clip.height));
}

bool overlaps(const Rect& a, const Rect& b) {
    // Strict comparisons: boxes that merely share an edge do not overlap and can stay in the same
    // pass.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Draws graphics that overlap nothing of another kind in earlier passes, so that
// neighbouring labels and pictures batch by texture while everything that
// overlaps keeps its order. A coarse grid of screen cells finds the overlaps.
void assignDepths(std::vector<Item>& items, Vector2 screen) {
    constexpr float kCell = 128.0f;
    const int cols = std::max(1, static_cast<int>(std::ceil(screen.x / kCell)));
    const int rows = std::max(1, static_cast<int>(std::ceil(screen.y / kCell)));
    std::vector<std::vector<uint32_t>> cells(static_cast<size_t>(cols) * rows);
    // Holds the last item that tested j, so a pair sharing several cells is compared once and
    // nothing needs resetting between items.
    std::vector<uint32_t> seen(items.size(), UINT32_MAX);
    auto range = [&](const Rect& b, int& x0, int& y0, int& x1, int& y1) {
        // Clamping puts parts beyond the screen into the border cells, so two boxes that overlap
        // out there still meet in a common cell.
        x0 = std::clamp(static_cast<int>(std::floor(b.x / kCell)), 0, cols - 1);
        y0 = std::clamp(static_cast<int>(std::floor(b.y / kCell)), 0, rows - 1);
        x1 = std::clamp(static_cast<int>(std::floor((b.x + b.width) / kCell)), 0, cols - 1);
        y1 = std::clamp(static_cast<int>(std::floor((b.y + b.height) / kCell)), 0, rows - 1);
    };
    for (uint32_t i = 0; i < items.size(); ++i) {
        Item& it = items[i];
        int x0, y0, x1, y1;
        range(it.box, x0, y0, x1, y1);
        int depth = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (uint32_t j : cells[static_cast<size_t>(y) * cols + x]) {
                    if (seen[j] == i) continue;
                    seen[j] = i;
                    if (!overlaps(it.box, items[j].box)) continue;
                    depth = std::max(depth, items[j].depth + (items[j].key == it.key ? 0 : 1));
                }
        it.depth = depth;
        // Added only after its own depth is known, so the cells hold nothing but items drawn
        // earlier.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) cells[static_cast<size_t>(y) * cols + x].push_back(i);
    }
}

}  // namespace

void UiDrawList::build() {
    text::GlyphAtlas& atlas = UiTextures::glyphAtlas();
    // A glyph atlas that fills up and starts over while we build makes the rectangles
    // read so far stale: build once more (the second pass finds its glyphs in place).
    for (int attempt = 0; attempt < 2; ++attempt) {
        clear();
        screenSize = Screen::size();
        const Rect screenRect{0, 0, screenSize.x, screenSize.y};
        // Read before any glyph is requested, for the comparison at the end of the pass.
        uint32_t generation = atlas.generation();
        UiEventSystem& ui = UiEventSystem::get();
        // Must run before collect, whose entries carry the rectangles used below.
        ui.layoutIfChanged();
        UiMesh mesh;
        std::vector<uint32_t> scratch;
        std::vector<Item> items;
        for (const UiCanvasEntry& ce : ui.collect()) {
            UiDrawCanvas dc;
            dc.mode = ce.canvas->renderMode();
            dc.sortingOrder = ce.sortingOrder;
            dc.camera = ce.canvas->worldCamera;
            dc.planeDistance = ce.canvas->planeDistance;
            dc.firstCommand = static_cast<uint32_t>(commands.size());
            const bool screen = dc.mode != RenderMode::WorldSpace;
            // World canvases in a row (the bars over every enemy) share one entry and batch together.
            if (!screen && !canvases.empty() && canvases.back().mode == RenderMode::WorldSpace) {
                // Reopens the previous entry. Its commands are the last ones in the list, so new
                // ones simply continue its range, and its sorting order, camera and plane distance
                // stay those of the first canvas.
                dc = canvases.back();
                canvases.pop_back();
            }
            scratch.clear();
            items.clear();
            for (const UiGraphicEntry& ge : ce.graphics) {
                Graphic* g = ge.graphic;
                Color tint = g->tint();
                float alpha = ge.alpha * tint.a;
                // Tested before populateMesh, so hidden text requests no glyphs from the atlas.
                if (alpha <= 0) continue;
                const Transform& t = g->transform();
                UiMeshContext ctx;
                ctx.pixelScale = screen ? std::fabs(t.lossyScale().y) : 1.0f;
                ctx.rect = &ge.rect;
                // One mesh object serves all graphics, so populateMesh has to clear what the
                // previous one left, as Text does.
                g->populateMesh(mesh, ctx);
                if (mesh.indices.empty()) continue;
                const Matrix4& m = t.localToWorldMatrix();
                // Mesh indices start at 0 for each graphic; base shifts them to where its vertices
                // begin in the shared list.
                uint32_t base = static_cast<uint32_t>(vertices.size());
                float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
                for (const UiMeshVertex& mv : mesh.vertices) {
                    Vector3 p = m.multiplyPoint(Vector3(mv.position));
                    UiVertex v;
                    v.x = p.x;
                    v.y = p.y;
                    v.z = p.z;
                    v.u = mv.uv.x;
                    v.v = mv.uv.y;
                    v.r = byte(mv.color.r * tint.r);
                    v.g = byte(mv.color.g * tint.g);
                    v.b = byte(mv.color.b * tint.b);
                    // The tint's alpha is already part of alpha, so it is not multiplied in again.
                    v.a = byte(mv.color.a * alpha);
                    vertices.push_back(v);
                    x0 = std::min(x0, p.x);
                    y0 = std::min(y0, p.y);
                    x1 = std::max(x1, p.x);
                    y1 = std::max(y1, p.y);
                }
                Item it;
                it.box = {x0, y0, x1 - x0, y1 - y0};
                // Off the screen or outside its mask: nothing to draw.
                if (screen && (!overlaps(it.box, screenRect) || (ge.clipped && !overlaps(it.box, ge.clip)))) {
                    // Takes back the vertices just added. No index refers to them yet, as scratch
                    // is filled only below. World canvases skip this test because their boxes are
                    // in world units, not pixels.
                    vertices.resize(base);
                    continue;
                }
                it.firstIndex = static_cast<uint32_t>(scratch.size());
                for (uint32_t i : mesh.indices) scratch.push_back(base + i);
                it.indexCount = static_cast<uint32_t>(mesh.indices.size());
                it.texture = mesh.texture;
                it.material = &g->material;
                if (auto* fx = g->gameObject()->getComponent<UiEffect>(); fx && fx->enabled())
                    it.effect = fx->effectFactor();
                // Masks clip screen canvases only (their boxes are pixels there).
                it.clipped = screen && ge.clipped;
                it.clip = ge.clip;
                // The key is the position of the first item with the same state, or its own
                // position when there is none, so later steps compare one integer instead of the
                // whole state.
                it.key = static_cast<int>(items.size());
                for (const Item& other : items)
                    if (sameKey(other, it)) {
                        it.key = other.key;
                        break;
                    }
                items.push_back(it);
            }
            if (screen && items.size() > 1) {
                assignDepths(items, screenSize);
                // Overlapping items of different keys already differ in depth. Those with equal
                // depth and key rely on the stable sort to keep their original order.
                std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
                    return a.depth != b.depth ? a.depth < b.depth : a.key < b.key;
                });
            }
            for (const Item& it : items) {
                uint32_t first = static_cast<uint32_t>(indices.size());
                indices.insert(indices.end(), scratch.begin() + it.firstIndex,
                               scratch.begin() + it.firstIndex + it.indexCount);
                // Looks back only within this canvas entry, so a command never spans two entries.
                // A reopened world entry keeps its old firstCommand, which lets batches continue
                // across canvases.
                UiDrawCommand* last = commands.size() > dc.firstCommand ? &commands.back() : nullptr;
                if (last && last->texture == it.texture && last->material == *it.material &&
                    last->effectFactor == it.effect && sameScissor(*last, it.clipped, it.clip)) {
                    // The indices were appended right behind the last command's range, so
                    // extending the count is enough.
                    last->indexCount += it.indexCount;
                    continue;
                }
                UiDrawCommand c;
                c.texture = it.texture;
                c.material = *it.material;
                c.scissor = it.clipped;
                c.scissorRect = it.clip;
                c.effectFactor = it.effect;
                c.firstIndex = first;
                c.indexCount = it.indexCount;
                commands.push_back(std::move(c));
            }
            dc.commandCount = static_cast<uint32_t>(commands.size()) - dc.firstCommand;
            canvases.push_back(dc);
        }
        // If the generation changed, the loop runs once more from clear(); the second pass is kept
        // whatever happens.
        if (atlas.generation() == generation) return;
    }
}

}  // namespace eng
