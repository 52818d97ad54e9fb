#pragma once
// The small world canvas above an enemy that carries its floating damage
// numbers (HPText). It keeps the numbers readable just above the head from
// close by to across a map: it faces the camera, so the numbers drift left,
// right and up on the screen whichever way the enemy turns; up close one
// canvas unit is `unitSize` metres, and beyond `steadyFrom` metres it grows
// with the distance, so the numbers keep the size they have on the screen
// there. It grows about the canvas point `liftUnits` up, which it keeps at
// the top of the head: a number starts 100 units up, its digits' lower edge
// about there in the number template's type, so it pops out right over the
// head at any distance.
#include "engine/core/component.h"

namespace game {

class DamageNumberCanvas : public eng::Component {
    VS_COMPONENT(DamageNumberCanvas)
  public:
    static constexpr float liftUnits = 50;

    float headTop = 1.85f;     // the top of the head above the enemy's origin (its parent's units)
    float unitSize = 0.0025f;  // metres per canvas unit up close
    float steadyFrom = 8;      // metres from the camera beyond which the numbers keep their screen size

    // Metres per canvas unit seen from `distance` metres.
    float unitAt(float distance) const;
    // Places, sizes and turns the canvas for the main camera now.
    void follow();

    void onLateFrame() override;
    void inspect(eng::Inspector& in) override;
};

}  // namespace game
