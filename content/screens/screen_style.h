#pragma once
// Colours, sizes and small builders shared by the screens of this folder, so
// the status panels, the loading panel, the results and revive screens and the
// test advert look like one game. Canvas units of the 1280 x 720 reference.
#include <string>

#include "engine/core/math.h"

namespace eng {
class Image;
class SceneObject;
class Text;
class Toggle;
}  // namespace eng

namespace content::screens {

namespace style {
inline constexpr eng::Color kPanel{0.07f, 0.09f, 0.13f, 0.88f};
inline constexpr eng::Color kPanelLight{0.16f, 0.19f, 0.26f, 0.95f};
inline constexpr eng::Color kDim{0.0f, 0.0f, 0.0f, 0.62f};
inline constexpr eng::Color kGold{1.0f, 0.78f, 0.22f, 1.0f};
inline constexpr eng::Color kText{0.95f, 0.96f, 0.98f, 1.0f};
inline constexpr eng::Color kMuted{0.62f, 0.67f, 0.75f, 1.0f};
inline constexpr eng::Color kWin{0.36f, 0.85f, 0.42f, 1.0f};
inline constexpr eng::Color kLose{0.92f, 0.3f, 0.26f, 1.0f};
inline constexpr eng::Color kButton{0.98f, 0.76f, 0.2f, 1.0f};
inline constexpr eng::Color kButtonDark{0.2f, 0.24f, 0.32f, 1.0f};
}  // namespace style

// Anchors an object to a point of its parent (fractions), with its pivot at
// the same point, and places it `offset` from there.
void anchorTo(eng::SceneObject* o, eng::Vector2 anchor, eng::Vector2 offset);
// A rounded panel.
eng::Image* panel(const std::string& name, eng::SceneObject* parent, eng::Vector2 position, eng::Vector2 size,
                  eng::Color color = style::kPanel);
// A label that never catches the pointer.
eng::Text* label(const std::string& name, eng::SceneObject* parent, eng::Vector2 position, eng::Vector2 size,
                 const std::string& text, int fontSize, eng::Color color = style::kText, bool bold = false);
// An on/off switch (a Toggle named `name`) that shows its state: a white
// check on a green face while on, "OFF" on a dark face while off.
eng::Toggle* onOffSwitch(const std::string& name, eng::SceneObject* parent, eng::Vector2 position, float size,
                         bool on);
// A full-screen image stretched over the parent.
eng::Image* backdrop(const std::string& name, eng::SceneObject* parent, eng::Color color);
// A button with a label; `icon` (a code-made sprite name) goes left of the label when given.
eng::SceneObject* button(const std::string& name, eng::SceneObject* parent, eng::Vector2 position,
                         eng::Vector2 size, const std::string& text, eng::Color color,
                         const std::string& icon = "");

}  // namespace content::screens
