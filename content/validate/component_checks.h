#pragma once
// The component side of the content checks: what the engine modules built
// into this program must find on the scenes and templates (cameras, lights,
// sky, colliders, hit boxes, agents, animators with their clip events, audio
// sources, interface pieces, sound resources). A module left out of the build
// is not checked.
#include <string>
#include <vector>

namespace eng {
class SceneObject;
}

namespace content {

struct ValidationReport;
struct EnemyTemplateInfo;

// The battle scene that is loaded now.
void checkSceneComponents(const std::string& where, ValidationReport& report);
// An enemy template's root.
void checkEnemyComponents(const EnemyTemplateInfo& info, const eng::SceneObject* root,
                          ValidationReport& report);
// The pooled interface pieces and the other templates.
void checkPieceComponents(ValidationReport& report);
// Every synthesized sound is an audio clip resource.
void checkSoundResources(ValidationReport& report);

// A clip event the enemy logic relies on: clip, method name, time as a fraction of the clip length.
struct ExpectedClipEvent {
    int kind;  // anim::Kind
    const char* clip;
    const char* function;
    float fraction;
};
const std::vector<ExpectedClipEvent>& expectedClipEvents();

}  // namespace content
