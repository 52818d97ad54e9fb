#pragma once
// The geometry one graphic produces, in its RectTransform's local space (canvas
// units, y up, relative to the pivot): coloured, textured triangles from one
// texture. The draw list transforms it to pixels (or world units).
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace eng {

struct UiMeshVertex {
    Vector2 position;
    Vector2 uv;
    Color color;
};

struct UiMesh {
    int texture = -1;  // UiTextures id, or kGlyphAtlasTexture for text
    std::vector<UiMeshVertex> vertices;
    std::vector<uint32_t> indices;

    void clear() {
        vertices.clear();
        indices.clear();
    }
    uint32_t addVertex(Vector2 p, Vector2 uv, const Color& c) {
        vertices.push_back({p, uv, c});
        return static_cast<uint32_t>(vertices.size() - 1);
    }
    void addTriangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
    // An axis-aligned quad from (x0, y0) to (x1, y1); uvMin at (x0, y1) (top-left), uvMax at (x1, y0).
    void addQuad(Vector2 p0, Vector2 p1, Vector2 uvTopLeft, Vector2 uvBottomRight, const Color& c) {
        uint32_t a = addVertex({p0.x, p0.y}, {uvTopLeft.x, uvBottomRight.y}, c);
        uint32_t b = addVertex({p0.x, p1.y}, {uvTopLeft.x, uvTopLeft.y}, c);
        uint32_t d = addVertex({p1.x, p1.y}, {uvBottomRight.x, uvTopLeft.y}, c);
        uint32_t e = addVertex({p1.x, p0.y}, {uvBottomRight.x, uvBottomRight.y}, c);
        // Counter-clockwise (y up).
        addTriangle(a, e, d);
        addTriangle(d, b, a);
    }
    // Bounding box of the vertices (empty rect when there are none).
    Rect bounds() const;
};

inline Rect UiMesh::bounds() const {
    if (vertices.empty()) return {};
    Vector2 lo = vertices[0].position, hi = lo;
    for (const UiMeshVertex& v : vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace eng
