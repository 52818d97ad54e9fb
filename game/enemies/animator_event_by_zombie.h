#pragma once
// Links a zombie's animation clips back to its logic: the strikes, the
// throw, the strike voices and the choice of the next attack. Sits on the
// child that carries the animator; its parent carries the zombie.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class Animator;
class AudioSource;
}  // namespace eng
namespace kit {
class FPSPlayer;
}

namespace game {

class EnemyClips;
class EnemyZombie;
class NPCAttack;

class AnimatorEventByZombie : public eng::Component {
    VS_COMPONENT(AnimatorEventByZombie)
  public:
    static constexpr float kHardStrikeFactor = 1.2f;

    eng::Ref<NPCAttack> npcAttack;
    eng::Ref<kit::FPSPlayer> playerScr;
    eng::Ref<EnemyZombie> enemyScr;
    eng::Ref<eng::Animator> ani;
    std::string aniState = "AniState";
    eng::Ref<EnemyClips> enemyAudioClips;
    eng::Ref<eng::AudioSource> audioSource;

    void Attack1();
    void Attack2();
    void Attack3();
    void AttackRanged();
    void PlayAudioAttack1();
    void PlayAudioAttack2();
    void PlayAudioAttack3();
    void ChangeAttackAni();

    void onStart() override;
    void onCloned(const eng::CloneMap& map) override;

  private:
    void findParts();
    void strike(float factor);
    void voice(int index);
};

}  // namespace game
