/*
 * Polls a toggle and brings a face colour and an off label into line with it, writing only when
 * what is shown differs, so an unchanged switch costs a few comparisons a frame.
 */
#include "content/screens/switch_look.h"

#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace content::screens {

namespace {
constexpr eng::Color kOnFace{0.22f, 0.62f, 0.3f, 1.0f};
constexpr eng::Color kOffFace{0.2f, 0.23f, 0.29f, 1.0f};
}  // namespace

void SwitchLook::refresh() {
    const eng::Toggle* t = toggle.get();
    if (!t) return;
    const bool on = t->isOn();
    if (eng::Image* f = face.get(); f && f->color() != (on ? kOnFace : kOffFace)) f->setColor(on ? kOnFace : kOffFace);
    // The label is wrong exactly when its active flag equals the toggle's state.
    if (eng::Text* l = offLabel.get(); l && l->gameObject()->activeSelf() == on) l->gameObject()->setActive(!on);
}

void SwitchLook::onCloned(const eng::CloneMap& map) {
    map.remap(toggle);
    map.remap(face);
    map.remap(offLabel);
}

}  // namespace content::screens
