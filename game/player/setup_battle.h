#pragma once
// The in-battle settings panel, opened by the HUD's pause button in either
// mode (the game is paused and the battle's "UI Canvas" hidden while it is
// open): the look sensitivity slider, the left fire button, music,
// vibration and aim-assist switches, and the way back to the home screen.
//
// It lives on the persistent interface root and is made active, so that its
// creation sets the look sensitivity (1.2) before any battle; it then hides.
//
// Children, by name: "Toggle" (music), "Toggle1" (vibration),
// "ToggleShootLeft" (left fire button), "ToggleAssist" (aim assist),
// "Sensitivity" (the slider) with its number "Sensitivity/Text", "back",
// "close", and "bg" (the full-screen backdrop; a tap on it closes).
//
// Music, vibration and the assist are stored in the profile; the slider
// starts again at 20 (sensitivity 1.2) and the left fire button keeps the
// state the panel was built with, for the run of the application.
//
// Opening and closing, for whoever pauses the battle:
//   battleUI::setBtClick()  pauses and opens (the pause button, Esc/P)
//   setupBattle::close()    resumes and closes (the "close" button, the backdrop)
//   setupBattle::isOpen()
// In the desktop scheme Esc or P closes it again.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class Button;
class SceneObject;
class Slider;
class Text;
class Toggle;
}  // namespace eng

namespace game {

class setupBattle : public eng::Component {
    VS_COMPONENT(setupBattle)
  public:
    static inline eng::Ref<setupBattle> m_this;

    static constexpr float kStartSlider = 0.2f;
    // Sensitivity = N * kStep + kBase for slider notch N (0 ... 100).
    static constexpr float kSensitivityStep = 0.05f;
    static constexpr float kSensitivityBase = 0.2f;

    // The slider's notch for a value in [0, 1] (a float's 0.29 is notch 29, not 28).
    static int notchOf(float value);
    static float sensitivityOf(int notch) { return static_cast<float>(notch) * kSensitivityStep + kSensitivityBase; }

    eng::Ref<eng::Button> backBt, closeBt;
    eng::Ref<eng::Slider> sliderSensitivity;
    eng::Ref<eng::Text> sliderNumText;
    eng::Ref<eng::Toggle> toggleMusic, toggleVibrate, toggleShootLeft, toggleAssist;
    eng::Ref<eng::SceneObject> bg;
    eng::Ref<eng::SceneObject> uiCanvas;  // the battle's "UI Canvas", found when opening

    // Shows the panel (over a paused battle) and hides "UI Canvas".
    void enter();
    // Closes the weapon switch panel (time scale 1), hides the panel, shows "UI Canvas".
    void leave();
    // "close" and the backdrop: resume the HUD's pause, then leave.
    void close();
    void clickBg() { close(); }
    bool isOpen() const;
    // Closed by a key this frame: the HUD, active again, must not take that key as "pause".
    bool closedThisFrame() const;

    void SetSensitivityFloat(float v);
    void ShowLeftShoot(bool show);
    void toggleLeft(bool on);    // music
    void toggleRight(bool on);   // vibration
    void toggleAssistOn(bool on);
    // Leaves the battle for the home screen.
    void back();

    // The notch the slider shows now.
    int notch() const { return notch_; }

    void onCreate() override;
    // Desktop scheme: Esc or P closes it (the HUD and its keys are hidden meanwhile).
    void onFrame() override;
    void onDestroy() override;
    void inspect(eng::Inspector& in) override;

  private:
    // The switches show what the profile holds (without acting on it).
    void showStored();
    int notch_ = 0;
    std::int64_t openedFrame_ = -1;  // the key that opened it is not the key that closes it
    std::int64_t closedFrame_ = -1;
};

}  // namespace game
