#include "engine/input/input.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input_map.h"
#include "engine/input/input_system.h"

using namespace eng;

namespace {
constexpr float kDt = 1.0f / 60.0f;

class InputTest : public ::testing::Test {
  protected:
    void frame() { engine.step(kDt); }
    Touch only() {
        EXPECT_EQ(Input::touchCount(), 1);
        return Input::getTouch(0);
    }
    Engine engine;
};

TEST_F(InputTest, FingerPhasesOverFrames) {
    Input::injectTouch(3, TouchPhase::Began, 100, 200);
    EXPECT_EQ(Input::touchCount(), 0);  // applied at the next frame
    frame();
    Touch t = only();
    EXPECT_EQ(t.fingerId, 3);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, (Vector2{100, 200}));
    EXPECT_EQ(t.deltaPosition, Vector2{});
    EXPECT_EQ(t.tapCount, 1);

    // Nothing more from the finger: it stays, Stationary.
    frame();
    frame();
    EXPECT_EQ(only().phase, TouchPhase::Stationary);

    // Two moves within a frame add up to one delta.
    Input::injectTouch(3, TouchPhase::Moved, 110, 205);
    Input::injectTouch(3, TouchPhase::Moved, 130, 190);
    frame();
    t = only();
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.deltaPosition, (Vector2{30, -10}));
    EXPECT_NEAR(t.deltaTime, 3 * kDt, 1e-5);  // since the touch last changed
    EXPECT_EQ(t.rawPosition, (Vector2{100, 200}));

    // A move to where it already is does not count as moving.
    Input::injectTouch(3, TouchPhase::Moved, 130, 190);
    frame();
    EXPECT_EQ(only().phase, TouchPhase::Stationary);
    EXPECT_EQ(only().deltaPosition, Vector2{});

    Input::injectTouch(3, TouchPhase::Ended, 135, 190);
    frame();
    t = only();
    EXPECT_EQ(t.phase, TouchPhase::Ended);
    EXPECT_EQ(t.deltaPosition, (Vector2{5, 0}));
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TwoFingersKeepTheirOwnRecordsAndACanceledOneLeaves) {
    Input::injectTouch(0, TouchPhase::Began, 10, 10);
    frame();
    Input::injectTouch(1, TouchPhase::Began, 900, 300);
    Input::injectTouch(0, TouchPhase::Moved, 20, 10);
    frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(0).fingerId, 0);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(1).fingerId, 1);
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Began);

    Input::injectTouch(0, TouchPhase::Canceled, 20, 10);
    Input::injectTouch(1, TouchPhase::Moved, 880, 320);
    frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::getTouch(1).deltaPosition, (Vector2{-20, 20}));
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);

    // Reading past the list is an error with a safe answer.
    Touch none = Input::getTouch(5);
    EXPECT_EQ(none.fingerId, -1);
    EXPECT_EQ(none.phase, TouchPhase::Canceled);
}

TEST_F(InputTest, ATapBetweenFramesIsSeenBeginningAndEnding) {
    Input::injectTouch(0, TouchPhase::Began, 50, 50);
    Input::injectTouch(0, TouchPhase::Ended, 52, 50);
    frame();
    EXPECT_EQ(only().phase, TouchPhase::Began);
    frame();
    EXPECT_EQ(only().phase, TouchPhase::Ended);
    EXPECT_EQ(only().position, (Vector2{52, 50}));
    // A second tap right after counts up, even though the first is still being reported.
    Input::injectTouch(0, TouchPhase::Began, 53, 51);
    frame();  // the old touch leaves, the new one waited for this frame
    Touch t = only();
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.tapCount, 2);
    // Events for fingers that are not down are ignored; a move without a down starts one.
    Input::injectTouch(7, TouchPhase::Ended, 0, 0);
    Input::injectTouch(8, TouchPhase::Moved, 400, 400);
    frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(1).fingerId, 8);
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Began);
}

TEST_F(InputTest, KeyEdgesLastOneFrame) {
    Input::injectKey("Escape", true);
    frame();
    EXPECT_TRUE(Input::getKeyDown("escape"));
    EXPECT_TRUE(Input::backPressed());
    EXPECT_TRUE(Input::getKey("ESCAPE"));
    EXPECT_FALSE(Input::getKeyUp("escape"));
    frame();
    EXPECT_FALSE(Input::getKeyDown("escape"));
    EXPECT_TRUE(Input::getKey("escape"));
    // Repeated downs while held are not new presses.
    Input::injectKey("escape", true);
    frame();
    EXPECT_FALSE(Input::getKeyDown("escape"));
    Input::injectKey("escape", false);
    frame();
    EXPECT_TRUE(Input::getKeyUp("escape"));
    EXPECT_FALSE(Input::getKey("escape"));
    frame();
    EXPECT_FALSE(Input::getKeyUp("escape"));
    // Down and up between two frames: both edges show in the same frame.
    Input::injectKey("w", true);
    Input::injectKey("w", false);
    frame();
    EXPECT_TRUE(Input::getKeyDown("w"));
    EXPECT_TRUE(Input::getKeyUp("w"));
    EXPECT_FALSE(Input::getKey("w"));
}

