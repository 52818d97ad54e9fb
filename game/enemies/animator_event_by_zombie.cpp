/*
 * Carries a zombie's clip events to its strikes, voices, throws and attack choice. Each event
 * starts with findParts, which fills empty references from the parent, the player lookup and then
 * the zombie itself. Strikes and throws are dropped once the zombie is dying.
 */
#include "game/enemies/animator_event_by_zombie.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "game/battle/pool_behaviour.h"
#include "game/enemies/animator_ai.h"
#include "game/enemies/enemy_clips.h"
#include "game/enemies/enemy_zombie.h"
#include "game/enemies/npc_attack.h"
#include "game/enemies/player_ref.h"
#include "kit/fps_player.h"

namespace game {

VS_METHOD(AnimatorEventByZombie, Attack1);
VS_METHOD(AnimatorEventByZombie, Attack2);
VS_METHOD(AnimatorEventByZombie, Attack3);
VS_METHOD(AnimatorEventByZombie, AttackRanged);
VS_METHOD(AnimatorEventByZombie, PlayAudioAttack1);
VS_METHOD(AnimatorEventByZombie, PlayAudioAttack2);
VS_METHOD(AnimatorEventByZombie, PlayAudioAttack3);
VS_METHOD(AnimatorEventByZombie, ChangeAttackAni);

void AnimatorEventByZombie::findParts() {
    if (eng::SceneObject* parent = gameObject()->parent()) {
        if (!npcAttack) npcAttack = parent->getComponent<NPCAttack>();
        if (!enemyScr) enemyScr = parent->getComponent<EnemyZombie>();
    }
    if (!playerScr) playerScr = findPlayerComponent();
    // The zombie has to be found first, since its animator, clips and audio source are taken from
    // it; fields that are already set are kept.
    if (EnemyZombie* z = enemyScr.get()) {
        if (!ani) ani = z->animator;
        if (!enemyAudioClips) enemyAudioClips = z->enemyAudioClips;
        if (!audioSource) audioSource = z->enemyAudio;
    }
}

void AnimatorEventByZombie::onStart() {
    findParts();
}

// Scales the zombie's own multiplier: with multipleAttack at 1.5, Attack3 passes 1.5 * 1.2 = 1.8,
// while Attack1 and Attack2 pass 1.5.
void AnimatorEventByZombie::strike(float factor) {
    findParts();
    EnemyZombie* z = enemyScr.get();
    if (NPCAttack* a = npcAttack.get(); a && z && !z->dying()) a->MeleeAttack(z->multipleAttack * factor);
}

void AnimatorEventByZombie::Attack1() {
    strike(1);
}
void AnimatorEventByZombie::Attack2() {
    strike(1);
}
void AnimatorEventByZombie::Attack3() {
    strike(kHardStrikeFactor);
}

void AnimatorEventByZombie::voice(int index) {
    findParts();
    EnemyClips* c = enemyAudioClips.get();
    eng::AudioSource* src = audioSource.get();
    if (!c || !src) return;
    // Any index other than 0 or 1 selects attack2; an empty clip leaves the event silent.
    const eng::AudioClipPtr& clip = index == 0 ? c->attack0 : index == 1 ? c->attack1 : c->attack2;
    if (clip) src->playOneShot(clip);
}

void AnimatorEventByZombie::PlayAudioAttack1() {
    voice(0);
}
void AnimatorEventByZombie::PlayAudioAttack2() {
    voice(1);
}
void AnimatorEventByZombie::PlayAudioAttack3() {
    voice(2);
}

void AnimatorEventByZombie::ChangeAttackAni() {
    findParts();
    AnimatorAI::AnimatorRandom(ani.get(), aniState, {5, 6, 7}, {45, 40, 15});
}

void AnimatorEventByZombie::AttackRanged() {
    findParts();
    EnemyZombie* z = enemyScr.get();
    PoolBehaviour* pools = PoolBehaviour::instance.get();
    // The throw aims at the zombie's playerObj, so an unresolved playerScr does not stop it.
    if (!z || z->dying() || !pools || !z->throwPoint || !z->playerObj) return;
    eng::Transform* from = &z->throwPoint->transform();
    eng::Transform* to = &z->playerObj->transform();
    // Splits the throws about evenly between the two missile pools; a draw of exactly 0.5 takes
    // the second.
    if (eng::Random::value() > 0.5f)
        pools->AddMissileZombie(from->position(), from, to, z);
    else
        pools->AddMissileCocoZombie(from->position(), from, to, z);
}

// playerScr is left out because it comes from the player lookup, not from the zombie's own
// hierarchy.
void AnimatorEventByZombie::onCloned(const eng::CloneMap& map) {
    map.remap(npcAttack);
    map.remap(enemyScr);
    map.remap(ani);
    map.remap(enemyAudioClips);
    map.remap(audioSource);
}

}  // namespace game
