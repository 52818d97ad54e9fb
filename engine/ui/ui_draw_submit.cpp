/*
 * Brings the renderer's textures up to date, then replays the draw list canvas by canvas. The
 * generation and size last sent are remembered per texture id across calls, so an unchanged
 * texture is not sent again. That record is not kept per target, so a submitter stays with one
 * target until reset().
 */
#include "engine/ui/ui_draw_submit.h"

#include <algorithm>

#include "engine/text/glyph_atlas.h"
#include "engine/ui/ui_texture.h"

namespace eng {

void UiDrawSubmitter::syncTexture(int id, UiDrawTarget& target) {
    auto it = uploaded_.find(id);
    if (id == kGlyphAtlasTexture) {
        text::GlyphAtlas& atlas = UiTextures::glyphAtlas();
        bool fresh = it == uploaded_.end() || it->second.generation != atlas.generation() ||
                     it->second.width != atlas.width() || it->second.height != atlas.height();
        if (fresh) {
            target.setTexture(id, atlas.width(), atlas.height(), true, atlas.pixels().data());
            uploaded_[id] = {atlas.generation(), atlas.width(), atlas.height()};
        } else if (atlas.dirty()) {
            // The rectangle is cut to the atlas before its origin becomes a byte offset. Position
            // goes first because the size limits depend on it: in an atlas 256 wide, x 250 with
            // width 20 leaves width 6.
            text::AtlasRect r = atlas.dirtyRect();
            r.x = std::clamp(r.x, 0, atlas.width());
            r.y = std::clamp(r.y, 0, atlas.height());
            r.width = std::clamp(r.width, 0, atlas.width() - r.x);
            r.height = std::clamp(r.height, 0, atlas.height() - r.y);
            if (!r.empty())
                target.updateTexture(id, r.x, r.y, r.width, r.height,
                                     atlas.pixels().data() + static_cast<size_t>(r.y) * atlas.width() + r.x,
                                     atlas.width());
        }
        atlas.clearDirty();
        return;
    }
    UiTexture* t = UiTextures::get(id);
    if (!t) return;
    if (it == uploaded_.end() || it->second.generation != t->generation() || t->dirty()) {
        target.setTexture(id, t->width(), t->height(), false, t->pixels().data());
        uploaded_[id] = {t->generation(), t->width(), t->height()};
        t->clearDirty();
    }
}

void UiDrawSubmitter::submit(const UiDrawList& list, UiDrawTarget& target) {
    for (int id : list.textures()) syncTexture(id, target);
    for (const UiDrawCanvas& canvas : list.canvases) {
        target.beginCanvas(canvas);
        for (uint32_t c = canvas.firstCommand;
             c < canvas.firstCommand + canvas.commandCount && c < list.commands.size(); ++c) {
            const UiDrawCommand& cmd = list.commands[c];
            if (cmd.indexCount == 0 || cmd.firstIndex + cmd.indexCount > list.indices.size()) continue;
            const uint32_t* idx = list.indices.data() + cmd.firstIndex;
            // Rebasing: indices 100, 101, 102, 102, 103, 100 become 0, 1, 2, 2, 3, 0 over four
            // vertices starting at vertex 100. The largest index bounds the others, so one check
            // covers the command.
            auto [lo, hi] = std::minmax_element(idx, idx + cmd.indexCount);
            if (*hi >= list.vertices.size()) continue;
            scratch_.assign(idx, idx + cmd.indexCount);
            for (uint32_t& i : scratch_) i -= *lo;
            // scratch_ is refilled for the next command, so the target must use or copy the
            // indices before returning.
            target.draw(cmd, list.vertices.data() + *lo, *hi - *lo + 1, scratch_.data(), scratch_.size());
        }
        target.endCanvas(canvas);
    }
}

}  // namespace eng
