#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/transform.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/safe_area.h"
#include "ui_test_fixture.h"

namespace eng::testing {
namespace {

// Pixel box (x, y, width, height) of an object's rectangle.
Rect pixelBox(SceneObject* o) {
    auto c = RectTransform::of(o)->worldCorners();
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

void expectBox(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 0.01f);
    EXPECT_NEAR(r.y, y, 0.01f);
    EXPECT_NEAR(r.width, w, 0.01f);
    EXPECT_NEAR(r.height, h, 0.01f);
}

using LayoutTest = UiTest;

TEST_F(LayoutTest, AnchorsFollowEveryScreenSize) {
    SceneObject* canvas = UiFactory::canvas("UI Canvas");
    SceneObject* badge = UiFactory::object("badge", canvas, {-20, -20}, {100, 50});
    RectTransform::of(badge)->setAnchors({1, 1}, {1, 1});
    RectTransform::of(badge)->setPivot({1, 1});
    RectTransform::of(badge)->setAnchoredPosition({-20, -20});
    SceneObject* corner = UiFactory::object("corner", canvas, {}, {64, 32});
    RectTransform* cr = RectTransform::of(corner);
    cr->setAnchors({0, 0}, {0, 0});
    cr->setPivot({0, 0});
    cr->setAnchoredPosition({10, 10});
    SceneObject* panel = UiFactory::stretched("panel", canvas);
    RectTransform::of(panel)->setSizeDelta({-40, -40});
    SceneObject* middle = UiFactory::object("middle", panel, {0, 0}, {200, 100});
    // A flexible grid across the panel fits as many 100-wide columns as the width allows.
    SceneObject* strip = UiFactory::stretched("strip", panel);
    auto* grid = strip->addComponent<GridLayoutGroup>();
    grid->cellSize = {100, 100};
    grid->spacing = {20, 20};
    for (int i = 0; i < 30; ++i) UiFactory::object("cell", strip);

    struct Case {
        int w, h;
    };
    // The same tree is carried through every size: the layout must follow resizes.
    for (Case c : {Case{1280, 720}, Case{2400, 1080}, Case{1024, 768}, Case{1280, 720}}) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        Screen::setResolution(c.w, c.h);
        frame();
        // The canvas expands: by height on wide screens, by width on narrower ones.
        const float s = std::min(c.w / 1280.0f, c.h / 720.0f);
        EXPECT_NEAR(canvas->transform().localScale().x, s, 1e-5f);
        EXPECT_NEAR(RectTransform::of(canvas)->rect().width, c.w / s, 0.01f);
        expectBox(pixelBox(badge), c.w - 120 * s, c.h - 70 * s, 100 * s, 50 * s);
        expectBox(pixelBox(corner), 10 * s, 10 * s, 64 * s, 32 * s);
        expectBox(pixelBox(panel), 20 * s, 20 * s, c.w - 40 * s, c.h - 40 * s);
        Vector2 mid = centre(middle);
        EXPECT_NEAR(mid.x, c.w / 2.0f, 0.01f);
        EXPECT_NEAR(mid.y, c.h / 2.0f, 0.01f);
        EXPECT_NEAR(RectTransform::of(badge)->anchoredPosition().x, -20, 1e-3f);
        int columns = static_cast<int>((c.w / s - 40 + 20) / 120);  // 10, 13, 10
        EXPECT_EQ(grid->columnCount(), columns);
        // The first cell of the second row.
        EXPECT_NEAR(centre(strip->children()[columns].get()).y, c.h - 20 * s - 170 * s, 0.01f);
        EXPECT_NEAR(centre(strip->children()[columns].get()).x, 20 * s + 50 * s, 0.01f);
    }
}

TEST_F(LayoutTest, ScalerMatchesWidthHeightOrABlend) {
    CanvasScaler scaler;
    scaler.expand = false;
    EXPECT_NEAR(scaler.scaleFactorFor({2400, 1080}), 1.5f, 1e-5f);
    scaler.matchWidthOrHeight = 0;
    EXPECT_NEAR(scaler.scaleFactorFor({2400, 1080}), 2400 / 1280.0f, 1e-5f);
    scaler.matchWidthOrHeight = 0.5f;
    EXPECT_NEAR(scaler.scaleFactorFor({2560, 360}), 1.0f, 1e-5f);  // twice as wide, half as tall
    EXPECT_GT(scaler.scaleFactorFor({0, 0}), 0.0f);
    // Expand: never narrower or lower than the reference, whichever way the screen differs.
    scaler.expand = true;
    EXPECT_NEAR(scaler.scaleFactorFor({2400, 1080}), 1.5f, 1e-5f);  // wider: by height
    EXPECT_NEAR(scaler.scaleFactorFor({960, 720}), 0.75f, 1e-5f);   // 4:3: by width, 1280 x 960 units
    EXPECT_NEAR(scaler.scaleFactorFor({1280, 720}), 1.0f, 1e-5f);
}

// The root canvas and its scaler are looked up again whenever the hierarchy
// changes, and the scaler's settings are read on every ask.
TEST_F(LayoutTest, RootCanvasAndScalerFollowEveryChange) {
    SceneObject* outer = SceneObject::create("outer");
    auto* outerCanvas = outer->addComponent<Canvas>();
    auto* scaler = outer->addComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    scaler->scaleFactor = 2;
    SceneObject* inner = SceneObject::create("inner", outer);
    auto* innerCanvas = inner->addComponent<Canvas>();
    innerCanvas->scaleFactorOverride = 5;
    EXPECT_EQ(innerCanvas->rootCanvas(), outerCanvas);
    EXPECT_EQ(innerCanvas->scaleFactor(), 2.0f);

    const std::pair<const char*, std::function<void()>> steps[] = {
        {"the scaler's setting changes", [&] { scaler->scaleFactor = 3; }},
        {"the outer canvas is switched off", [&] { outerCanvas->setEnabled(false); }},
        {"and on again", [&] { outerCanvas->setEnabled(true); }},
        {"the scaler is switched off", [&] { scaler->setEnabled(false); }},
        {"and on again", [&] { scaler->setEnabled(true); }},
        {"the scaler goes", [&] { destroy(scaler); engine.step(0); scaler = nullptr; }},
        {"a new one comes", [&] { scaler = outer->addComponent<CanvasScaler>(); }},
        {"the inner canvas leaves", [&] { inner->transform().setParent(nullptr); }},
        {"and comes back", [&] { inner->transform().setParent(&outer->transform()); }},
    };
    for (const auto& [what, step] : steps) {
        step();
        const bool outerRoots = outerCanvas->enabled() && inner->parent() == outer;
        const float outerFactor = scaler && scaler->enabled() ? scaler->scaleFactorFor(Screen::size()) : 1.0f;
        EXPECT_EQ(innerCanvas->rootCanvas(), outerRoots ? outerCanvas : innerCanvas) << what;
        EXPECT_EQ(innerCanvas->scaleFactor(), outerRoots ? outerFactor : 5.0f) << what;
        EXPECT_EQ(outerCanvas->scaleFactor(), outerFactor) << what;
    }
}

TEST_F(LayoutTest, LocalPositionWrittenByCodeBecomesTheAnchoredPosition) {
    SceneObject* canvas = UiFactory::canvas("UI Canvas");
    SceneObject* box = UiFactory::object("box", canvas, {}, {50, 50});
    RectTransform* rt = RectTransform::of(box);
    rt->setAnchors({0, 1}, {0, 1});  // top-left corner of the 1280 x 720 canvas
    rt->setAnchoredPosition({100, -100});
    EXPECT_NEAR(box->transform().localPosition().x, -540, 1e-3f);
    EXPECT_NEAR(box->transform().localPosition().y, 260, 1e-3f);
    box->transform().setLocalPosition({-100, 0, 5});
    EXPECT_NEAR(rt->anchoredPosition().x, 540, 1e-3f);
    EXPECT_NEAR(rt->anchoredPosition().y, -360, 1e-3f);
    EXPECT_NEAR(rt->anchoredPosition3D().z, 5, 1e-5f);
    // A resize then keeps the new anchored position.
    Screen::setResolution(2400, 1080);
    frame();
    EXPECT_NEAR(rt->anchoredPosition().x, 540, 1e-3f);
    EXPECT_NEAR(centre(box).x, 540 * 1.5f, 0.01f);
}

// Siblings placed with their parent's rectangle asked once land exactly where
// placing each one alone puts it, whatever the anchors, the pivot, the parent's
// size and a parent that moved since the last placement.
TEST_F(LayoutTest, PlacingWithTheParentsRectangleKnownMatchesPlacingAlone) {
    SceneObject* canvas = UiFactory::canvas("UI Canvas");
    SceneObject* panel = UiFactory::object("panel", canvas, {30, -20}, {300, 200});
    RectTransform* pr = RectTransform::of(panel);
    struct Case {
        Vector2 min, max, pivot, at;
    };
    const Case cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {12, -7}},
        {{0, 1}, {0, 1}, {0, 1}, {40, -40}},
        {{0, 0}, {1, 1}, {0.2f, 0.8f}, {-3, 5}},  // stretched
        {{1, 0}, {1, 0.5f}, {1, 0}, {-10, 60}},
    };
    for (int moved = 0; moved < 2; ++moved)
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "moved " << moved << " at " << c.at.x << "," << c.at.y);
            SceneObject* alone = UiFactory::object("alone", panel, {}, {20, 20});
            SceneObject* known = UiFactory::object("known", panel, {}, {20, 20});
            for (SceneObject* o : {alone, known}) {
                RectTransform::of(o)->setAnchors(c.min, c.max);
                RectTransform::of(o)->setPivot(c.pivot);
                RectTransform::of(o)->setAnchoredPosition({1, 1});
            }
            if (moved) pr->setSizeDelta({360, 150});  // the anchors' points move under both
            RectTransform::of(alone)->setAnchoredPosition(c.at);
            const Rect area = pr->rect();
            RectTransform::of(known)->setAnchoredPositionIn(c.at, pr, &area);
            EXPECT_EQ(known->transform().localPosition(), alone->transform().localPosition());
            EXPECT_EQ(RectTransform::of(known)->anchoredPosition(), c.at);
            if (moved) pr->setSizeDelta({300, 200});
            alone->destroyImmediate();
            known->destroyImmediate();
        }
}

