#pragma once
// The in-battle weapon switch panel: a grid of buttons, each named by the
// weapon slot it selects (with a child image "Image"). Weapons the player
// owns or may use in this battle come first and are clickable; the others
// are greyed out after them, their child "how" (when there is one) saying how
// they are had. The button of the weapon in hand shows its child "inHand";
// a usable gun's child "ammo" its rounds in the magazine and in reserve.
// The game is paused while the panel is open.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/ui_event.h"

namespace eng {
class Button;
class SceneObject;
}  // namespace eng

namespace kit {
class PlayerWeapons;
}

namespace game {

class WeaponWrapControl : public eng::Component {
    VS_COMPONENT(WeaponWrapControl)
  public:
    static inline eng::Ref<WeaponWrapControl> instance;

    static constexpr float kUsableAlpha = 2.0f / 3.0f;
    static constexpr float kUsableImageAlpha = 1.0f;
    static constexpr float kGreyAlpha = 50.0f / 255.0f;
    static constexpr float kGreyImageAlpha = 100.0f / 255.0f;

    eng::Ref<eng::SceneObject> root;
    eng::Ref<eng::SceneObject> grid;
    eng::Ref<eng::Button> bgButton;
    std::vector<eng::Ref<eng::Button>> btnSwitch;  // the grid's buttons in display order
    eng::Ref<kit::PlayerWeapons> pw;

    // Opens the panel and pauses the game.
    void Enter();
    // Closes it and resumes.
    void Leave();
    bool isOpen() const;
    // Battle start: this battle's reward guns become usable; the buttons are rebuilt.
    void EnterBattle();
    void RefreshButton();
    // Fills in each button's optional children: "inHand" shows on the weapon
    // held, "ammo" the rounds of a usable gun (none for melee weapons).
    void showDetails();
    // Selects the weapon in `index`, remembers it when the player may use it, and closes.
    void WrapGun(int index);

    // The weapon slot a grid button's name names; -1 (logged) when it names none.
    static int slotOfName(const std::string& name);

    void onCreate() override;
    void onDestroy() override;
    void inspect(eng::Inspector& in) override;

  private:
    struct Hooked {
        eng::Ref<eng::Button> button;
        eng::ListenerHandle handle = 0;
    };
    std::vector<Hooked> clicks_;
    bool bgHooked_ = false;
};

}  // namespace game
