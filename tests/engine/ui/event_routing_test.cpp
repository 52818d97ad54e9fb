/*
 * Follows pointer input through the UI, from a finger on the screen to the widget that reacts.
 * Presses arrive in three ways: pressAt() does a whole tap in one call, down(), moveTo() and up()
 * drive one finger by its id, and a pointer source or the input module is read when a frame runs.
 * Results are seen through click counters, event logs and the UI's own answers about each finger.
 * Finger state carries over from frame to frame, so where frame() is called matters.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_selection.h"
#include "ui_test_fixture.h"

namespace eng::testing {
namespace {

// Gives each test an empty canvas and buttons whose clicks can be counted.
class EventRoutingTest : public UiTest {
  protected:
    SceneObject* canvas = nullptr;
    void SetUp() override {
        // The base set-up has to come first, since the canvas is created on top of what it
        // prepares.
        UiTest::SetUp();
        canvas = UiFactory::canvas("UI Canvas");
    }
    // A button that counts its clicks.
    Button* countingButton(const std::string& name, SceneObject* parent, Vector2 pos, int& clicks) {
        Button* b = UiFactory::button(name, parent, pos, {200, 80}, name);
        // The counter is held by reference and must live as long as the button can still be
        // clicked.
        b->onClick.addListener([&clicks] { ++clicks; });
        return b;
    }
};

TEST_F(EventRoutingTest, ATapOnAButtonClicksItOnceAndEmptySpaceIsNotUi) {
    int clicks = 0;
    Button* b = countingButton("play", canvas, {0, 0}, clicks);
    frame();
    Vector2 at = centre(b->gameObject());
    EXPECT_NEAR(at.x, 640, 0.01f);
    // The result says whether the UI took the press, which is how a caller tells UI from empty
    // space.
    EXPECT_TRUE(ui().pressAt(at));
    EXPECT_EQ(clicks, 1);

    down(3, at);
    EXPECT_TRUE(ui().isPointerOverUi(3));
    EXPECT_TRUE(ui().pressStartedOverUi(3));
    // Five pixels of wobble stay on the 200 x 80 button, so the release still counts as a click.
    moveTo(3, at + Vector2{5, 5});
    up(3, at + Vector2{5, 5});
    EXPECT_EQ(clicks, 2);
    // The game reading this frame's lifted finger still learns where it was; next frame it is gone.
    EXPECT_TRUE(ui().isPointerOverUi(3));
    EXPECT_TRUE(ui().pressStartedOverUi(3));
    frame();
    EXPECT_FALSE(ui().isPointerOverUi(3));
    EXPECT_FALSE(ui().pressStartedOverUi(3));

    // (50, 50) is far from the button, which covers 540 to 740 across.
    EXPECT_FALSE(ui().pressAt({50, 50}));
    down(4, {50, 50});
    EXPECT_FALSE(ui().isPointerOverUi(4));
    EXPECT_FALSE(ui().pressStartedOverUi(4));
    up(4, {50, 50});
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventRoutingTest, ReleasingAwayFromTheButtonDoesNotClick) {
    int clicks = 0;
    Button* b = countingButton("play", canvas, {0, 0}, clicks);
    Vector2 at = centre(b->gameObject());
    down(1, at);
    moveTo(1, {20, 20});
    up(1, {20, 20});
    // A click needs press and release on the same widget; the press alone is not enough.
    EXPECT_EQ(clicks, 0);
    // Two fingers on two buttons click both.
    int other = 0;
    Button* c = countingButton("home", canvas, {300, 0}, other);
    down(1, at);
    // The second finger goes down and up while the first is still held, so each press must be
    // remembered per finger.
    down(2, centre(c->gameObject()));
    up(2, centre(c->gameObject()));
    up(1, at);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(other, 1);
}

TEST_F(EventRoutingTest, InactiveDisabledOrNonInteractableWidgetsGetNothing) {
    int clicks = 0;
    Button* b = countingButton("play", canvas, {0, 0}, clicks);
    Vector2 at = centre(b->gameObject());

    // Each block switches one thing off, presses, and switches it on again, so every silent press
    // has exactly one cause.
    b->gameObject()->setActive(false);
    EXPECT_FALSE(ui().pressAt(at));
    b->gameObject()->setActive(true);

    b->setInteractable(false);
    // Only the click count matters here: whether a non-interactable button still takes the press
    // is left open.
    ui().pressAt(at);
    b->setInteractable(true);

    // The button is hit through its image, so an image that is no raycast target hides the button
    // from presses.
    b->gameObject()->getComponent<Image>()->raycastTarget = false;
    EXPECT_FALSE(ui().pressAt(at));
    b->gameObject()->getComponent<Image>()->raycastTarget = true;

    auto* group = canvas->addComponent<CanvasGroup>();
    // Set on the canvas, the group reaches the button below it.
    group->interactable = false;
    ui().pressAt(at);
    // Covers all four presses above at once.
    EXPECT_EQ(clicks, 0);

    group->interactable = true;
    ui().pressAt(at);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventRoutingTest, TheTopmostTargetWins) {
    int lower = 0, upper = 0, overlay = 0;
    countingButton("lower", canvas, {0, 0}, lower);
    countingButton("upper", canvas, {20, 0}, upper);  // later sibling: on top
    // The buttons cover 540 to 740 and 560 to 760 across, so x = 650 lies on both.
    ui().pressAt({650, 360});
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(lower, 0);

    // A canvas with a higher sort order covers the first one; a camera canvas lies under overlays.
    SceneObject* top = UiFactory::canvas("Top", nullptr, RenderMode::ScreenSpaceOverlay, 5);
    countingButton("popup", top, {0, 0}, overlay);
    // Sort order 50 does not lift a camera canvas over the overlays, not even over the one with
    // order 0.
    SceneObject* cam = UiFactory::canvas("Camera", nullptr, RenderMode::ScreenSpaceCamera, 50);
    int camClicks = 0;
    countingButton("behind", cam, {0, 0}, camClicks);
    ui().pressAt({650, 360});
    EXPECT_EQ(overlay, 1);
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(camClicks, 0);

    // A group that does not block raycasts lets the press through to what lies beneath.
    top->addComponent<CanvasGroup>()->blocksRaycasts = false;
    ui().pressAt({650, 360});
    EXPECT_EQ(overlay, 1);
    EXPECT_EQ(upper, 2);
    // Everything under the pixel that blocks: upper, lower, behind (labels are no targets).
    EXPECT_EQ(ui().raycastAll({650, 360}).size(), 3u);
}

TEST_F(EventRoutingTest, EventTriggerEntriesAddedAtRunTime) {
    Image* fire = UiFactory::image("attack", canvas, {400, -200}, {150, 150}, "UI/Sprites/circle");
    EventTrigger* t = EventTrigger::of(fire->gameObject());
    // of() returns the existing trigger on later calls instead of adding a second one.
    EXPECT_EQ(EventTrigger::of(fire->gameObject()), t);
    std::vector<std::string> log;
    t->addListener(UiEventType::PointerDown, [&](PointerEventData&) { log.push_back("down"); });
    t->addListener(UiEventType::PointerUp, [&](PointerEventData&) { log.push_back("up"); });
    ListenerHandle click =
        t->addListener(UiEventType::PointerClick, [&](PointerEventData&) { log.push_back("click"); });
    t->addListener(UiEventType::BeginDrag, [&](PointerEventData&) { log.push_back("begin"); });
    // Logs "drag?" if an event arrives without its dragging flag, which would break the expected
    // sequence below.
    t->addListener(UiEventType::Drag,
                   [&](PointerEventData& d) { log.push_back(d.dragging ? "drag" : "drag?"); });
    t->addListener(UiEventType::EndDrag, [&](PointerEventData&) { log.push_back("end"); });
    Vector2 at = centre(fire->gameObject());

    ui().pressAt(at);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "click"}));
    log.clear();

    // Held, dragged past the threshold and released: the trigger takes the drag and the
    // press stays its own, so the click still comes when released over it.
    drag(7, at, at + Vector2{40, 0}, 4);  // 10 pixels a step: the first step starts the drag
    // Four steps give four drags, because the step that starts the drag also reports one. The
    // image reaches 75 pixels from its centre, so the release at 40 is still on it.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "begin", "drag", "drag", "drag", "drag", "up", "click",
                                             "end"}));
    log.clear();

    // Only the click entry is removed; the other listeners on the same trigger keep working.
    EXPECT_TRUE(t->removeListener(click));
    ui().pressAt(at);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));
    log.clear();

    // Under a non-interactable group the trigger stays silent.
    canvas->addComponent<CanvasGroup>()->interactable = false;
    ui().pressAt(at);
    EXPECT_TRUE(log.empty());
}

TEST_F(EventRoutingTest, DraggingAListCancelsTheClickOnTheRowUnderTheFinger) {
    ScrollRect* list = UiFactory::scrollView("scroll", canvas, {0, 0}, {400, 300});
    // The content is three times as high as the 300 unit viewport, which leaves room to scroll.
    RectTransform::of(list->content->gameObject())->setSizeDelta({0, 900});
    int clicks = 0;
    Button* row = countingButton("row", list->content->gameObject(), {0, -200}, clicks);
    RectTransform::of(row->gameObject())->setAnchors({0.5f, 1}, {0.5f, 1});  // rows hang from the top
    frame();
    Vector2 at = centre(row->gameObject());
    // The viewport spans 210 to 510 in height, and the row hangs 200 below its top.
    EXPECT_NEAR(at.y, 510 - 200, 0.01f);
    float y0 = list->content->anchoredPosition().y;
    drag(1, at, at + Vector2{0, 120});
    EXPECT_EQ(clicks, 0);
    // Asks for half of the 120 pixels only, so the exact distance lost before the drag begins does
    // not matter.
    EXPECT_GT(list->content->anchoredPosition().y, y0 + 60);
    // A plain tap on the row still clicks it.
    ui().pressAt(centre(row->gameObject()));
    EXPECT_EQ(clicks, 1);
    // Rows scrolled out of the viewport take no presses.
    RectTransform::of(row->gameObject())->setAnchoredPosition({0, -450});
    frame();
    Vector2 below = centre(row->gameObject());
    // The row hangs 450 below the content's top: 510 - 450 = 60, plus the distance already
    // scrolled.
    ASSERT_LT(below.y, 210);  // under the viewport's bottom edge, still on the screen
    ASSERT_GT(below.y, 40);
    EXPECT_FALSE(ui().pressAt(below));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventRoutingTest, SelectionFollowsThePress) {
    int clicks = 0;
    Button* a = countingButton("a", canvas, {-300, 0}, clicks);
    Button* b = countingButton("b", canvas, {300, 0}, clicks);
    // Runs inside the click, so it shows that the selection has changed before the click listeners
    // are called.
    b->onClick.addListener([&] { EXPECT_EQ(UiSelection::current(), b->gameObject()); });
    ui().pressAt(centre(a->gameObject()));
    EXPECT_EQ(UiSelection::current(), a->gameObject());
    ui().pressAt(centre(b->gameObject()));
    EXPECT_EQ(UiSelection::current(), b->gameObject());
    // Pressing empty space clears the selection.
    ui().pressAt({10, 10});
    EXPECT_EQ(UiSelection::current(), nullptr);
    UiSelection::set(a->gameObject());
    a->gameObject()->destroyImmediate();
    // Destroying the selected object must leave no pointer to it behind.
    EXPECT_EQ(UiSelection::current(), nullptr);
}

TEST_F(EventRoutingTest, PointerSourceFeedsTheFrameAndLostFingersAreCanceled) {
    int clicks = 0, ups = 0;
    Button* b = countingButton("play", canvas, {0, 0}, clicks);
    EventTrigger::of(b->gameObject())->addListener(UiEventType::PointerUp, [&](PointerEventData&) { ++ups; });
    Vector2 at = centre(b->gameObject());
    std::vector<UiPointerEvent> touches;
    // The source reads touches by reference whenever the UI asks, so changing the vector between
    // frames plays the part of the finger.
    ui().setPointerSource(
        [&](std::vector<UiPointerEvent>& out) { out.insert(out.end(), touches.begin(), touches.end()); });

    touches = {{0, at, UiPointerPhase::Began}};
    frame();
    EXPECT_TRUE(ui().isPointerOverUi(0));
    touches = {{0, at, UiPointerPhase::Stationary}};
    frame();
    touches = {{0, at, UiPointerPhase::Ended}};
    frame();
    touches.clear();
    frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(ui().isPointerOverUi(0));

    // The source stops reporting a held finger: it is released without a click.
    touches = {{1, at, UiPointerPhase::Began}};
    frame();
    // No Ended is reported this time; the finger is simply missing from the next frame.
    touches.clear();
    frame();
    EXPECT_EQ(clicks, 1);
    // One release from the normal tap and one for the lost finger, while the clicks stay at 1.
    EXPECT_EQ(ups, 2);
}

TEST_F(EventRoutingTest, AHandlerMayDestroyWhatItWasCalledOn) {
    Button* b = UiFactory::button("once", canvas, {0, 0}, {200, 80});
    // Fetched beforehand, because the listener destroys the button and b must not be used
    // afterwards.
    SceneObject* o = b->gameObject();
    int clicks = 0;
    b->onClick.addListener([&] {
        ++clicks;
        // Destroys the button while its own listener list is being run.
        o->destroyImmediate();
    });
    b->onClick.addListener([&] { ++clicks; });  // never reached: the button is gone
    EXPECT_TRUE(ui().pressAt({640, 360}));
    EXPECT_EQ(clicks, 1);
    // The same spot is empty now, so the press is no longer taken by the UI.
    EXPECT_FALSE(ui().pressAt({640, 360}));
}

TEST_F(EventRoutingTest, TouchesFromTheInputModuleReachBothTheButtonAndTheGame) {
    int clicks = 0;
    Button* b = countingButton("fire", canvas, {0, 0}, clicks);
    Vector2 at = centre(b->gameObject());
    // Two fingers land in the same frame, one on the button and one on empty space. Each must get
    // its own answer.
    Input::injectTouch(0, TouchPhase::Began, at.x, at.y);
    Input::injectTouch(1, TouchPhase::Began, 100, 100);
    frame();
    ASSERT_EQ(Input::touchCount(), 2);  // the game sees both fingers
    EXPECT_TRUE(ui().isPointerOverUi(Input::getTouch(0).fingerId));
    EXPECT_FALSE(ui().isPointerOverUi(Input::getTouch(1).fingerId));
    Input::injectTouch(0, TouchPhase::Ended, at.x, at.y);
    Input::injectTouch(1, TouchPhase::Ended, 100, 100);
    // Releases are only queued by the injection; the click comes when this frame handles them.
    frame();
    EXPECT_EQ(clicks, 1);
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    // The extra frame must not handle the ended touch a second time.
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace eng::testing