TEST_F(LayoutTest, ReparentingKeepsTheLocalPositionAndCopiesKeepTheirAnchoredPosition) {
    SceneObject* canvas = UiFactory::canvas("UI Canvas");
    SceneObject* a = UiFactory::object("a", canvas, {-300, 0}, {200, 200});
    SceneObject* b = UiFactory::object("b", canvas, {300, 0}, {100, 100});
    SceneObject* mark = UiFactory::object("mark", a, {}, {10, 10});
    RectTransform::of(mark)->setAnchors({1, 1}, {1, 1});
    RectTransform::of(mark)->setAnchoredPosition({0, 0});
    // Re-parented at local position zero: it sits on its new parent's pivot.
    mark->transform().setParent(&b->transform(), false);
    mark->transform().setLocalPosition({0, 0, 0});
    frame();
    EXPECT_NEAR(centre(mark).x, 640 + 300, 0.01f);
    EXPECT_NEAR(centre(mark).y, 360, 0.01f);

    SceneObject* tpl = SceneObject::createTemplate("badge");
    RectTransform* tr = RectTransform::of(tpl);
    tr->setSizeDelta({40, 40});
    tr->setAnchors({1, 1}, {1, 1});
    tr->setAnchoredPosition({-30, -40});
    SceneObject* copy = SceneObject::instantiate(tpl, a);
    frame();
    EXPECT_NEAR(RectTransform::of(copy)->anchoredPosition().x, -30, 1e-3f);
    EXPECT_NEAR(RectTransform::of(copy)->anchoredPosition().y, -40, 1e-3f);
    EXPECT_NEAR(centre(copy).x, 640 - 300 + 100 - 30, 0.01f);
    EXPECT_NEAR(centre(copy).y, 360 + 100 - 40, 0.01f);
}

