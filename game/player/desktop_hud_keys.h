#pragma once
// Keys for the HUD's own actions in the desktop control scheme (the desktop
// reading covers moving, looking, firing, aiming, reloading, jumping,
// crouching, sprinting and the weapon number keys):
//   G        throw a grenade (held: the pin is pulled; released: thrown)
//   Tab      open or close the weapon switch panel
//   Esc, P   pause (open the settings); Esc also closes an open panel or offer
// and a game controller's: left shoulder the grenade, Y (or Back) the weapon
// switch panel, Start the pause. A controller plugged in while the touch
// scheme is on switches to the desktop scheme, which reads it; unplugged,
// the touch scheme comes back.
// The cursor is locked for mouse look while the battle runs and freed while
// the game is paused or a panel is open. In the touch scheme it only keeps
// the cursor free (the mouse stands in for a finger).
#include "engine/core/component.h"

namespace game {

class DesktopHudKeys : public eng::Component {
    VS_COMPONENT(DesktopHudKeys)
  public:
    void onFrame() override;
    void onDisable() override;

  private:
    bool grenadeHeld_ = false;
    bool schemeByPad_ = false;  // the desktop scheme was switched on by a controller
    void followControllers();
    void setCursor(bool locked);
};

}  // namespace game
