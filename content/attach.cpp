/*
 * Hangs engine components on scene objects and fills in the game's settings for them. Each helper
 * that takes an object works on its own and quietly does nothing when the object is null, or the
 * mesh where one is needed. What outlives a call sits in a few shared places: the material cache
 * behind the mesh renderers, the global render settings that attachSun and applySky write, and the
 * ground probe of the blob shadows. attachRagdoll needs the rig to be in place already, because it
 * looks the bones up by name straight away.
 */
#include "content/attach.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

#include "content/anim/animator_build.h"
#include "content/anim/clip_tables.h"
#include "content/art/mesh_builder.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"

#include "engine/gfx/blob_shadow.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/light.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_filter.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/gfx/render_settings.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_source.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprites.h"
#include "engine/ui/text.h"
#include "kit/kit_layers.h"

namespace content {

using eng::Color;
using eng::SceneObject;
using eng::Vector3;

// ---------------------------------------------------------------- rendering

namespace {

// The renderer adds ambient and sun light; the map files give their colours and
// relative strengths, and these scales keep a sunlit top face near full
// brightness instead of washing out (and lift the night enough to read bodies).
float sunScale(const maps::Sky& sky) {
    return sky.night ? 1.6f : 0.62f;
}
float ambientScale(const maps::Sky& sky) {
    return sky.night ? 1.9f : 0.85f;
}

// Shared materials, one per look and one per map, registered as resources
// ("Materials/...") so game code can find and tint them by path.
eng::MaterialPtr sharedMaterial(const std::string& path, const char* shader) {
    // The cache lives as long as the program. The lock covers the lookup and the creation
    // together, so two threads asking for the same new path can't each make a material.
    static std::mutex lock;
    static std::map<std::string, eng::MaterialPtr> made;
    std::lock_guard<std::mutex> g(lock);
    auto& m = made[path];
    // The shader counts only on the first request for a path; a later call with another shader
    // name gets the material already made.
    if (!m) {
        m = eng::Material::create(shader, Color::white(), path);
        eng::Resources::add<eng::Material>(path, m);
    }
    return m;
}

eng::MaterialPtr lookMaterial(Look look) {
    switch (look) {
        case Look::Character:
            return sharedMaterial("Materials/Characters", "Standard");
        case Look::Glow:
            return sharedMaterial("Materials/Glow", "Unlit/Color");
        case Look::Prop:
            break;
    }
    // Look::Prop and any value the switch doesn't name end up here. Props and characters share a
    // shader but not a material, so tinting one group leaves the other alone.
    return sharedMaterial("Materials/Props", "Standard");
}

void addRenderer(SceneObject* o, std::shared_ptr<eng::Mesh> mesh, eng::MaterialPtr material, bool castShadows,
                 bool isStatic) {
    // Without a mesh the object gets neither filter nor renderer, so a caller may pass on a null
    // one, such as the `lit` result of buildingWall when no window is lit.
    if (!o || !mesh) return;
    o->addComponent<eng::MeshFilter>(std::move(mesh));
    auto* r = o->addComponent<eng::MeshRenderer>(std::move(material));
    r->castShadows = castShadows;
    r->setStatic(isStatic);
}

}  // namespace

void attachMesh(SceneObject* o, std::shared_ptr<eng::Mesh> mesh, bool castShadows, Look look) {
    addRenderer(o, std::move(mesh), lookMaterial(look), castShadows, false);
}

void attachMapMesh(SceneObject* o, std::shared_ptr<eng::Mesh> mesh, const std::string& mapId, bool glow) {
    // The map id is part of the path, so maps don't share materials: id "X" gives Materials/Map/X
    // and Materials/Map/X/Glow.
    eng::MaterialPtr m = glow ? sharedMaterial("Materials/Map/" + mapId + "/Glow", "Unlit/Color")
                              : sharedMaterial("Materials/Map/" + mapId, "Standard");
    // Shadow casting is the opposite of `glow`, and the renderer is static, so an object that will
    // move belongs in attachMesh instead.
    addRenderer(o, std::move(mesh), std::move(m), !glow, true);
}

void attachCamera(SceneObject* o, float fov, float nearClip, float farClip, CameraRole role) {
    if (!o) return;
    auto* c = o->addComponent<eng::Camera>();
    c->fieldOfView = fov;
    c->nearClipPlane = nearClip;
    c->farClipPlane = farClip;
    // The two masks are exact complements, so no layer is drawn by both cameras or by neither.
    // Were Gun layer 3, they would be 0x8 here and 0xFFFFFFF7 for the world.
    if (role == CameraRole::Weapon) {
        // Keeping the colours but dropping the depth lets the gun cover the world picture even
        // where it pokes into a wall.
        c->clearFlags = eng::CameraClearFlags::Depth;
        c->cullingMask = 1u << kit::layers::Gun;
        c->depth = 1;
    } else {
        c->clearFlags = eng::CameraClearFlags::Skybox;
        c->cullingMask = ~(1u << kit::layers::Gun);
        c->depth = 0;
    }
}

void attachSun(SceneObject* o, const maps::Sky& sky) {
    if (!o) return;
    auto* l = o->addComponent<eng::Light>(eng::LightType::Directional);
    l->color = sky.sunColor;
    // A map intensity of 1.0 becomes 0.62 by day and 1.6 by night.
    l->intensity = sky.sunIntensity * sunScale(sky);
    // There is one sun slot for the whole program, so the last light attached this way takes it.
    eng::RenderSettings::get().sun = eng::Ref<eng::Light>(l);
}

// Overwrites global settings, so each scene has to apply its own sky or it keeps the previous
// one's. The sun slot is left to attachSun.
void applySky(const maps::Sky& sky) {
    eng::RenderSettings& rs = eng::RenderSettings::get();
    rs.skybox = eng::Material::gradientSky(sky.top, sky.horizon, sky.ground, sky.night ? 1.0f : 0.0f);
    rs.fog = true;
    rs.fogMode = eng::FogMode::Linear;
    rs.fogColor = sky.fog;
    rs.fogStartDistance = sky.fogStart;
    rs.fogEndDistance = sky.fogEnd;
    rs.ambientMode = eng::AmbientMode::Trilight;
    // The ambient colour lights what faces the sky; sideways faces get a little
    // less, downward faces take the ground's bounce.
    const float k = ambientScale(sky);
    // With the day factor k = 0.85 the three scales come to 0.85, about 0.72 and 0.51; with the
    // night factor 1.9 they are 1.9, about 1.62 and 1.14.
    rs.ambientSkyColor = art::mix(sky.ambient, sky.top, 0.25f) * k;
    rs.ambientEquatorColor = art::mix(sky.ambient, sky.horizon, 0.2f) * (0.85f * k);
    rs.ambientGroundColor = art::mix(sky.ambient, sky.ground, 0.4f) * (0.6f * k);
    // Puts alpha back to 1, whatever the mixing and scaling above did to it.
    rs.ambientSkyColor.a = rs.ambientEquatorColor.a = rs.ambientGroundColor.a = 1;
    rs.ambientLight = sky.ambient;
    // Stays at 1 because the strength k is already multiplied into the three colours; setting it
    // here as well would count it twice.
    rs.ambientIntensity = 1.0f;
    rs.night = sky.night;
}

// Unlike the sun, the intensity is used as given, with no day or night scale.
void attachPointLight(SceneObject* o, const Color& color, float intensity, float range) {
    if (!o) return;
    auto* l = o->addComponent<eng::Light>(eng::LightType::Point);
    l->color = color;
    l->intensity = intensity;
    l->range = range;
}

void attachBlobShadow(SceneObject* o, float radius) {
    if (o) o->addComponent<eng::BlobShadow>(radius);
}

// ---------------------------------------------------------------- physics

void attachBox(SceneObject* o, const Vector3& size, const Vector3& center, bool trigger) {
    if (!o) return;
    o->addComponent<eng::BoxCollider>(size, center)->setTrigger(trigger);
}

void attachSphere(SceneObject* o, float radius, const Vector3& center, bool trigger) {
    if (!o) return;
    o->addComponent<eng::SphereCollider>(radius, center)->setTrigger(trigger);
}

void attachCapsule(SceneObject* o, float radius, float height, const Vector3& center) {
    // No trigger option here, unlike the box and the sphere.
    if (o) o->addComponent<eng::CapsuleCollider>(radius, height, 1, center);
}

void attachMeshCollider(SceneObject* o, std::shared_ptr<eng::Mesh> mesh) {
    if (o && mesh) o->addComponent<eng::MeshCollider>(std::move(mesh));
}

void attachKinematicBody(SceneObject* o) {
    if (!o) return;
    auto* b = o->addComponent<eng::Rigidbody>();
    b->setKinematic(true);
    b->setUseGravity(false);
}

// The kinematic flag is not touched, so the body keeps the component's default for it.
void attachDynamicBody(SceneObject* o, float mass, bool gravity) {
    if (!o) return;
    auto* b = o->addComponent<eng::Rigidbody>();
    b->setMass(mass);
    b->setUseGravity(gravity);
}

namespace {
// Depth-first search below `root`, which is not tested itself. With duplicate names the first one
// met wins; null means there is none. The scene tree keeps ownership of the result.
SceneObject* findBone(SceneObject* root, const std::string& name) {
    for (auto& c : root->children()) {
        if (c->name() == name) return c.get();
        if (SceneObject* f = findBone(c.get(), name)) return f;
    }
    return nullptr;
}
}  // namespace

// Call it once the rig hangs under `root`: a bone that isn't found gets no body, and nothing
// reports it. A bone that already has a rigid body keeps it unchanged.
void attachRagdoll(SceneObject* root, float mass) {
    if (!root) return;
    auto* rd = root->addComponent<eng::Ragdoll>();
    rd->totalMass = mass;
    std::vector<eng::RagdollBone> bones;
    // `b` is a copy, so changing the chest's end point leaves the engine's own bone list as it
    // was.
    for (eng::RagdollBone b : eng::Ragdoll::humanoidBones()) {
        if (b.name == "Head") continue;  // rides on the chest with its hit box
        if (b.name == "Chest") b.end = "Neck";
        bones.push_back(b);
    }
    // Copied rather than moved, since the loop below still walks the list.
    rd->bones = bones;
    // The bodies exist from the start (kinematic, following the animation), so
    // whoever counts an enemy's rigid bodies when it spawns finds them; the
    // ragdoll joins them up on its first frame.
    for (const auto& b : bones)
        if (SceneObject* bone = findBone(root, b.name); bone && !bone->getComponent<eng::Rigidbody>())
            bone->addComponent<eng::Rigidbody>()->setKinematic(true);
}

// The probe is set on the BlobShadow class, not on one shadow, so a single call serves them all.
void installGroundProbe() {
    eng::BlobShadow::setGroundProbe([](const Vector3& from, float maxDistance, float& groundY) {
        auto hit = eng::Physics::raycast(from, Vector3{0, -1, 0}, maxDistance, 1 << kit::layers::Default);
        // On a miss groundY is left alone and the false result tells the caller not to read it.
        if (!hit) return false;
        groundY = hit->point.y;
        return true;
    });
}

// ---------------------------------------------------------------- navigation

namespace {
// In cells, the walking character is 18 high and can step up 4 (1.8 and 0.4 over 0.1). The lower
// bound on the thread count matters because hardware_concurrency may return 0 when it can't tell;
// 16 cores are cut to 4.
eng::NavBuildSettings navigationSettings() {
    eng::NavBuildSettings s;
    s.agentRadius = nav::kAgentRadius;
    s.agentHeight = nav::kAgentHeight;
    s.stepHeight = nav::kStepHeight;
    s.maxSlope = 40.0f;  // ramps are 22 degrees; roof edges and crates are not floors
    s.cellSize = 0.3f;
    s.cellHeight = 0.1f;
    // The scene load waits for the build (behind the loading panel): the
    // tiles are shared out over up to four threads.
    s.buildThreads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    return s;
}
}  // namespace

// A solid that can't be walked on is still added, as NotWalkable, so that the build knows about it
// instead of passing over it.
void markNavigationSource(SceneObject* o, std::shared_ptr<eng::Mesh> mesh, bool walkable) {
    if (o && mesh)
        o->addComponent<eng::NavMeshSource>(std::move(mesh),
                                            walkable ? eng::NavArea::Walkable : eng::NavArea::NotWalkable);
}

void buildSceneNavigation(SceneObject* holder) {
    if (!holder) return;
    auto* s = holder->addComponent<eng::NavMeshSurface>();
    // Setting this after addComponent is in time, because the build waits for the scene to wake
    // up.
    s->settings = navigationSettings();
    s->buildOnEnable = true;
}

// Radius and height describe this agent alone; the mesh is built with the nav::kAgent sizes
// whatever is passed here.
void attachNavAgent(SceneObject* o, float radius, float height, float speed) {
    if (!o) return;
    auto* a = o->addComponent<eng::NavMeshAgent>();
    a->radius = radius;
    a->height = height;
    a->speed = speed;
    a->angularSpeed = 360;
    a->acceleration = 12;
    // Patrols end when the distance left drops below this (it must not be 0).
    a->stoppingDistance = 0.5f;
}

// ---------------------------------------------------------------- audio

void attachAudioSource(SceneObject* o, bool spatial) {
    if (!o) return;
    auto* a = o->addComponent<eng::AudioSource>();
    // Adding the source makes no sound; something has to start it.
    a->playOnAwake = false;
    a->spatialBlend = spatial ? 1.0f : 0.0f;
    a->minDistance = 2.0f;
    a->maxDistance = 80.0f;
}
// ---------------------------------------------------------------- interface

void attachCanvas(SceneObject* o, bool worldSpace) {
    if (!o) return;
    // Called for its effect, so that the object has its rectangle before the canvas is added; the
    // result isn't needed.
    eng::RectTransform::of(o);
    auto* c = o->addComponent<eng::Canvas>();
    c->setRenderMode(worldSpace ? eng::RenderMode::WorldSpace : eng::RenderMode::ScreenSpaceOverlay);
    // Only a screen canvas is scaled to the window; one in the world keeps the size its transform
    // gives it.
    if (!worldSpace) o->addComponent<eng::CanvasScaler>();
}

void attachImage(SceneObject* o, const eng::Vector2& size, const std::string& sprite, const Color& color) {
    if (!o) return;
    eng::RectTransform::of(o)->setSizeDelta(size);
    auto* img = o->addComponent<eng::Image>();
    // An empty name skips the lookup and leaves the image without a sprite of its own.
    if (!sprite.empty()) img->setSprite(eng::UiSprites::get(sprite));
    img->setColor(color);
    // Images and labels made here let pointer hits through; anything meant to be clicked has to
    // switch this back on.
    img->raycastTarget = false;
}

void attachText(SceneObject* o, const eng::Vector2& size, int fontSize, const Color& color,
                const std::string& text) {
    if (!o) return;
    eng::RectTransform::of(o)->setSizeDelta(size);
    auto* t = o->addComponent<eng::Text>();
    t->setText(text);
    t->setFontSize(fontSize);
    t->setColor(color);
    t->alignment = eng::TextAnchor::MiddleCenter;
    t->horizontalOverflow = eng::Text::HorizontalOverflow::Overflow;
    t->verticalOverflow = eng::Text::VerticalOverflow::Overflow;
    t->raycastTarget = false;
}
// ---------------------------------------------------------------- animation

void attachAnimator(SceneObject* model, anim::Kind kind) {
    // The controller is fetched by kind, so whatever belongs to one enemy should live in its
    // Animator and not in the controller.
    if (model) model->addComponent<eng::Animator>(anim::sharedController(kind));
}
}  // namespace content
