/*
 * Compares the loaded scene and the registered templates with what the game code looks up on them,
 * and appends one line to the report's errors for each mismatch. Nothing is repaired, and in most
 * cases one problem does not stop the later checks. The scene check finds objects by name in the
 * current scene, so the scene has to be loaded first; the other checks go through Resources, so
 * templates and sounds have to be registered before they run. The clip event table serves two
 * readers: the enemy check here compares it with the built animator clips, and the validator
 * compares it with the authored clip definitions.
 */
#include "content/validate/component_checks.h"

#include <cmath>

#include "content/anim/clip_tables.h"
#include "content/attach.h"
#include "content/audio/sound_synth.h"
#include "content/templates/resource_paths.h"
#include "content/templates/templates.h"
#include "content/validate/content_validator.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"

#include "engine/gfx/blob_shadow.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/light.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/gfx/render_settings.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "kit/kit_layers.h"

namespace content {

using eng::SceneObject;

// Built on the first call and shared by reference afterwards. Kinds are stored as plain ints, so a
// reader casts one side before comparing.
const std::vector<ExpectedClipEvent>& expectedClipEvents() {
    using K = anim::Kind;
    auto k = [](K kind) { return static_cast<int>(kind); };
    // One row per event, so a clip with several events repeats: "ZombieAttack1" has rows at 0.1,
    // 0.3 and 0.9 of its length. Kinds are matched exactly, which is why "Throw" is listed for
    // both RangedZombie and ZombieBossRanged.
    static const std::vector<ExpectedClipEvent> list{
        {k(K::RifleSoldier), "AimFire_AK", "ShootEnd", 0.9f},
        {k(K::RifleSoldier), "CronchFire_AK", "ShootEnd", 0.2f},
        {k(K::RifleSoldier), "Shot_down", "ShootEnd", 0.5f},
        {k(K::RifleSoldier), "Shot_up", "ShootEnd", 0.5f},
        {k(K::RifleSoldier), "WalkFire", "ShootEnd", 0.5f},
        {k(K::RifleSoldier), "Reload_AK", "ReloadEnd", 1.0f},
        {k(K::RocketSoldier), "AimFire_RPG", "ShootRocket", 0.25f},
        {k(K::RocketSoldier), "Reload_RPG", "ReloadEnd", 1.0f},
        {k(K::Zombie), "ZombieAttack1", "Attack1", 0.3f},
        {k(K::Zombie), "ZombieAttack1", "ChangeAttackAni", 0.9f},
        {k(K::Zombie), "ZombieAttack1", "PlayAudioAttack1", 0.1f},
        {k(K::Zombie), "ZombieAttack2", "Attack2", 0.2f},
        {k(K::Zombie), "ZombieAttack2", "ChangeAttackAni", 0.9f},
        {k(K::Zombie), "ZombieAttack2", "PlayAudioAttack2", 0.1f},
        {k(K::Zombie), "StrikeHard", "Attack3", 0.25f},
        {k(K::Zombie), "StrikeHard", "ChangeAttackAni", 0.9f},
        {k(K::Zombie), "StrikeHard", "PlayAudioAttack3", 0.1f},
        {k(K::RangedZombie), "Throw", "AttackRanged", 0.3f},
        {k(K::RangedZombie), "Throw", "PlayAudioAttack1", 0.1f},
        {k(K::ZombieBossRanged), "Throw", "AttackRanged", 0.3f},
        {k(K::Boss), "nan_Shoot", "ShootEnd", 0.5f},
        {k(K::Boss), "nan_RunLeft", "ShootLeft", 0.2f},
        {k(K::Boss), "nan_RunRight", "ShootRight", 0.2f},
    };
    return list;
}

void checkSceneComponents(const std::string& where, ValidationReport& r) {
    auto err = [&](const std::string& what) { r.errors.push_back(where + ": " + what); };
    (void)err;
    // A missing object and a missing component both leave cam null and give the same error. The
    // weapon camera test below then skips its comparison with cam.
    SceneObject* main = SceneObject::find("Main Camera");
    eng::Camera* cam = main ? main->getComponent<eng::Camera>() : nullptr;
    if (!cam)
        err("\"Main Camera\" has no camera");
    else if (eng::Camera::main() != cam)
        err("\"Main Camera\" is not the main camera");
    // The weapon camera needs a strictly greater depth than the main camera, so equal depths fail.
    // It must also clear depth only, because clearing colour would wipe the world already drawn.
    SceneObject* wo = SceneObject::find("FPS Player/Weapon Camera");
    eng::Camera* weapon = wo ? wo->getComponent<eng::Camera>() : nullptr;
    if (!weapon)
        err("\"Weapon Camera\" has no camera");
    else if (cam && (weapon->depth <= cam->depth || weapon->clearFlags != eng::CameraClearFlags::Depth))
        err("\"Weapon Camera\" does not draw over the world");
    SceneObject* sun = SceneObject::find("Directional Light");
    eng::Light* light = sun ? sun->getComponent<eng::Light>() : nullptr;
    if (!light || light->type != eng::LightType::Directional)
        err("\"Directional Light\" has no directional light");
    if (!eng::RenderSettings::get().skybox) err("no sky");
    // A missing map and a map with fewer than 10 mesh renderers give the same error.
    SceneObject* map = SceneObject::find("Map");
    if (!map || map->getComponentsInChildren<eng::MeshRenderer>().size() < 10)
        err("the map draws (almost) nothing");
    // With no map the error above is enough, so colliders are counted only when it exists. Floor
    // colliders count towards the total too: one "terrain" collider plus eight others makes 9 and
    // fails, one more passes.
    if (SceneObject* map = SceneObject::find("Map")) {
        size_t floors = 0, solid = 0;
        for (eng::Collider* c : map->getComponentsInChildren<eng::Collider>()) {
            ++solid;
            if (c->gameObject()->tag() == "terrain") ++floors;
        }
        if (floors == 0 || solid < 10) err("the map has (almost) no colliders");
    }
}

// The root must not be null, since it is used without a test; checkTemplates skips templates that
// fail to load before calling this.
void checkEnemyComponents(const EnemyTemplateInfo& t, const SceneObject* root, ValidationReport& r) {
    auto err = [&](const std::string& what) { r.errors.push_back(std::string(t.path) + ": " + what); };
    (void)err;
    (void)root;
    const SceneObject* model = root->findChild("Model");
    const SceneObject* head = root->findChild("Model/Hips/Spine/Chest/Neck/Head/HeadBox");
    const SceneObject* chest = root->findChild("Model/Hips/Spine/Chest");
    (void)model;
    (void)head;
    (void)chest;
    if (!root->getComponent<eng::CapsuleCollider>()) err("no body capsule");
    // A missing part is skipped here, as the caller reports absent required children by itself.
    // The hit boxes belong on the Enemy layer, while the caller wants the root on the NPC layer.
    for (const SceneObject* part : {head, chest}) {
        if (!part) continue;
        if (!part->getComponent<eng::BoxCollider>() || part->layer() != kit::layers::Enemy)
            err("\"" + part->name() + "\" has no hit box on the enemy layer");
    }
    if (!root->getComponent<eng::Ragdoll>()) err("no ragdoll");
    if (const_cast<SceneObject*>(root)->getComponentsInChildren<eng::Rigidbody>(true).size() < 2)
        err("fewer than two limb bodies");
    const eng::NavMeshAgent* agent = root->getComponent<eng::NavMeshAgent>();
    // Written as a negated "greater than" so that zero, negative and NaN distances all fail.
    if (!agent)
        err("no navigation agent");
    else if (!(agent->stoppingDistance > 0))
        err("the agent's stopping distance is 0 (patrols would never end)");
    if (!root->getComponent<eng::AudioSource>()) err("no audio source");
    // The shadow is optional: only a "shadow" child without its component is an error.
    const SceneObject* shadow = root->findChild("shadow");
    if (shadow && !shadow->getComponent<eng::BlobShadow>()) err("\"shadow\" has no blob shadow");
    if (chest && !chest->getComponent<eng::MeshRenderer>()) err("the chest is not drawn");
    const SceneObject* info = root->findChild("CanvasInfo");
    const eng::Canvas* canvas = info ? info->getComponent<eng::Canvas>() : nullptr;
    if (!canvas || canvas->renderMode() != eng::RenderMode::WorldSpace)
        err("\"CanvasInfo\" is not a world-space canvas");
    const eng::Animator* a = model ? model->getComponent<eng::Animator>() : nullptr;
    // Everything below reads the controller, so the check ends here without one. Keep tests that
    // do not need the animator above this line.
    if (!a || !a->controller()) return err("no animator on \"Model\"");
    const eng::AnimatorController& ctl = *a->controller();
    if (ctl.parameterIndex("AniState") < 0) err("the animator has no \"AniState\"");
    for (const ExpectedClipEvent& e : expectedClipEvents()) {
        if (e.kind != static_cast<int>(t.kind)) continue;
        eng::AnimationClipPtr clip = ctl.findClip(e.clip);
        if (!clip) {
            err(std::string("the animator has no clip \"") + e.clip + "\"");
            continue;
        }
        // Times are fractions of the clip as authored (its length as authored).
        const anim::ClipDef* def = anim::controllerFor(t.kind).clip(e.clip);
        // The authored length is preferred, and the built clip's own length is used only when the
        // table has no such clip. For "StrikeHard" with an authored length of 2 s, "Attack3" at
        // 0.25 is expected at 0.5 s.
        float at = e.fraction * (def ? def->length : clip->length());
        if (!clip->hasEvent(at, e.function))
            err(std::string("clip \"") + e.clip + "\" lacks its \"" + e.function + "\"");
    }
}

void checkPieceComponents(ValidationReport& r) {
    (void)r;
    // Tests one template for a text or an image component, chosen by the flag. A template that
    // does not load is passed over without an error here.
    auto need = [&](const char* path, bool text) {
        SceneObject* o = eng::Resources::loadTemplate(path);
        if (!o) return;
        bool ok = text ? o->getComponent<eng::Text>() != nullptr : o->getComponent<eng::Image>() != nullptr;
        if (!ok) r.errors.push_back(std::string(path) + ": no " + (text ? "text" : "image"));
    };
    need(paths::kLoadingPoint, false);
    need(paths::kPointRed, false);
    need(paths::kHPText, true);
}

void checkSoundResources(ValidationReport& r) {
    (void)r;
    // Only the presence of the clip under its path is tested, so the sounds must be registered
    // before this runs.
    for (const auto& e : audio::soundCatalogue())
        if (!eng::Resources::has<eng::AudioClip>(e.path)) r.errors.push_back("no audio clip at " + e.path);
}

}  // namespace content