TEST_F(InputTest, MouseIsAFingerAndFeedsTheMouseAxes) {
    Input::injectMouseMove(300, 200);
    frame();
    EXPECT_TRUE(Input::mousePresent());
    Input::injectMouseButton(0, true);
    Input::injectMouseMove(310, 195);
    frame();
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_TRUE(Input::getButton("Fire"));
    EXPECT_TRUE(Input::getButtonDown("Fire1"));
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 1.0f);  // 10 px x 0.1
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Mouse Y"), -0.5f);
    Touch t = only();
    EXPECT_EQ(t.type, TouchType::Mouse);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, (Vector2{310, 195}));
    Input::injectMouseMove(330, 195);
    frame();
    EXPECT_EQ(only().phase, TouchPhase::Moved);
    EXPECT_EQ(only().deltaPosition, (Vector2{20, 0}));
    EXPECT_FALSE(Input::getMouseButtonDown(0));
    Input::injectMouseButton(0, false);
    frame();
    EXPECT_EQ(only().phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    Input::injectMouseWheel(0, 2);
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse ScrollWheel"), 0.2f);
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 0.0f);

    engine.system<InputSystem>().mouseAsFinger = false;
    Input::injectMouseButton(0, true);
    frame();
    EXPECT_TRUE(Input::getMouseButton(0));
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, KeyAxesRampAndSnapThroughTheTable) {
    Input::injectKey("d", true);
    frame();
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), 1.0f);
    EXPECT_NEAR(Input::getAxis("Horizontal"), 3 * kDt, 1e-5);  // sensitivity 3 per second
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 1.0f);
    // The opposite key snaps through 0.
    Input::injectKey("d", false);
    Input::injectKey("left", true);
    frame();
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), -1.0f);
    EXPECT_NEAR(Input::getAxis("Horizontal"), -3 * kDt, 1e-5);
    Input::injectKey("a", true);  // both negative keys: still -1
    frame();
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), -1.0f);
    Input::injectKey("d", true);  // opposite keys cancel
    frame();
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), 0.0f);

    Input::injectKey("3", true);
    frame();
    EXPECT_TRUE(Input::getButtonDown("Select Weapon 3"));
    EXPECT_TRUE(Input::getButton("Select Weapon 3"));
    EXPECT_FALSE(Input::getButton("Select Weapon 0"));
    // Unknown names read as nothing.
    EXPECT_FALSE(Input::getButton("No Such Button"));
    EXPECT_EQ(Input::getAxis("No Such Axis"), 0.0f);
    EXPECT_EQ(Input::getAxis("Joystick Move X"), 0.0f);
}

TEST_F(InputTest, KeyAxesAtRestAnswerKeysAndNewBindingsAgain) {
    // Released, the axis falls back to 0 and stays through idle frames.
    Input::injectKey("d", true);
    frame();
    Input::injectKey("d", false);
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(Input::getAxis("Horizontal"), 0.0f);
    // A key after the idle frames still ramps the axis.
    Input::injectKey("a", true);
    frame();
    EXPECT_NEAR(Input::getAxis("Horizontal"), -3 * kDt, 1e-5);
    Input::injectKey("a", false);
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(Input::getAxis("Horizontal"), 0.0f);

    // A table whose released axis drifts (negative gravity) is followed at once.
    AxisBinding drift;
    drift.name = "Drift";
    drift.positive = "p";
    drift.gravity = -1.0f;
    drift.dead = 0;
    InputMap::setBindings({drift});
    engine.step(0);  // no time: it stays at 0 for now
    EXPECT_EQ(Input::getAxis("Drift"), 0.0f);
    frame();
    EXPECT_NEAR(Input::getAxis("Drift"), kDt, 1e-6);
    frame();
    EXPECT_NEAR(Input::getAxis("Drift"), 2 * kDt, 1e-6);
    InputMap::restoreDefaults();
}

TEST_F(InputTest, LosingFocusCancelsTouchesAndReleasesKeys) {
    int calls = 0;
    bool lastState = true;
    engine.system<InputSystem>().addFocusListener([&](bool f) {
        ++calls;
        lastState = f;
    });
    Input::injectTouch(0, TouchPhase::Began, 10, 10);
    Input::injectKey("w", true);
    frame();
    frame();
    Input::injectFocus(false);
    frame();
    EXPECT_TRUE(Input::focusLost());
    EXPECT_FALSE(Input::hasFocus());
    EXPECT_EQ(only().phase, TouchPhase::Canceled);
    EXPECT_TRUE(Input::getKeyUp("w"));
    EXPECT_FALSE(Input::getKey("w"));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(lastState);
    frame();
    EXPECT_FALSE(Input::focusLost());
    EXPECT_EQ(Input::touchCount(), 0);
    Input::injectFocus(true);
    Input::injectFocus(true);
    frame();
    EXPECT_TRUE(Input::focusGained());
    EXPECT_EQ(calls, 2);
}

}  // namespace
