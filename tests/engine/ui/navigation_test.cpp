// Moving the selection with the direction pad, the stick and the keys: the
// direction choice, the repeat, which controls may be selected, and what
// Submit and Cancel do to each kind of control.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/input/gamepad.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "engine/ui/ui_navigation.h"
#include "engine/ui/ui_navigator.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_selection.h"
#include "engine/ui/ui_transition.h"
#include "ui_test_fixture.h"

namespace eng::testing {
namespace {

using D = MoveDirection;

// A 40 x 40 box centred at (x, y).
Rect at(float x, float y) {
    // Rect holds the lower corner and the size, so at(100, 0) spans 80 to 120 across and -20 to 20
    // up, with larger y meaning further up.
    return {x - 20, y - 20, 40, 40};
}

// One row of the geometry table. The order of the boxes matters as well as their places, because
// an equal match is settled by the lower index.
struct DirectionCase {
    const char* name;
    std::vector<Rect> boxes;  // box 0 is where the selection is
    D direction;
    int expected;  // index in boxes, -1 for nothing
};

TEST(NavigationGeometry, ChoosesTheNearestBoxInTheDirection) {
    // The rows set distance against alignment. For example, (60, -70) is about 92 away and (0,
    // -100) is 100 away, yet the second must win for Down because it is straight below. In the tie
    // row the two candidates mirror each other about x = 0, so only their order can decide.
    const std::vector<DirectionCase> cases = {
        {"next in a row", {at(0, 0), at(-100, 0), at(100, 0), at(200, 0)}, D::Right, 2},
        {"previous in a row", {at(0, 0), at(-100, 0), at(100, 0)}, D::Left, 1},
        {"nothing that way", {at(0, 0), at(-100, 0), at(100, 0)}, D::Up, -1},
        {"level boxes are not above", {at(0, 0), at(100, 0.2f)}, D::Up, -1},
        {"straight below beats a nearer one off to the side",
         {at(0, 0), at(60, -70), at(0, -100)},
         D::Down,
         2},
        {"a far one in line beats a near one far across", {at(0, 0), at(20, -300), at(400, -40)}, D::Down, 1},
        {"a tie goes to the first drawn", {at(0, 0), at(100, -100), at(-100, -100)}, D::Down, 1},
        {"up the column of a grid", {at(0, 0), at(0, 100), at(160, 100), at(0, 200)}, D::Up, 1},
        {"alone", {at(0, 0)}, D::Left, -1},
    };
    // The starting box is also in the list, and the final 0 is its index. The "alone" row expects
    // -1, so a box must not find itself.
    for (const DirectionCase& c : cases)
        EXPECT_EQ(nearestInDirection(c.boxes[0], c.direction, c.boxes, 0), c.expected) << c.name;
}

// One NavRepeat is carried through the whole test, so each expectation depends on the held
// direction and the elapsed time left by the updates before it.
TEST(NavigationRepeat, MovesOnThePushThenAfterTheDelayThenAtTheRate) {
    NavRepeat r;  // dead zone 0.5, delay 0.4 s, then every 0.12 s
    const float dt = 0.05f;
    EXPECT_EQ(r.update({0.3f, 0.2f}, dt), std::nullopt) << "inside the dead zone";
    // Only x is past the dead zone here, 0.9 against 0.5, while y at 0.3 is not. The first push
    // moves without waiting for the delay.
    EXPECT_EQ(r.update({0.9f, 0.3f}, dt), D::Right);
    int moves = 0;
    // Held for 0.65 s more: one at 0.4 s, then at 0.52 and 0.64.
    for (int i = 0; i < 13; ++i) moves += r.update({0.9f, 0.3f}, dt) ? 1 : 0;
    // The steps are 0.05 s, so the repeats due at 0.4, 0.52 and 0.64 show up at about 0.4, 0.55
    // and 0.65. The third fits only if it is timed from the due time 0.52; counted from the frame
    // at 0.55 it would come after the loop ends.
    EXPECT_EQ(moves, 3);
    EXPECT_EQ(r.update({0.2f, -0.8f}, dt), D::Down) << "a new direction moves at once";
    EXPECT_EQ(r.update({0, 0}, dt), std::nullopt);
    EXPECT_EQ(r.update({0, 0.7f}, dt), D::Up) << "let go and pushed again";
    // Five seconds cover dozens of 0.12 s intervals, but one update returns at most one move. The
    // next short update expects nothing, so the backlog has to be dropped and not paid out over
    // later frames.
    EXPECT_EQ(r.update({0, 0.7f}, 5.0f), D::Up) << "a long frame";
    EXPECT_EQ(r.update({0, 0.7f}, dt), std::nullopt) << "repeats once for it, not many times";
    EXPECT_EQ(r.update({NAN, 1}, dt), std::nullopt);
}

// Shared ground for the navigation tests: one canvas to put controls on, and short ways to reach
// the navigator and the current selection.
class NavigationTest : public UiTest {
  protected:
    SceneObject* canvas = nullptr;
    // The base set-up runs first, so that the canvas is created inside the prepared fixture.
    void SetUp() override {
        UiTest::SetUp();
        canvas = UiFactory::canvas("Menu");
    }
    UiNavigator& nav() { return ui().navigator(); }
    // Without a parent the button goes straight on the shared canvas. The size is fixed at 160 x
    // 60, so the positions given in a test decide which controls are level, above or below.
    Button* button(const std::string& name, Vector2 pos, SceneObject* parent = nullptr) {
        return UiFactory::button(name, parent ? parent : canvas, pos, {160, 60}, name);
    }
    // Null when nothing is selected. Comparing against gameObject() works because the selection is
    // kept as a scene object, not as a control.
    SceneObject* selected() { return UiSelection::current(); }
};

// Four controls stand between a and b on the same level, each ruled out for a different reason, so
// a single push to the right has to pass all of them.
TEST_F(NavigationTest, SkipsHiddenInactiveCoveredAndUnnavigableControlsAndFollowsNamedNeighbours) {
    Button* a = button("a", {-300, 0});
    Button* inactive = button("inactive", {-150, 0});
    Button* off = button("off", {0, 0});
    Button* faded = button("faded", {150, 0});
    Button* played = button("played", {300, 0});
    Button* b = button("b", {450, 0});
    Button* covered = button("covered", {0, 200});
    Button* c = button("c", {-300, -200});
    inactive->gameObject()->setActive(false);
    off->setInteractable(false);
    faded->gameObject()->addComponent<UiTransition>();  // hidden until shown
    played->navigation.mode = Navigation::Mode::None;
    // A plain image drawn over it takes its presses.
    UiFactory::image("cover", canvas, {0, 200}, {300, 100});
    // The states set above and the positions are settled by a frame before the first move looks at
    // them.
    frame();

    nav().move(D::Right);
    EXPECT_EQ(selected(), a->gameObject()) << "the first push selects the first control";
    nav().move(D::Right);
    EXPECT_EQ(selected(), b->gameObject());
    // The covered button spans -80 to 80 by 170 to 230, wholly inside the 300 x 100 image centred
    // on the same point. It is the one control above b, so the selection has to stay.
    nav().move(D::Up);
    EXPECT_EQ(selected(), b->gameObject()) << "the covered one is not there to go to";
    nav().move(D::Left);
    EXPECT_EQ(selected(), a->gameObject());
    a->navigation.selectOnUp = covered;
    nav().move(D::Up);
    EXPECT_EQ(selected(), a->gameObject()) << "a named neighbour that cannot be selected is passed over";
    // By position Down would give c, which is straight below a at (-300, -200). Naming b, which is
    // level with a, shows that the name is asked first.
    a->navigation.selectOnDown = b;
    nav().move(D::Down);
    EXPECT_EQ(selected(), b->gameObject()) << "the named neighbour wins over the one below";
    b->navigation.selectOnLeft = c;
    nav().move(D::Left);
    EXPECT_EQ(selected(), c->gameObject()) << "not a, level with b";
    // c names no neighbour, so position decides. a has the same x as c and is not to its right,
    // which leaves b.
    nav().move(D::Right);
    EXPECT_EQ(selected(), b->gameObject()) << "names only change their own direction";
}

// The controls form two columns at x = -200 and 200: ok and back on top, the two toggles in the
// middle, and the whole and fine sliders at the bottom. The moves below walk this grid, so
// changing a position can change where they lead.
TEST_F(NavigationTest, SubmitAndCancelPerKindOfControl) {
    SceneObject* panelObj = UiFactory::object("Panel", canvas, {}, {1000, 600});
    int clicks = 0, backs = 0;
    Button* ok = button("ok", {-200, 150}, panelObj);
    ok->onClick.addListener([&] { ++clicks; });
    Button* back = button("back", {200, 150}, panelObj);
    back->onClick.addListener([&] { ++backs; });
    Toggle* sw = UiFactory::toggle("switch", panelObj, {-200, 0}, {60, 60}, false);
    SceneObject* groupObj = UiFactory::object("group", panelObj, {}, {10, 10});
    auto* group = groupObj->addComponent<ToggleGroup>();
    Toggle* only = UiFactory::toggle("only", panelObj, {200, 0}, {60, 60}, true);
    only->setGroup(group);
    Slider* whole = UiFactory::slider("whole", panelObj, {-200, -150}, {300, 30});
    whole->setRange(0, 10);
    whole->setWholeNumbers(true);
    whole->setValue(4);
    Slider* fine = UiFactory::slider("fine", panelObj, {200, -150}, {300, 30});
    fine->direction = Slider::Direction::RightToLeft;
    fine->setValue(0.5f);
    auto* panel = panelObj->addComponent<UiPanel>();
    // The list is in order of preference. back comes before ok although ok was created first, so
    // the two orders can be told apart.
    panel->firstSelected = {Ref<Selectable>(back), Ref<Selectable>(ok)};
    frame();

    nav().submit();
    EXPECT_EQ(selected(), back->gameObject()) << "the panel's first choice";
    EXPECT_EQ(backs, 0) << "the first push only shows the selection";
    EXPECT_FALSE(nav().submitTaken());
    nav().move(D::Left);
    nav().submit();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(nav().submitTaken());

    nav().move(D::Down);
    ASSERT_EQ(selected(), sw->gameObject());
    nav().submit();
    EXPECT_TRUE(sw->isOn());
    nav().submit();
    EXPECT_FALSE(sw->isOn());
    nav().move(D::Right);
    ASSERT_EQ(selected(), only->gameObject());
    nav().submit();
    EXPECT_TRUE(only->isOn()) << "the last toggle on in its group stays on";

    nav().move(D::Down);
    ASSERT_EQ(selected(), fine->gameObject());
    // A twentieth of the slider's range is 0.05 here: 0.5 drops to 0.45, then two moves to the
    // left bring it to 0.55.
    nav().move(D::Right);
    EXPECT_FLOAT_EQ(fine->value(), 0.45f) << "right lowers a bar that grows to the left, by a twentieth";
    nav().move(D::Left);
    nav().move(D::Left);
    EXPECT_FLOAT_EQ(fine->value(), 0.55f);
    EXPECT_EQ(selected(), fine->gameObject()) << "left and right belong to the slider";
    nav().move(D::Up);
    ASSERT_EQ(selected(), only->gameObject()) << "up and down leave it";
    // The way from fine to whole goes round through the toggles, because Left on fine would change
    // its value instead of leaving it.
    nav().move(D::Left);
    nav().move(D::Down);
    ASSERT_EQ(selected(), whole->gameObject());
    // From 4, six steps reach 10 and the last two must change nothing. A twentieth of this range
    // would be 0.5, and eight of those would end at 8, so the result also shows the step of one.
    for (int i = 0; i < 8; ++i) nav().move(D::Right);
    EXPECT_FLOAT_EQ(whole->value(), 10) << "whole numbers step by one and stop at the end";

    nav().cancel();
    EXPECT_EQ(backs, 0) << "no cancel button named: Cancel does nothing";
    EXPECT_FALSE(nav().cancelTaken());
    panel->cancelButton = back;
    nav().cancel();
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(nav().cancelTaken());
    // Cancel goes through the named button, so a button that cannot be used must not be clicked:
    // backs stays at 1.
    back->setInteractable(false);
    nav().cancel();
    EXPECT_EQ(backs, 1);
}

TEST_F(NavigationTest, TheTopmostPanelHasTheSelectionAndItComesBackWhenThatCloses) {
    Button* under = button("under", {0, 0});
    // Order 10 puts the popup above the menu canvas, and its 4000 x 4000 image covers the button
    // underneath.
    SceneObject* top = UiFactory::canvas("Popup", nullptr, RenderMode::ScreenSpaceOverlay, 10);
    UiFactory::image("Dim", top, {}, {4000, 4000}, "", Color{0, 0, 0, 0.5f});
    Button* yes = button("yes", {-100, 0}, top);
    Button* no = button("no", {100, 0}, top);
    top->addComponent<UiPanel>()->firstSelected = {Ref<Selectable>(no)};
    top->setActive(false);
    frame();

    nav().move(D::Up);
    EXPECT_EQ(selected(), under->gameObject());
    // Hiding the preferred button before the popup opens forces the fallback to yes. Showing it
    // again later tests that the first choice still applies while the player has not moved.
    no->gameObject()->setActive(false);
    top->setActive(true);
    frame();
    EXPECT_EQ(selected(), yes->gameObject()) << "while in use, a screen that opens gets its first control";
    no->gameObject()->setActive(true);
    frame();
    EXPECT_EQ(selected(), no->gameObject()) << "the screen's first choice, shown late, takes over";
    nav().move(D::Left);
    EXPECT_EQ(selected(), yes->gameObject());
    nav().move(D::Left);
    EXPECT_EQ(selected(), yes->gameObject()) << "the covered screen is out of reach";
    // The preferred button is active during all these frames, so a first choice applied again on
    // any of them would pull the selection back to it.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(selected(), yes->gameObject())
        << "once the player has moved, the first choice takes nothing back";
    top->setActive(false);
    frame();
    EXPECT_EQ(selected(), under->gameObject());
    under->gameObject()->setActive(false);
    frame();
    EXPECT_EQ(selected(), nullptr) << "the selection never rests on a hidden control";
}

TEST_F(NavigationTest, TheSelectedStateShowsWhileInUseAndAPressTakesOver) {
    Button* a = button("a", {-200, 0});
    Button* b = button("b", {200, 0});
    a->colors.selectedColor = Color{1, 0.5f, 0.5f, 1};
    // Without a fade the tint reaches the selected colour at once, which lets the check below
    // compare it exactly.
    a->colors.fadeDuration = 0;
    frame();

    nav().move(D::Left);
    ASSERT_EQ(selected(), a->gameObject());
    EXPECT_EQ(a->currentState(), Selectable::State::Selected);
    // The raw pointer is used again after the selection has moved on, so the frame has to be
    // switched off and not destroyed.
    Graphic* frameGraphic = a->selectionGraphic.get();
    ASSERT_NE(frameGraphic, nullptr) << "a frame is made for the selected control";
    EXPECT_TRUE(frameGraphic->enabled());
    EXPECT_FALSE(frameGraphic->raycastTarget);
    EXPECT_EQ(a->targetGraphic->tint(), a->colors.selectedColor);
    // This frame lets the changes from selecting the control settle before the stamp is taken; the
    // ten frames after it must leave the stamp alone.
    frame();
    const uint64_t stamp = SceneObject::structureStamp();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(SceneObject::structureStamp(), stamp)
        << "a selection that stays changes nothing the layout watches";

    nav().move(D::Right);
    EXPECT_FALSE(frameGraphic->enabled());
    EXPECT_EQ(a->currentState(), Selectable::State::Normal);
    EXPECT_EQ(b->currentState(), Selectable::State::Selected);

    ui().pressAt(centre(a->gameObject()));
    EXPECT_FALSE(nav().inUse());
    EXPECT_EQ(selected(), a->gameObject()) << "the press selects as before";
    EXPECT_NE(a->currentState(), Selectable::State::Selected) << "but shows no frame";
    EXPECT_FALSE(frameGraphic->enabled());
    EXPECT_EQ(b->currentState(), Selectable::State::Normal);
}

// The devices: a fake controller through the input module, and the keyboard.
class NavigationInputTest : public NavigationTest {
  protected:
    // The list is cleared after injection, or the next call would send the same events again. The
    // frame then lets the interface act on them.
    void send() {
        for (const InputEvent& e : events) Input::injectEvent(e);
        events.clear();
        frame();
    }
    void padButton(int index, bool down) {
        pads.button(1, index, down, events);
        send();
    }
    // Press and release go out in separate frames, so the press is seen on its own and the next
    // tap is a new push, not a held button.
    void tap(int index) {
        padButton(index, true);
        padButton(index, false);
    }
    void key(const std::string& name) {
        Input::injectKey(name, true);
        frame();
        Input::injectKey(name, false);
        frame();
    }
    static constexpr int kA = 0, kB = 1, kUp = 11, kDown = 12, kLeft = 13, kRight = 14;
    Gamepads pads;
    std::vector<InputEvent> events;
};

TEST_F(NavigationInputTest, ThePadAndTheKeysMoveSubmitAndCancel) {
    int clicks = 0, backs = 0;
    Button* a = button("a", {-200, 0});
    Button* b = button("b", {0, 0});
    Button* c = button("c", {200, 0});
    a->onClick.addListener([&] { ++clicks; });
    auto* panel = canvas->addComponent<UiPanel>();
    panel->cancelButton = c;
    c->onClick.addListener([&] { ++backs; });
    frame();

    pads.connected(1, events);
    send();
    EXPECT_TRUE(nav().inUse()) << "a controller plugged in";
    EXPECT_EQ(selected(), a->gameObject()) << "its first control";
    tap(kRight);
    EXPECT_EQ(selected(), b->gameObject());
    tap(kLeft);
    tap(kA);
    EXPECT_EQ(clicks, 1);

    // The left stick: a small push is nothing, a held one repeats after the delay.
    pads.axis(1, 0, 0.3f, events);
    send();
    EXPECT_EQ(selected(), a->gameObject());
    pads.axis(1, 0, 1.0f, events);
    send();
    EXPECT_EQ(selected(), b->gameObject());
    // At 60 frames a second, 12 frames are 0.2 s, before the 0.4 s delay. The 18 after them bring
    // the hold to 0.5 s, past the delay but short of a second repeat at 0.52 s, so the selection
    // advances once, from b to c.
    for (int i = 0; i < 12; ++i) frame();  // 0.2 s
    EXPECT_EQ(selected(), b->gameObject());
    for (int i = 0; i < 18; ++i) frame();  // past 0.4 s held
    EXPECT_EQ(selected(), c->gameObject());
    pads.axis(1, 0, 0.0f, events);
    send();
    tap(kB);
    EXPECT_EQ(backs, 1);

    // The point lies near the screen's corner, away from the three buttons, so the press leaves
    // nothing selected. That is why the key below selects a and does not move from c to b.
    ui().pressAt({10, 10});
    EXPECT_FALSE(nav().inUse());
    key("left");
    EXPECT_TRUE(nav().inUse());
    EXPECT_EQ(selected(), a->gameObject()) << "nothing was selected: the first push selects";
    key("return");
    EXPECT_EQ(clicks, 2);
    key("escape");
    EXPECT_EQ(backs, 2);
}

}  // namespace
}  // namespace eng::testing
