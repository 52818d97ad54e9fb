#pragma once
// The battle HUD's layout under a battle scene's "UI Canvas", in canvas units
// of the 1280 x 720 reference (the canvas is scaled by the screen height, so a
// wider phone only adds room in the middle):
//
//   "battleUI"                  battleUI (+ DesktopHudKeys); stretched
//     "hpPool"                  floating damage numbers
//     "crosshair"
//     "left"                    the joystick frame (shown while touched)
//       "rockerBar", "movePoint"
//     "right"                   buttons, anchored to the corners
//       "attackBg", "attack"    right fire button, bottom right
//       "attackLeft"            left fire button, above the joystick area
//       "1"                     weapon switch, under the minimap
//       "2" reload, "3" grenade (with "Text", the count), "4" jump, "5" aim
//       "sprint", "crouch"
//     "topRight"/"Button"       pause
//     "headShoot"               head-shot banner
//     "tip"/"tipUI"             boss-level tip
//     "coverUI"                 battle-start fade and the first-battle hint
//     "addRoot"                 grenade offer ("btnGrenade", "btnCancel")
//   "WeaponWrap"                WeaponWrapControl
//     "root"                    the panel: "bg" (closes), "panel"/"grid"/"16" ... "39"
#include "engine/core/math.h"

namespace eng {
class SceneObject;
}
namespace game {
class battleUI;
class WeaponWrapControl;
}  // namespace game

namespace content::hud {

struct HudObjects {
    eng::SceneObject* root = nullptr;  // "battleUI"
    game::battleUI* hud = nullptr;
    eng::SceneObject* wrapHolder = nullptr;  // "WeaponWrap"
    game::WeaponWrapControl* wrap = nullptr;
};

// Builds the HUD and the weapon switch panel under `uiCanvas`.
HudObjects buildHud(eng::SceneObject* uiCanvas);

}  // namespace content::hud
