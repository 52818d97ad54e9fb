#pragma once
// Places the active children of its object (those with a RectTransform and not
// ignoring layout) in a grid of equal cells: cellSize, spacing between cells,
// padding inside the rectangle. The grid fills from startCorner along
// startAxis; constraint fixes the column or row count (Flexible fits as many
// columns as the width allows); childAlignment places the block of cells in the
// rectangle. Children are anchored to the top-left corner and sized to a cell.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/text.h"

namespace eng {

class RectTransform;

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};

class GridLayoutGroup : public Component {
    VS_COMPONENT(GridLayoutGroup)

  public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize{100, 100};
    Vector2 spacing;
    RectOffset padding;
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    // The children taking part, in sibling order.
    std::vector<RectTransform*> layoutChildren() const;
    // Columns and rows for the current children and width.
    int columnCount() const;
    int rowCount() const;
    // The size the grid needs for its children (padding included).
    Vector2 preferredSize() const;
    // Places the children now (the layout pass calls this every frame).
    void setLayout();

    void inspect(Inspector& in) override;
};

}  // namespace eng
