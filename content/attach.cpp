#include "content/attach.h"

#include "engine/core/scene_object.h"

namespace content {

using eng::SceneObject;
using eng::Vector3;

void attachMesh(SceneObject*, std::shared_ptr<eng::Mesh>, bool) {}
void attachCamera(SceneObject*, float, float, float, int) {}
void attachSun(SceneObject*, const maps::Sky&) {}
void applySky(const maps::Sky&) {}
void attachBlobShadow(SceneObject*, float) {}

void attachBox(SceneObject*, const Vector3&, const Vector3&, bool) {}
void attachSphere(SceneObject*, float, const Vector3&, bool) {}
void attachCapsule(SceneObject*, float, float, const Vector3&) {}
void attachMeshCollider(SceneObject*, std::shared_ptr<eng::Mesh>) {}
void attachKinematicBody(SceneObject*) {}
void attachDynamicBody(SceneObject*, float, bool) {}

void markNavigationSource(SceneObject*, std::shared_ptr<eng::Mesh>, bool) {}
void buildSceneNavigation() {}
void attachNavAgent(SceneObject*, float, float, float) {}

void attachAudioSource(SceneObject*, bool) {}

bool haveGraphics() { return false; }
bool havePhysics() { return false; }
bool haveNavigation() { return false; }
bool haveAnimation() { return false; }
bool haveAudio() { return false; }
bool haveInterface() { return false; }

}  // namespace content

namespace content {
void attachAnimator(eng::SceneObject*, anim::Kind) {}
}  // namespace content