struct GridCase {
    GridLayoutGroup::Corner corner;
    TextAnchor alignment;
    float firstX, firstY;  // centre of child 0 in the panel's local space
    float lastX, lastY;    // centre of child 6
};

class GridLayoutTest : public UiTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridLayoutTest, FixedColumnCountPlacesCellsFromTheStartCorner) {
    const GridCase& gc = GetParam();
    SceneObject* canvas = UiFactory::canvas("UI Canvas");
    SceneObject* panel = UiFactory::object("grid", canvas, {}, {400, 300});
    auto* grid = panel->addComponent<GridLayoutGroup>();
    grid->cellSize = {100, 50};
    grid->spacing = {10, 5};
    grid->padding = {5, 0, 7, 0};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    grid->startCorner = gc.corner;
    grid->childAlignment = gc.alignment;
    std::vector<SceneObject*> cells;
    for (int i = 0; i < 8; ++i) cells.push_back(UiFactory::object("c" + std::to_string(i), panel));
    cells[7]->setActive(false);  // inactive children take no cell
    frame();
    EXPECT_EQ(grid->rowCount(), 3);
    auto local = [&](SceneObject* o) { return o->transform().localPosition(); };
    EXPECT_NEAR(local(cells[0]).x, gc.firstX, 0.01f);
    EXPECT_NEAR(local(cells[0]).y, gc.firstY, 0.01f);
    EXPECT_NEAR(local(cells[6]).x, gc.lastX, 0.01f);
    EXPECT_NEAR(local(cells[6]).y, gc.lastY, 0.01f);
    EXPECT_NEAR(RectTransform::of(cells[3])->rect().width, 100, 1e-4f);
    // A new cell size applies on the next layout.
    grid->cellSize = {220, 256};
    frame();
    EXPECT_NEAR(RectTransform::of(cells[0])->rect().height, 256, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Corners, GridLayoutTest,
    ::testing::Values(
        // Upper-left: column 0 starts at 5 from the left, row 0 at 7 from the top.
        GridCase{GridLayoutGroup::Corner::UpperLeft, TextAnchor::UpperLeft, -200 + 5 + 50, 150 - 7 - 25,
                 -200 + 5 + 50, 150 - 7 - 110 - 25},
        // Upper-right: columns mirrored, child 0 in the third column.
        GridCase{GridLayoutGroup::Corner::UpperRight, TextAnchor::UpperLeft, -200 + 5 + 220 + 50,
                 150 - 7 - 25, -200 + 5 + 220 + 50, 150 - 7 - 110 - 25},
        // Centred block: 320 x 160 of cells in 395 x 293 of room.
        GridCase{GridLayoutGroup::Corner::UpperLeft, TextAnchor::MiddleCenter, -200 + 5 + 37.5f + 50,
                 150 - 7 - 66.5f - 25, -200 + 5 + 37.5f + 50, 150 - 7 - 66.5f - 110 - 25}));

TEST_F(LayoutTest, ContentSizeFitterGrowsScrollContentWithItsGrid) {
    SceneObject* canvas = UiFactory::canvas("UI Canvas");
    SceneObject* content = UiFactory::object("Content", canvas, {}, {500, 10});
    RectTransform::of(content)->setPivot({0.5f, 1});
    auto* grid = content->addComponent<GridLayoutGroup>();
    grid->cellSize = {100, 80};
    grid->spacing = {10, 20};
    grid->padding = {0, 0, 10, 10};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 4;
    auto* fit = content->addComponent<ContentSizeFitter>();
    fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 10; ++i) UiFactory::object("level_" + std::to_string(i + 1), content);
    SceneObject* ignored = UiFactory::object("frame", content);
    ignored->addComponent<LayoutElement>()->ignoreLayout = true;
    frame();
    // 3 rows: 10 + 3 * 80 + 2 * 20 + 10.
    EXPECT_NEAR(RectTransform::of(content)->rect().height, 300, 1e-3f);
    EXPECT_NEAR(RectTransform::of(content)->rect().width, 500, 1e-3f);
    EXPECT_NEAR(RectTransform::of(ignored)->rect().width, 100, 1e-3f);  // left as it was
}

