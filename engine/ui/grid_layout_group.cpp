/*
 * Arranges an object's children in equal cells and reports the size such a grid would like.
 * layoutChildren decides who takes a cell, and the counting, sizing and placing code all start
 * from its result. setLayout finds how many cells fit, trims that to what the children need,
 * aligns the block inside the padding and then places the children in order. It repeats the
 * fitting sum of columnCount, so a change to that rule belongs in both.
 */
#include "engine/ui/grid_layout_group.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_kind.h"

namespace eng {
namespace {
// Rounds up without floats: 7 children in 3 columns need (7 + 3 - 1) / 3 = 3 rows.
int ceilDiv(int a, int b) {
    return b <= 0 ? 0 : (a + b - 1) / b;
}
}  // namespace

std::vector<RectTransform*> GridLayoutGroup::layoutChildren() const {
    std::vector<RectTransform*> out;
    SceneObject* o = gameObject();
    if (!o) return out;
    for (auto& ch : o->children()) {
        // A skipped child leaves no gap; the ones after it move up a cell.
        if (!ch->activeSelf()) continue;
        auto* rt = findUiComponent<RectTransform>(ch.get(), UiKind::RectTransform);
        if (!rt) continue;
        if (auto* le = findUiComponent<LayoutElement>(ch.get(), UiKind::LayoutElement);
            le && le->enabled() && le->ignoreLayout)
            continue;
        out.push_back(rt);
    }
    return out;
}

int GridLayoutGroup::columnCount() const {
    int n = static_cast<int>(layoutChildren().size());
    int c = std::max(1, constraintCount);
    switch (constraint) {
        case Constraint::FixedColumnCount:
            return c;
        case Constraint::FixedRowCount:
            return std::max(1, ceilDiv(n, c));
        case Constraint::Flexible: {
            float step = cellSize.x + spacing.x;
            // Cells without a positive step would divide by zero or count backwards, so everything
            // goes in one row.
            if (step <= 0) return std::max(1, n);
            float width = gameObject() ? RectTransform::of(gameObject())->rect().width : 0.0f;
            // A row has one gap fewer than cells, so one spacing is added before dividing. Width
            // 320 with cells of 100 and spacing 10 gives 330 / 110 = 3 columns; the 0.001 keeps
            // rounding from turning that into 2.
            return std::max(
                1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) / step)));
        }
    }
    return 1;
}

int GridLayoutGroup::rowCount() const {
    int n = static_cast<int>(layoutChildren().size());
    if (constraint == Constraint::FixedRowCount) return std::max(1, constraintCount);
    return std::max(1, ceilDiv(n, columnCount()));
}

Vector2 GridLayoutGroup::preferredSize() const {
    int n = static_cast<int>(layoutChildren().size());
    int cols = columnCount(), rows = rowCount();
    // The preferred width aims at a square, 4 columns for 10 children, while the rows still follow
    // the wrapping at the current width.
    if (constraint == Constraint::Flexible)
        cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
    // Takes off the gap counted after the last cell. With no children, a flexible grid still asks
    // for one cell.
    return {padding.horizontal() + (cellSize.x + spacing.x) * cols - spacing.x,
            padding.vertical() + (cellSize.y + spacing.y) * rows - spacing.y};
}

void GridLayoutGroup::setLayout() {
    SceneObject* o = gameObject();
    if (!o) return;
    std::vector<RectTransform*> kids = layoutChildren();
    int n = static_cast<int>(kids.size());
    if (n == 0) return;
    Rect r = RectTransform::of(o)->rect();

    int cellsX = 1, cellsY = 1;
    int c = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = c;
        if (n > cellsX) cellsY = ceilDiv(n, cellsX);
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = c;
        if (n > cellsY) cellsX = ceilDiv(n, cellsY);
    } else {
        float sx = cellSize.x + spacing.x, sy = cellSize.y + spacing.y;
        cellsX = sx <= 0 ? n
                         : std::max(1, static_cast<int>(std::floor(
                                           (r.width - padding.horizontal() + spacing.x + 0.001f) / sx)));
        cellsY = sy <= 0 ? n
                         : std::max(1, static_cast<int>(std::floor(
                                           (r.height - padding.vertical() + spacing.y + 0.001f) / sy)));
    }
    // Splits the corner into two flags, one per axis: value 3 sets both and mirrors columns and
    // rows.
    int cornerX = static_cast<int>(startCorner) % 2, cornerY = static_cast<int>(startCorner) / 2;
    int perMain, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        // perMain is how many children fill a line before it wraps. The actual counts are cut to
        // the children present, so alignment works on the occupied block: 3 children with room for
        // 5 columns give actualX 3 and actualY 1.
        perMain = cellsX;
        actualX = std::clamp(cellsX, 1, n);
        actualY = std::clamp(cellsY, 1, ceilDiv(n, perMain));
    } else {
        perMain = cellsY;
        actualY = std::clamp(cellsY, 1, n);
        actualX = std::clamp(cellsX, 1, ceilDiv(n, perMain));
    }
    Vector2 required{actualX * cellSize.x + (actualX - 1) * spacing.x,
                     actualY * cellSize.y + (actualY - 1) * spacing.y};
    // Nine alignments map to fractions of the free space: value 5 gives 5 % 3 * 0.5 = 1 across and
    // 5 / 3 * 0.5 = 0.5 down, the integer division coming first.
    float ax = static_cast<int>(childAlignment) % 3 * 0.5f, ay = static_cast<int>(childAlignment) / 3 * 0.5f;
    // With width 320, no padding and 210 required, an ax of 0.5 starts at 55. A block wider than
    // the space makes the offset negative, so it spills out on both sides when centred.
    float startX = padding.left + (r.width - required.x - padding.horizontal()) * ax;
    float startY = padding.top + (r.height - required.y - padding.vertical()) * ay;
    for (int i = 0; i < n; ++i) {
        int px, py;
        if (startAxis == Axis::Horizontal) {
            // With perMain 3, child 4 lands in column 1 of row 1; the other axis swaps the two.
            px = i % perMain;
            py = i / perMain;
        } else {
            px = i / perMain;
            py = i % perMain;
        }
        // Mirrors within the occupied columns, so with actualX 3 the first child goes to column 2.
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        kids[i]->setInsetAndSizeFromParentEdge(RectTransform::Edge::Left,
                                               startX + (cellSize.x + spacing.x) * px, cellSize.x);
        kids[i]->setInsetAndSizeFromParentEdge(RectTransform::Edge::Top,
                                               startY + (cellSize.y + spacing.y) * py, cellSize.y);
    }
}

void GridLayoutGroup::inspect(Inspector& in) {
    in("cellSize", cellSize);
    in("spacing", spacing);
    in.property(
        "constraint", [this] { return static_cast<int>(constraint); },
        [this](int c) {
            // An integer outside 0 to 2 leaves the constraint unchanged.
            if (c >= 0 && c <= 2) constraint = static_cast<Constraint>(c);
        });
    in("constraintCount", constraintCount);
}

}  // namespace eng
