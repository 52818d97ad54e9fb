#pragma once
// Makes the enemy templates playable: each kind gets the game components of
// its kind (kit AI, weapon or strike, magazine, damage receivers, body
// remover, its behaviour, the animation-event link, sounds), and the missile
// and rocket templates their flights. Each does nothing when the template has
// them already.
namespace eng {
class SceneObject;
}

namespace content {

// By the template's enemy type (the templates list of templates.h).
void makeEnemyKind(eng::SceneObject* tpl);
void makeProjectiles(eng::SceneObject* missile, eng::SceneObject* missileCoco, eng::SceneObject* rocket);

}  // namespace content
