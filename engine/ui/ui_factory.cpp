/*
 * Assembles interface objects from a few primitives: a builder creates a scene object, gives it a
 * rectangle, adds the component and returns that component or the object. The compound controls
 * get their parts from image(), object() and stretched(), then store pointers to them in the
 * control, so a part has to exist before it is wired. No state is kept between calls.
 */
#include "engine/ui/ui_factory.h"

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace eng {

SceneObject* UiFactory::canvas(const std::string& name, SceneObject* parent, RenderMode mode,
                               int sortingOrder) {
    SceneObject* o = SceneObject::create(name, parent);
    RectTransform::of(o);
    auto* c = o->addComponent<Canvas>();
    c->setRenderMode(mode);
    c->setSortingOrder(sortingOrder);
    // Only a screen-space canvas with no canvas found from its parent up gets a scaler; a nested
    // or world-space one goes without.
    if (mode != RenderMode::WorldSpace && (!parent || !parent->getComponentInParent<Canvas>()))
        o->addComponent<CanvasScaler>();
    return o;
}

SceneObject* UiFactory::object(const std::string& name, SceneObject* parent, Vector2 position, Vector2 size) {
    SceneObject* o = SceneObject::create(name, parent);
    RectTransform* rt = RectTransform::of(o);
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(position);
    return o;
}

SceneObject* UiFactory::stretched(const std::string& name, SceneObject* parent) {
    SceneObject* o = SceneObject::create(name, parent);
    RectTransform::of(o)->stretchToParent();
    return o;
}

Image* UiFactory::image(const std::string& name, SceneObject* parent, Vector2 position, Vector2 size,
                        const std::string& spritePath, Color color) {
    auto* img = object(name, parent, position, size)->addComponent<Image>();
    if (!spritePath.empty()) img->setSprite(spritePath);
    // Needs the sprite set first: one with any border is drawn sliced, while an empty path or a
    // borderless sprite leaves the image's default type.
    if (img->sprite() && img->sprite()->border.any()) img->type = Image::Type::Sliced;
    img->setColor(color);
    return img;
}

Text* UiFactory::text(const std::string& name, SceneObject* parent, Vector2 position, Vector2 size,
                      const std::string& content, int fontSize, Color color) {
    auto* t = object(name, parent, position, size)->addComponent<Text>();
    t->setText(content);
    t->setFontSize(fontSize);
    t->setColor(color);
    t->alignment = TextAnchor::MiddleCenter;
    return t;
}

Button* UiFactory::button(const std::string& name, SceneObject* parent, Vector2 position, Vector2 size,
                          const std::string& label, const std::string& spritePath) {
    Image* img = image(name, parent, position, size, spritePath);
    auto* b = img->gameObject()->addComponent<Button>();
    b->targetGraphic = img;
    if (!label.empty()) {
        auto* t = stretched("Text", img->gameObject())->addComponent<Text>();
        t->setText(label);
        t->setFontSize(28);
        t->alignment = TextAnchor::MiddleCenter;
        t->setColor(Color{0.15f, 0.15f, 0.2f, 1});
        // The label covers the whole button and lies on top of it, so it is taken out of hit
        // testing; the graphic hit is then the button's own image.
        t->raycastTarget = false;
    }
    return b;
}

Toggle* UiFactory::toggle(const std::string& name, SceneObject* parent, Vector2 position, Vector2 size,
                          bool isOn) {
    Image* bg = image(name, parent, position, size, "UI/Sprites/panel_rounded");
    auto* t = bg->gameObject()->addComponent<Toggle>();
    t->targetGraphic = bg;
    // The mark is centred at 0.8 of the box: a 50 x 50 toggle gets a 40 x 40 mark.
    Image* check = image("Checkmark", bg->gameObject(), {}, size * 0.8f, "UI/Sprites/check",
                         Color{0.2f, 0.6f, 0.25f, 1});
    check->raycastTarget = false;
    t->graphic = check;
    t->setIsOnWithoutNotify(isOn);
    return t;
}

Slider* UiFactory::slider(const std::string& name, SceneObject* parent, Vector2 position, Vector2 size) {
    SceneObject* root = object(name, parent, position, size);
    auto* s = root->addComponent<Slider>();
    // Later siblings lie on top, so the order of creation matters: background, then fill, then
    // handle.
    Image* bg = image("Background", root, {}, {}, "UI/Sprites/panel_rounded", Color{0.2f, 0.2f, 0.25f, 1});
    RectTransform::of(bg->gameObject())->stretchToParent();
    SceneObject* fillArea = stretched("Fill Area", root);
    Image* fill = image("Fill", fillArea, {}, {}, "UI/Sprites/panel_rounded", Color{0.35f, 0.75f, 0.35f, 1});
    RectTransform* fr = RectTransform::of(fill->gameObject());
    // Both anchors sit at x 0 and span the full height, so with a zero size delta the fill starts
    // as a strip of no width at the left edge, as high as its area.
    fr->setAnchors({0, 0}, {0, 1});
    fr->setSizeDelta({0, 0});
    fr->setAnchoredPosition({0, 0});
    fill->raycastTarget = false;
    SceneObject* slideArea = stretched("Handle Slide Area", root);
    Image* handle = image("Handle", slideArea, {}, {size.y * 1.4f, 0}, "UI/Sprites/circle");
    RectTransform* hr = RectTransform::of(handle->gameObject());
    hr->setAnchors({0, 0}, {0, 1});
    // Between anchors that span the height, the y delta is added to the area's height. For a
    // slider 20 high the handle is 28 wide and 20 + 8 = 28 high, so the circle stays round.
    hr->setSizeDelta({size.y * 1.4f, size.y * 0.4f});
    hr->setAnchoredPosition({0, 0});
    s->fillRect = fr;
    s->handleRect = hr;
    s->targetGraphic = handle;
    // Comes last because the slider component was added before its parts existed; the rectangles
    // must be assigned by now.
    s->updateVisuals();
    return s;
}

ScrollRect* UiFactory::scrollView(const std::string& name, SceneObject* parent, Vector2 position,
                                  Vector2 size) {
    Image* view = image(name, parent, position, size, "", Color{0, 0, 0, 0.25f});
    SceneObject* o = view->gameObject();
    o->addComponent<RectMask>();
    auto* sr = o->addComponent<ScrollRect>();
    SceneObject* content = SceneObject::create("Content", o);
    RectTransform* cr = RectTransform::of(content);
    // Pinned to the top edge and as wide as the viewport (zero x delta). The pivot is on the top
    // edge too, so a greater height extends the content downward. It starts exactly as high as the
    // view.
    cr->setAnchors({0, 1}, {1, 1});
    cr->setPivot({0.5f, 1});
    cr->setSizeDelta({0, size.y});
    cr->setAnchoredPosition({0, 0});
    sr->content = cr;
    sr->viewport = RectTransform::of(o);
    // The content has the viewport's width, so only vertical scrolling is left on.
    sr->horizontal = false;
    return sr;
}

}  // namespace eng