// The frame lays out once, in the interface stage; the input stage (and
// drawing) lay out again only when something the layout reads changed since.
TEST_F(LayoutTest, LaysOutAgainOnlyAfterAChange) {
    SceneObject* canvas = UiFactory::canvas("UI Canvas");
    SceneObject* panel = UiFactory::object("Panel", canvas, {}, {200, 100});
    SceneObject* cell = UiFactory::object("Cell", panel, {}, {20, 20});
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"size", [&] { RectTransform::of(panel)->setSizeDelta({300, 100}); }},
        {"anchors", [&] { RectTransform::of(cell)->setAnchors({0, 0}, {1, 1}); }},
        {"move", [&] { cell->transform().setLocalPosition({5, 5, 0}); }},
        {"hide", [&] { cell->setActive(false); }},
        {"show", [&] { cell->setActive(true); }},
        {"new child", [&] { UiFactory::object("Extra", panel, {}, {10, 10}); }},
        {"destroy", [&] { panel->transform().find("Extra")->owner()->destroyImmediate(); }},
        {"screen", [&] { Screen::setResolution(1920, 1080); }},
    };
    frame();
    EXPECT_FALSE(ui().layoutIfChanged()) << "nothing changed since the frame's layout";
    for (const Change& c : changes) {
        c.make();
        EXPECT_TRUE(ui().layoutIfChanged()) << c.what;
        EXPECT_FALSE(ui().layoutIfChanged()) << c.what << ", then nothing";
    }
    // The pass the screen change asked for placed the canvas for the new size.
    expectBox(pixelBox(panel), 960 - 225, 540 - 75, 450, 150);
}

