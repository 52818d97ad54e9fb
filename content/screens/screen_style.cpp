/*
 * Small builders that give the screens a common look on top of the engine's widget factory. Each
 * creates an object under a parent, applies the shared sprite, colour or font choices, and returns
 * the new widget for further changes. Decoration made here ignores the pointer, so only backdrops,
 * buttons and switches can take a tap.
 */
#include "content/screens/screen_style.h"

#include "content/screens/switch_look.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_factory.h"

namespace content::screens {

// Equal minimum and maximum anchors pin the object to one point without stretching it. With anchor
// {1, 1} and offset {-24, -18}, its top right corner sits 24 units left of and 18 below the
// parent's.
void anchorTo(eng::SceneObject* o, eng::Vector2 anchor, eng::Vector2 offset) {
    auto* rt = eng::RectTransform::of(o);
    rt->setAnchors(anchor, anchor);
    rt->setPivot(anchor);
    rt->setAnchoredPosition(offset);
}

eng::Image* panel(const std::string& name, eng::SceneObject* parent, eng::Vector2 position, eng::Vector2 size,
                  eng::Color color) {
    auto* img = eng::UiFactory::image(name, parent, position, size, "UI/Sprites/panel_rounded", color);
    img->raycastTarget = false;
    return img;
}

eng::Text* label(const std::string& name, eng::SceneObject* parent, eng::Vector2 position, eng::Vector2 size,
                 const std::string& text, int fontSize, eng::Color color, bool bold) {
    auto* t = eng::UiFactory::text(name, parent, position, size, text, fontSize, color);
    t->raycastTarget = false;
    // Text wider than its box runs past the edge instead of wrapping.
    t->horizontalOverflow = eng::Text::HorizontalOverflow::Overflow;
    if (bold) t->fontStyle = eng::Text::FontStyle::Bold;
    return t;
}

eng::Image* backdrop(const std::string& name, eng::SceneObject* parent, eng::Color color) {
    // Unlike panel(), this leaves raycastTarget alone; the settings screen relies on that to close
    // on a backdrop tap.
    auto* img = eng::UiFactory::stretched(name, parent)->addComponent<eng::Image>();
    img->setColor(color);
    return img;
}

eng::SceneObject* button(const std::string& name, eng::SceneObject* parent, eng::Vector2 position,
                         eng::Vector2 size, const std::string& text, eng::Color color,
                         const std::string& icon) {
    eng::Button* b = eng::UiFactory::button(name, parent, position, size, "", "UI/Sprites/button");
    auto* img = b->gameObject()->getComponent<eng::Image>();
    img->setColor(color);
    // Picks an ink that contrasts with the face: kButton sums to 1.94 and gets dark ink,
    // kButtonDark sums to 0.76 and gets light ink.
    const bool dark = color.r + color.g + color.b < 1.5f;
    const eng::Color ink = dark ? style::kText : eng::Color{0.12f, 0.11f, 0.1f, 1.0f};
    float textX = 0;
    if (!icon.empty()) {
        // For a 210 x 84 button the icon is 46.2 units wide and centred at x = -58.8, and the
        // label moves right by 25.2 to make room. Without a label the icon is centred instead.
        const float iconSize = size.y * 0.55f;
        auto* i = eng::UiFactory::image("Icon", b->gameObject(), {-size.x * 0.5f + size.y * 0.55f, 0},
                                        {iconSize, iconSize}, "UI/Sprites/" + icon, ink);
        i->raycastTarget = false;
        textX = text.empty() ? 0 : size.y * 0.3f;
        if (text.empty()) eng::RectTransform::of(i->gameObject())->setAnchoredPosition({0, 0});
    }
    if (!text.empty())
        label("Text", b->gameObject(), {textX, 0}, size, text, static_cast<int>(size.y * 0.4f), ink, true);
    return b->gameObject();
}

}  // namespace content::screens

namespace content::screens {

eng::Toggle* onOffSwitch(const std::string& name, eng::SceneObject* parent, eng::Vector2 position, float size,
                         bool on) {
    eng::Toggle* toggle = eng::UiFactory::toggle(name, parent, position, {size, size}, on);
    // The toggle may have no check graphic, so it is tested before being coloured.
    if (auto* check = toggle->graphic.get()) check->setColor(style::kText);
    auto* look = toggle->gameObject()->addComponent<SwitchLook>();
    // The look component needs the toggle for its state, and the face and the "OFF" label as the
    // parts that show it.
    look->toggle = toggle;
    look->face = toggle->gameObject()->getComponent<eng::Image>();
    look->offLabel = label("Off", toggle->gameObject(), {0, 0}, {size, size * 0.5f}, "OFF",
                           static_cast<int>(size * 0.32f), style::kMuted, true);
    return toggle;
}

}  // namespace content::screens
