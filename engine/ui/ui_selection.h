#pragma once
// The currently selected interface element: the interactable selectable the
// last press landed on, cleared by a press on anything else (or on nothing),
// or the one the pad or the keys moved to (UiNavigator).
namespace eng {

class SceneObject;

class UiSelection {
  public:
    // Null when nothing is selected (or the selected object was destroyed).
    static SceneObject* current();
    static void set(SceneObject* object);
    static void clear() { set(nullptr); }
};

}  // namespace eng
