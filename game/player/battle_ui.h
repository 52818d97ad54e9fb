#pragma once
// The battle HUD: the floating joystick's drawing, the fire buttons, the five
// action buttons ("1" weapon switch, "2" reload, "3" grenade, "4" jump, "5"
// aim), sprint and crouch, the pause button, the grenade count, the head-shot
// banner, the first-battle hint, the boss tip and the grenade offer. Every
// button writes the flags of the input record; the HUD never moves or fires
// anything itself.
//
// The scoped weapons in slots 19 and 29 aim on press and fire on release
// (press-to-aim): the press doubles the look (a factor on the player's
// sensitivity, which itself is never changed) and zooms in, a release once
// zoomed fires one shot, then the next aim waits just over 1 s.
//
// Whenever the HUD hides, and when a battle starts, every input it holds is
// let go and the look is back to single.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng {
class Button;
class Canvas;
class Image;
class SceneObject;
class Text;
}  // namespace eng

namespace kit {
class InputControl;
}

namespace game {

class battleUI : public eng::Component {
    VS_COMPONENT(battleUI)
  public:
    static inline eng::Ref<battleUI> instance;

    static constexpr float kGrenadeCoolDown = 3.5f;
    static constexpr float kReArmTime = 1.0f;
    static constexpr float kAimLookFactor = 2.0f;  // the look while a press-to-aim weapon is aimed
    static constexpr float kZoomTolerance =
        2.5f;  // degrees of field of view left when the zoom counts as done
    static bool isPressToAimSlot(int slot) { return slot == 19 || slot == 29; }

    // Found under the HUD root on the first frame.
    eng::Ref<eng::Canvas> canvas;
    eng::Ref<eng::Image> rockerBar, movePoint;  // "left"/"rockerBar", "left"/"movePoint"
    eng::Ref<eng::Image> attackImg;             // "right"/"attack"
    eng::Ref<eng::Image> attackImgBg;           // editor
    eng::Ref<eng::Image> attackLeft;            // "right"/"attackLeft"
    eng::Ref<eng::SceneObject> skill1, skill2, skill3, skill4, skill5;  // "right"/"1" ... "right"/"5"
    eng::Ref<eng::Text> grenadeNumber;                                  // "Text" under "3"
    float rockerBar_orgP_x = 0, rockerBar_orgP_y = 0;
    float movePoint_orgP_x = 0, movePoint_orgP_y = 0;
    // Editor references.
    eng::Ref<eng::Image> m_headShoot;
    bool bLeftAttackPointDonw = false;
    bool bShowSetup = false;
    bool bPause = false;
    float normalTime = 1.0f;
    eng::Ref<eng::SceneObject> coverUI;  // children: the first-battle hint; has a CanvasGroup
    eng::Ref<eng::SceneObject> tipUI;    // the boss tip; has a CanvasGroup
    eng::Ref<eng::SceneObject> leftControlFrame;
    eng::Ref<eng::SceneObject> imageSprint, imageCrouch;
    eng::Ref<eng::SceneObject> addRoot;  // the grenade offer
    eng::Ref<eng::Button> btnGrenade, btnCancel;
    eng::Ref<eng::SceneObject> hpPool;
    eng::Ref<eng::SceneObject> pauseButton;  // "topRight"/"Button"
    float time_ = 2.0f;
    std::int32_t rightState = 0;  // non-zero while a button that must not turn the camera is held
    float waitTime = 0;
    bool bReady = true;
    bool bFire = false;
    bool bThrow = true;
    float maxDis = 68.0f;
    bool isBeyond = false;

    // Battle start of both modes.
    void enterGame();
    // The end of a Normal battle: fire let go, head-shot banner hidden.
    void seccess();
    void HeadShoot();
    // Joystick drawing (screen pixels).
    void setPose(float x, float y);
    void setPoseMove(float x, float y);
    void setEnd();
    void ResetSetupState(int state) { bShowSetup = state != 0; }
    void ResumeTime();
    void SetAttackLeftState(bool show);
    void SetAttackButtonState(bool state);
    void ResetShootState();
    // The pause button.
    void setBtClick();
    // The grenade offer's video button.
    void GainGrenade();
    void setGrenadeNum(int n);

    // Button handlers (also used by the desktop keys).
    void attackTouchStart();
    void attackTouchEnd();
    void attackTouchStartLeft();
    void attackTouchEndLeft();
    void grenadeTouchStart();
    void grenadeTouchEnd();
    void reloadTouch(bool down);
    void jumpTouch(bool down);
    void aimTouch(bool down);
    void sprintTouch(bool down);
    void crouchTouch(bool down);
    void openWeaponSwitch();
    void cancelGrenadeOffer();

    // Lets go of every input the HUD holds.
    void releaseInputs();
    // A press-to-aim aim is under way; the look turns lookFactor() times the sensitivity.
    bool aiming() const { return aiming_; }
    float lookFactor() const { return aiming_ ? kAimLookFactor : 1.0f; }
    bool grenadeOfferShown() const;

    void onCreate() override;
    void onStart() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    // The window losing the focus (the app going to the background on a
    // phone) pauses a battle being played and opens the pause panel.
    void onFrame() override;
    void inspect(eng::Inspector& in) override;

  private:
    void setUp();
    void coverUIMask();
    void ShowTip();
    void beginAim();
    void endAim();
    void stopAimRoutines();
    eng::Routine ZoomWatch();
    eng::Routine ReArm();
    eng::Routine GrenadeCoolDown(float seconds);
    kit::InputControl* input() const;
    // Hands the HUD's wish to the input record (merged when the record next runs its frame).
    template <class Fill>
    void want(Fill fill);

    bool setUpDone_ = false;
    bool entered_ = false;
    bool aiming_ = false;
    float grenadeReadyTime_ = 0;
    eng::RoutineHandle zoomWatch_, reArm_, grenadeCoolDown_;
};

}  // namespace game