// With nobody looking the frame does not lay out; what reads the layout lays out first.
TEST_F(LayoutTest, WithoutAFrameLayoutReadersLayOutFirst) {
    SceneObject* canvas = UiFactory::canvas("UI Canvas");
    SceneObject* panel = UiFactory::object("Panel", canvas, {}, {200, 100});
    // A knob on the panel's right edge: it moves only when the panel's layout is redone.
    Image* knob = UiFactory::image("Knob", panel, {}, {20, 20});
    RectTransform::of(knob->gameObject())->setAnchors({1, 0.5f}, {1, 0.5f});
    frame();
    ui().setLayoutEveryFrame(false);
    RectTransform::of(panel)->setSizeDelta({600, 100});
    frame();
    EXPECT_TRUE(ui().layoutIfChanged()) << "the frame left the layout to its readers";
    RectTransform::of(panel)->setSizeDelta({400, 100});
    frame();
    EXPECT_EQ(ui().raycast({640 + 200, 360}), knob->gameObject()) << "a hit test lays out first";
    RectTransform::of(panel)->setSizeDelta({800, 100});
    frame();
    EXPECT_NEAR(centre(knob->gameObject()).x, 640 + 400, 0.01f);
    EXPECT_TRUE(ui().pressAt({640 + 400, 360}));
}

// A safe area places its element again whenever something it depends on
// moved, and only then. Without the frame's layout (which touches every
// rectangle) the skipped frames are the common case.
TEST_F(LayoutTest, SafeAreaFollowsInsetsScreenAndMoves) {
    ui().setLayoutEveryFrame(false);
    SceneObject* canvas = UiFactory::canvas("UI Canvas");
    SceneObject* corner = UiFactory::object("Corner", canvas, {}, {100, 50});
    RectTransform* rt = RectTransform::of(corner);
    rt->setAnchors({0, 1}, {0, 1});
    rt->setPivot({0, 1});
    rt->setAnchoredPosition({10, -10});
    corner->addComponent<SafeArea>();
    SceneObject* band = UiFactory::stretched("Band", canvas);
    band->addComponent<SafeArea>();
    struct Change {
        const char* what;
        std::function<void()> make;
        ScreenInsets insets;  // what the screen has after it
    };
    const Change changes[] = {
        {"insets", [] { Screen::setSafeInsets({80, 40, 20, 0}); }, {80, 40, 20, 0}},
        {"moved by code", [&] { rt->setAnchoredPosition({300, -300}); }, {80, 40, 20, 0}},
        {"band resized", [&] { RectTransform::of(band)->setOffsetMin({0, 0}); }, {80, 40, 20, 0}},
        {"screen", [] { Screen::setResolution(2560, 1440); }, {80, 40, 20, 0}},
        {"insets gone", [] { Screen::setSafeInsets({}); }, {}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        frame();  // settled: a placement that moved a rectangle is looked at again once
        c.make();
        frame();
        const float scale = canvas->getComponent<Canvas>()->scaleFactor();
        EXPECT_NEAR(rt->anchoredPosition().x, 10 + c.insets.left / scale, 0.01f);
        EXPECT_NEAR(rt->anchoredPosition().y, -10 - c.insets.top / scale, 0.01f);
        EXPECT_NEAR(RectTransform::of(band)->offsetMin().x, c.insets.left / scale, 0.01f);
        EXPECT_NEAR(RectTransform::of(band)->offsetMax().x, -c.insets.right / scale, 0.01f);
        EXPECT_NEAR(RectTransform::of(band)->offsetMax().y, -c.insets.top / scale, 0.01f);
    }
}

}  // namespace
}  // namespace eng::testing
