#include "engine/ui/ui_draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/text/glyph_atlas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_effect.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_screen.h"
#include "engine/ui/ui_texture.h"

namespace eng {
namespace {
uint8_t byte(float v) { return static_cast<uint8_t>(std::lround(mathf::clamp01(v) * 255.0f)); }

bool sameScissor(const UiDrawCommand& c, bool s, const Rect& r) {
    if (c.scissor != s) return false;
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
    for (const UiDrawCommand& c : commands)
        if (std::find(out.begin(), out.end(), c.texture) == out.end()) out.push_back(c.texture);
    return out;
}

void UiDrawList::build() {
    text::GlyphAtlas& atlas = UiTextures::glyphAtlas();
    // A glyph atlas that fills up and starts over while we build makes the rectangles
    // read so far stale: build once more (the second pass finds its glyphs in place).
    for (int attempt = 0; attempt < 2; ++attempt) {
        clear();
        screenSize = UiScreen::size();
        uint32_t generation = atlas.generation();
        UiEventSystem& ui = UiEventSystem::get();
        ui.updateLayout();
        UiMesh mesh;
        for (const UiCanvasEntry& ce : ui.collect()) {
            UiDrawCanvas dc;
            dc.mode = ce.canvas->renderMode();
            dc.sortingOrder = ce.sortingOrder;
            dc.camera = ce.canvas->worldCamera;
            dc.planeDistance = ce.canvas->planeDistance;
            dc.firstCommand = static_cast<uint32_t>(commands.size());
            bool screen = dc.mode != RenderMode::WorldSpace;
            for (const UiGraphicEntry& ge : ce.graphics) {
                Graphic* g = ge.graphic;
                Color tint = g->tint();
                float alpha = ge.alpha * tint.a;
                if (alpha <= 0) continue;
                const Transform& t = g->transform();
                UiMeshContext ctx;
                ctx.pixelScale = screen ? std::fabs(t.lossyScale().y) : 1.0f;
                g->populateMesh(mesh, ctx);
                if (mesh.indices.empty()) continue;
                float effect = 0.0f;
                if (auto* fx = g->gameObject()->getComponent<UiEffect>(); fx && fx->enabled()) effect = fx->effectFactor();
                const Matrix4& m = t.localToWorldMatrix();
                uint32_t base = static_cast<uint32_t>(vertices.size());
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
                    v.a = byte(mv.color.a * alpha);
                    vertices.push_back(v);
                }
                uint32_t first = static_cast<uint32_t>(indices.size());
                for (uint32_t i : mesh.indices) indices.push_back(base + i);
                uint32_t count = static_cast<uint32_t>(mesh.indices.size());
                bool merge = commands.size() > dc.firstCommand;
                if (merge) {
                    const UiDrawCommand& last = commands.back();
                    merge = last.texture == mesh.texture && last.material == g->material &&
                            last.effectFactor == effect && sameScissor(last, ge.clipped, ge.clip);
                }
                if (merge) {
                    commands.back().indexCount += count;
                } else {
                    UiDrawCommand c;
                    c.texture = mesh.texture;
                    c.material = g->material;
                    c.scissor = ge.clipped;
                    c.scissorRect = ge.clip;
                    c.effectFactor = effect;
                    c.firstIndex = first;
                    c.indexCount = count;
                    commands.push_back(std::move(c));
                }
            }
            dc.commandCount = static_cast<uint32_t>(commands.size()) - dc.firstCommand;
            canvases.push_back(dc);
        }
        if (atlas.generation() == generation) return;
    }
}

}  // namespace eng
