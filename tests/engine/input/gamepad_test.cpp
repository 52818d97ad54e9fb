// Game controllers through a fake device: the events eng::Gamepads makes of a
// controller's buttons and axes, fed to the input system as a device source would.
#include "engine/input/gamepad.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/engine.h"
#include "engine/input/input.h"

using namespace eng;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kA = 0, kStart = 6, kDpadUp = 11, kDpadLeft = 13;
constexpr int kLeftY = 1, kRightX = 2, kRightTrigger = 5;

class GamepadTest : public ::testing::Test {
  protected:
    // What the pads made since the last frame reaches the input system, then a frame runs.
    void frame() {
        for (const InputEvent& e : events) Input::injectEvent(e);
        events.clear();
        engine.step(kDt);
    }
    Engine engine;
    Gamepads pads;
    std::vector<InputEvent> events;
};

TEST_F(GamepadTest, ButtonsAreKeysAndNamedButtonsSticksAndTriggersAreAxes) {
    pads.connected(7, events);
    frame();
    EXPECT_EQ(Input::gamepadCount(), 1);

    pads.button(7, kA, true, events);
    pads.axis(7, kLeftY, -1.0f, events);  // pushed forward: the device's y grows downwards
    pads.axis(7, kRightX, 0.5f, events);
    pads.axis(7, kRightTrigger, 0.8f, events);
    frame();
    EXPECT_TRUE(Input::getKeyDown("pad a"));
    EXPECT_TRUE(Input::getButton("Jump"));
    EXPECT_TRUE(Input::getButton("Submit"));
    EXPECT_NEAR(Input::getAxisRaw("Joystick Move Y"), 1.0f, 1e-6f) << "forward is up";
    EXPECT_NEAR(Input::getAxisRaw("Joystick Look X"), 0.5f, 1e-6f);
    EXPECT_NEAR(Input::getAxisRaw("Xbox R Trigger"), 0.8f, 1e-6f);
    pads.axis(7, kLeftY, 0.1f, events);  // inside the dead zone
    frame();
    EXPECT_EQ(Input::getAxisRaw("Joystick Move Y"), 0.0f);

    // The direction pad is buttons and an axis.
    pads.button(7, kDpadUp, true, events);
    pads.button(7, kDpadLeft, true, events);
    frame();
    EXPECT_TRUE(Input::getKey("pad dpup"));
    EXPECT_EQ(Input::getAxisRaw("Xbox Dpad Y"), 1.0f);
    EXPECT_EQ(Input::getAxisRaw("Xbox Dpad X"), -1.0f);

    // Bad input from a device changes nothing.
    pads.button(7, 99, true, events);
    pads.axis(7, 42, 1.0f, events);
    pads.axis(7, kRightX, std::numeric_limits<float>::quiet_NaN(), events);
    frame();
    EXPECT_EQ(Input::getAxisRaw("Joystick Look X"), 0.0f) << "not a number reads as centred";
}

TEST_F(GamepadTest, UnpluggingLetsGoOfEverythingAndTwoPadsShareTheAxes) {
    pads.button(1, kStart, true, events);  // a pad first seen by its button counts as connected
    pads.axis(1, kRightTrigger, 1.0f, events);
    pads.button(2, kStart, true, events);
    pads.axis(2, kLeftY, -0.6f, events);
    frame();
    EXPECT_EQ(Input::gamepadCount(), 2);
    EXPECT_TRUE(Input::getButton("Pause"));
    EXPECT_NEAR(Input::getAxisRaw("Joystick Move Y"), 0.6f, 1e-5f);

    pads.disconnected(1, events);
    frame();
    EXPECT_EQ(Input::gamepadCount(), 1);
    EXPECT_TRUE(Input::getKey("pad start")) << "the other pad still holds it";
    EXPECT_EQ(Input::getAxisRaw("Xbox R Trigger"), 0.0f) << "the unplugged pad's trigger is let go";
    EXPECT_NEAR(Input::getAxisRaw("Joystick Move Y"), 0.6f, 1e-5f);

    pads.disconnected(2, events);
    pads.disconnected(2, events);  // told twice
    frame();
    EXPECT_EQ(Input::gamepadCount(), 0);
    EXPECT_TRUE(Input::getKeyUp("pad start"));
    EXPECT_EQ(Input::getAxisRaw("Joystick Move Y"), 0.0f);
}

}  // namespace
