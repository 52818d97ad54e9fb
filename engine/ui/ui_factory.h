#pragma once
// Shortcuts for building interface trees in code (scene builders, templates,
// tests). Every object gets a RectTransform; positions and sizes are in canvas
// units, with centred anchors and pivot unless said otherwise.
#include <string>

#include "engine/core/math.h"
#include "engine/ui/canvas.h"

namespace eng {

class Button;
class Image;
class SceneObject;
class Slider;
class Text;
class Toggle;
class ScrollRect;

class UiFactory {
  public:
    // A root (or nested) canvas; screen-space ones get a CanvasScaler with the
    // 1280 x 720 reference matched by height.
    static SceneObject* canvas(const std::string& name, SceneObject* parent = nullptr,
                               RenderMode mode = RenderMode::ScreenSpaceOverlay, int sortingOrder = 0);
    static SceneObject* object(const std::string& name, SceneObject* parent, Vector2 position = {},
                               Vector2 size = {100, 100});
    // Stretched over its parent's rectangle.
    static SceneObject* stretched(const std::string& name, SceneObject* parent);
    // An image; an empty sprite path draws a plain rectangle.
    static Image* image(const std::string& name, SceneObject* parent, Vector2 position, Vector2 size,
                        const std::string& spritePath = "", Color color = Color::white());
    static Text* text(const std::string& name, SceneObject* parent, Vector2 position, Vector2 size,
                      const std::string& content, int fontSize = 28, Color color = Color::white());
    // An image with a Button and a stretched child label "Text" (none when the label is empty).
    static Button* button(const std::string& name, SceneObject* parent, Vector2 position, Vector2 size,
                          const std::string& label = "", const std::string& spritePath = "UI/Sprites/button");
    // A background with a child check mark "Checkmark".
    static Toggle* toggle(const std::string& name, SceneObject* parent, Vector2 position, Vector2 size,
                          bool isOn = true);
    // A bar: "Background", "Fill Area"/"Fill" and "Handle Slide Area"/"Handle".
    static Slider* slider(const std::string& name, SceneObject* parent, Vector2 position, Vector2 size);
    // A vertical scroll view: the object (with an image and a RectMask) is the
    // viewport; its child "Content" is anchored to the top and stretches horizontally.
    static ScrollRect* scrollView(const std::string& name, SceneObject* parent, Vector2 position,
                                  Vector2 size);
};

}  // namespace eng
