// The touch reading: joystick start and tracking, the look swipe, what stops the look.
#include <cmath>

#include "player_fixture.h"
#include "tests/game/fake_climb_rules.h"

namespace player_test {
namespace {

using eng::TouchPhase;

// Feeds finger, key and mouse events to the battle's input object and checks the movement, look
// and fire values it works out from them. The tests drive events with the base fixture's touch,
// hold, release, frames and seconds, then read input, hud and rig. A finger that starts left of
// the middle runs the joystick and one that starts right of it turns the look, so its first
// position settles what it does. That role lasts from Began to Ended or Canceled, so tests that
// loop lift their fingers before the next case.
class TouchInputTest : public PlayerTest {};

TEST_F(TouchInputTest, TouchExactlyAtHalfWidthStartsNeither) {
    struct Case {
        float x;
        int left, right;
    };
    // With the middle at 640, 639 starts the joystick, 641 starts the look and 640 starts neither,
    // so both comparisons have to be strict.
    for (Case c : {Case{640, 0, 0}, Case{639, 1, 0}, Case{641, 0, 1}}) {
        touch(0, TouchPhase::Began, c.x, 300);
        EXPECT_EQ(input->leftState, c.left) << "x = " << c.x;
        EXPECT_EQ(input->rightState, c.right) << "x = " << c.x;
        // Lifting the finger and running a frame brings both states back to 0, so the next case
        // starts afresh.
        touch(0, TouchPhase::Ended, c.x, 300);
        frames(1);
        EXPECT_EQ(input->leftState, 0);
        EXPECT_EQ(input->rightState, 0);
    }
}

TEST_F(TouchInputTest, TinyJoystickMoveIsFullRateAndDrawsTheKnob) {
    auto* frame = hud->leftControlFrame.get();
    touch(0, TouchPhase::Began, 200, 200);
    EXPECT_EQ(input->leftState, 1);
    EXPECT_TRUE(frame->activeSelf());
    // The finger has not moved yet: no movement, and no NaN.
    EXPECT_EQ(input->moveX, 0.0f);
    EXPECT_EQ(input->moveY, 0.0f);
    // One pixel of travel already gives length 1: only the direction counts for movement, and
    // distance matters only for the walk speed.
    touch(0, TouchPhase::Moved, 201, 200);
    EXPECT_FLOAT_EQ(input->moveX, 1.0f);
    EXPECT_FLOAT_EQ(input->moveY, 0.0f);
    EXPECT_FLOAT_EQ(rig.walker->walkSpeed, 5.0f);
    // The direction is taken from the start (200, 200), giving (0, -1). Measured from the last
    // position (201, 200) it would be diagonal.
    touch(0, TouchPhase::Moved, 200, 199);
    EXPECT_FLOAT_EQ(input->moveX, 0.0f);
    EXPECT_FLOAT_EQ(input->moveY, -1.0f);
    touch(0, TouchPhase::Ended, 200, 199);
    EXPECT_EQ(input->leftState, 0);
    EXPECT_FALSE(frame->activeSelf());
    EXPECT_EQ(input->moveX, 0.0f);
    // Back at the rest place.
    auto* base = eng::RectTransform::of(hud->rockerBar->gameObject());
    EXPECT_FLOAT_EQ(base->anchoredPosition().x, hud->rockerBar_orgP_x);
}

// Past 68 canvas units the walk speed is 7: 68 pixels at 720 high, 102 pixels at 1080 high.
struct KnobCase {
    int w, h;
    float pixels;
    bool beyond;
};

class JoystickScaleTest : public PlayerTest, public ::testing::WithParamInterface<KnobCase> {
  protected:
    // Does not call the base SetUp; the battle is built here at the screen size of the case.
    void SetUp() override { setUpBattle(GetParam().w, GetParam().h); }
};

TEST_P(JoystickScaleTest, KnobTravelIsInCanvasUnits) {
    const KnobCase c = GetParam();
    touch(0, TouchPhase::Began, 300, 300);
    touch(0, TouchPhase::Moved, 300 + c.pixels, 300);
    EXPECT_EQ(hud->isBeyond, c.beyond);
    EXPECT_FLOAT_EQ(rig.walker->walkSpeed, c.beyond ? 7.0f : 5.0f);
    // The base sits under the finger's start; the knob stays within its travel of it.
    auto* base = eng::RectTransform::of(hud->rockerBar->gameObject());
    auto* knob = eng::RectTransform::of(hud->movePoint->gameObject());
    // Canvas units are pixels divided by height / 720, so s is 1 at 720 high and 1.5 at 1080 high.
    const float s = static_cast<float>(c.h) / 720.0f;
    // Anchored positions count from the screen centre. At 2400 x 1080 the start (300, 300) becomes
    // (300 - 1200) / 1.5 = -600 and (300 - 540) / 1.5 = -160.
    EXPECT_NEAR(base->anchoredPosition().x, (300.0f - static_cast<float>(c.w / 2)) / s, 1e-3f);
    EXPECT_NEAR(base->anchoredPosition().y, (300.0f - static_cast<float>(c.h / 2)) / s, 1e-3f);
    const float travel = (knob->anchoredPosition() - base->anchoredPosition()).magnitude();
    // Inside the limit the knob follows the finger, 100 / 1.5 = 66.7 units; past it the knob stops
    // at 68 although the finger is 104 / 1.5 = 69.3 away.
    EXPECT_NEAR(travel, c.beyond ? 68.0f : c.pixels / s, 1e-3f);
}

// Each screen gets one case just under 68 units and one just over: 66 and 70 at 720 high, 66.7 and
// 69.3 at 1080 high.
INSTANTIATE_TEST_SUITE_P(Screens, JoystickScaleTest,
                         ::testing::Values(KnobCase{1280, 720, 66, false}, KnobCase{1280, 720, 70, true},
                                           KnobCase{2400, 1080, 100, false},
                                           KnobCase{2400, 1080, 104, true}));

TEST_F(TouchInputTest, SecondFingerNearerTheStartTakesOverTheJoystick) {
    touch(0, TouchPhase::Began, 300, 300);
    touch(0, TouchPhase::Moved, 500, 300);
    EXPECT_FLOAT_EQ(input->moveX, 1.0f);
    // Finger 0 is 200 pixels from the joystick's start and this one only about 22, so the joystick
    // passes to finger 1.
    touch(1, TouchPhase::Began, 310, 320);
    EXPECT_EQ(input->leftIndex, 1);
    // The start stays at (300, 300) when the finger changes, so the offset is (10, 20), divided by
    // its length, the root of 500.
    EXPECT_NEAR(input->moveX, 10.0f / std::sqrt(500.0f), 1e-5f);
    EXPECT_NEAR(input->moveY, 20.0f / std::sqrt(500.0f), 1e-5f);
}

TEST_F(TouchInputTest, SwipeOf36PixelsGivesLookOfLengthTwoBentTowardHorizontal) {
    game::LastDataManager::sensitivity = 1.5f;
    struct Case {
        float dx, dy, lookX, lookY;
    };
    // 36 pixels give a look of 2, so the 36 by 36 swipe keeps length 2 * sqrt(2). Its vertical
    // part is halved for the direction only, which gives about (2.53, 1.26).
    const float diag = 2.0f * std::sqrt(2.0f);  // finger speed kept, direction of (1, 0.5)
    for (Case c : {Case{0, 36, 0, 2}, Case{36, 0, 2, 0}, Case{-36, 0, -2, 0},
                   Case{36, 36, diag * 2 / std::sqrt(5.0f), diag / std::sqrt(5.0f)}}) {
        touch(0, TouchPhase::Began, 800, 500);
        EXPECT_EQ(input->rightState, 1);
        touch(0, TouchPhase::Moved, 800 + c.dx, 500 + c.dy);
        EXPECT_NEAR(input->lookInput.x, c.lookX, 1e-4f) << c.dx << "," << c.dy;
        EXPECT_NEAR(input->lookInput.y, c.lookY, 1e-4f) << c.dx << "," << c.dy;
        // Sensitivity is applied to lookX and lookY only; lookInput stays free of it.
        EXPECT_NEAR(input->lookX, c.lookX * 1.5f, 1e-4f);
        EXPECT_NEAR(input->lookY, c.lookY * 1.5f, 1e-4f);
        // A finger that rests gives zero, never NaN.
        touch(0, TouchPhase::Stationary, 800 + c.dx, 500 + c.dy);
        EXPECT_EQ(input->lookX, 0.0f);
        EXPECT_EQ(input->lookY, 0.0f);
        touch(0, TouchPhase::Ended, 800 + c.dx, 500 + c.dy);
        frames(1);
    }
    // The diagonal turned more sideways than the finger moved.
    EXPECT_GT(diag * 2 / std::sqrt(5.0f), diag / std::sqrt(5.0f) * 1.5f);
}

TEST_F(TouchInputTest, AdditionChoiceFreezesMovementAndLook) {
    touch(0, TouchPhase::Began, 800, 500);
    touch(0, TouchPhase::Moved, 836, 500);
    const float lookBefore = input->lookX;
    ASSERT_GT(lookBefore, 0.0f);
    auto* climb = game::test::FakeClimbRules::install();
    climb->choiceOpen = true;
    // This finger goes down while the choice is open, yet it must still be known as the joystick's
    // finger once the choice closes.
    touch(1, TouchPhase::Began, 200, 200);
    touch(1, TouchPhase::Moved, 260, 200);
    EXPECT_EQ(input->moveX, 0.0f);
    EXPECT_EQ(input->moveY, 0.0f);
    // This longer swipe would change lookX if it were read; the old value has to stay.
    touch(0, TouchPhase::Moved, 890, 520);
    EXPECT_EQ(input->lookX, lookBefore) << "look values are not updated while the choice is open";
    climb->choiceOpen = false;
    // Movement comes back with the next move of the same finger, without a new Began.
    touch(1, TouchPhase::Moved, 270, 200);
    EXPECT_FLOAT_EQ(input->moveX, 1.0f);
}

TEST_F(TouchInputTest, NoLookButtonsDropTheLookTouchFireDoesNot) {
    for (const char* button : {"right/2", "right/3", "right/4", "right/5", "right/attack"}) {
        const bool fire = std::string(button) == "right/attack";
        touch(0, TouchPhase::Began, 760, 400);
        touch(0, TouchPhase::Moved, 790, 400);
        // The look must be running before the button goes down, or the check after it would prove
        // nothing.
        ASSERT_EQ(input->rightState, 1);
        hold(1, button);
        // The look finger keeps moving while the button is held, so a look that was not dropped
        // would show up as a turn.
        touch(0, TouchPhase::Moved, 830, 410);
        EXPECT_EQ(input->rightState, fire ? 1 : 0) << button;
        if (fire) {
            EXPECT_GT(input->lookX, 0.0f) << "fire and turn with two fingers";
        } else {
            EXPECT_EQ(input->lookX, 0.0f) << button << ": the camera must not keep turning";
            EXPECT_EQ(input->lookInput.x, 0.0f);
        }
        release(1, button);
        touch(0, TouchPhase::Ended, 830, 410);
        seconds(4);  // past the grenade cool-down
    }
}

TEST_F(TouchInputTest, CanceledJoystickTouchEndsTheJoystick) {
    touch(0, TouchPhase::Began, 300, 300);
    touch(1, TouchPhase::Began, 800, 500);  // a look finger
    touch(2, TouchPhase::Began, 1200, 80);  // and one resting nearer the left
    // Two other fingers are still down, so a joystick that merely looked for the nearest touch
    // would jump to one of them.
    touch(0, TouchPhase::Canceled, 300, 300);
    EXPECT_EQ(input->leftState, 0);
    EXPECT_EQ(input->moveX, 0.0f);
    EXPECT_FALSE(hud->leftControlFrame->activeSelf());
    frames(3);
    EXPECT_EQ(input->leftState, 0) << "the joystick must not latch onto another finger";
    EXPECT_EQ(input->moveX, 0.0f);
    // The same for the look.
    touch(1, TouchPhase::Canceled, 800, 500);
    EXPECT_EQ(input->rightState, 0);
    // Finger 2 is still down in the right half, and the look must not pass to it without a new
    // Began.
    frames(2);
    EXPECT_EQ(input->rightState, 0);
}

TEST_F(TouchInputTest, NearestTouchKeepsTheLowerIndexOnTies) {
    // With no touches there is no index to give, so the answer is -1.
    EXPECT_EQ(game::InputControl::getNearIndex(0, 0), -1);
    eng::Input::injectTouch(0, TouchPhase::Began, 100, 100);
    eng::Input::injectTouch(1, TouchPhase::Began, 300, 100);
    frames(1);
    // Both fingers are 100 pixels away, and only a strictly nearer one replaces the first found.
    // One pixel to the right the distances are 101 and 99, so finger 1 wins.
    EXPECT_EQ(game::InputControl::getNearIndex(200, 100), 0);
    EXPECT_EQ(game::InputControl::getNearIndex(201, 100), 1);
}

TEST_F(TouchInputTest, DesktopSchemeReadsKeysAndMouseInsteadOfTouches) {
    game::setControlScheme(game::ControlScheme::Desktop);
    game::LastDataManager::sensitivity = 2.0f;
    eng::Input::injectKey("w", true);
    eng::Input::injectKey("d", true);
    touch(0, TouchPhase::Began, 200, 200);
    EXPECT_EQ(input->leftState, 0) << "touches are not read in the desktop scheme";
    // Two keys give 1 on both axes; unlike the joystick's direction, the pair is not brought to
    // length 1.
    EXPECT_FLOAT_EQ(input->moveX, 1.0f);
    EXPECT_FLOAT_EQ(input->moveY, 1.0f);
    eng::Input::injectKey("a", true);  // opposite keys cancel
    frames(1);
    EXPECT_FLOAT_EQ(input->moveX, 0.0f);
    eng::Input::injectKey("a", false);
    eng::Input::injectKey("d", false);
    eng::Input::injectKey("w", false);

    // Fire belongs to auto fire while it is on.
    game::LastDataManager::isAutoMaticFire = true;
    eng::Input::injectMouseButton(0, true);
    frames(1);
    EXPECT_FALSE(input->fireHold);
    game::LastDataManager::isAutoMaticFire = false;
    // The mouse button has been down all along, so fire starts as soon as auto fire is off,
    // without a new press.
    frames(1);
    EXPECT_TRUE(input->fireHold);
    // The addition choice clears movement keys, fire and aim.
    auto* climb = game::test::FakeClimbRules::install();
    climb->choiceOpen = true;
    // The key and both mouse buttons stay down until after the choice closes, so the zeros come
    // from the choice and the values return a frame later.
    eng::Input::injectKey("w", true);
    eng::Input::injectMouseButton(1, true);
    frames(1);
    EXPECT_FALSE(input->fireHold);
    EXPECT_FALSE(input->zoomHold);
    EXPECT_EQ(input->moveY, 0.0f);
    climb->choiceOpen = false;
    frames(1);
    EXPECT_TRUE(input->zoomHold);
    EXPECT_FLOAT_EQ(input->moveY, 1.0f);
    eng::Input::injectKey("r", true);
    frames(1);
    EXPECT_TRUE(input->reloadPress);
}

}  // namespace
}  // namespace player_test
