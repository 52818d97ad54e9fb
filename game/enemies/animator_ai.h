#pragma once
// Helpers every enemy kind uses to drive the integer parameter of its
// animation state machine, including a weighted random choice.
#include <string>
#include <vector>

namespace eng {
class Animator;
}

namespace game {

struct AnimatorAI {
    AnimatorAI() = delete;

    static inline int standShoot = 3;    // shooting while standing
    static inline int cronchShoot = 11;  // shooting while crouching

    // Sets `aniName` to a value of `listAniChange` chosen with the weights of
    // `listPercentage` (whole percent; lists of unequal length are padded, a
    // sum below 100 may choose 0). Returns the value set. A null animator only
    // draws.
    static int AnimatorRandom(eng::Animator* animator, const std::string& aniName,
                              std::vector<int> listAniChange, std::vector<float> listPercentage);
    // The choice for a given draw a in 0..99 (after padding).
    static int pickWeighted(int a, const std::vector<int>& values, const std::vector<float>& percentages);
    // "AniState" = standShoot or cronchShoot, 50 % each. Returns the value set.
    static int AnimatorAttackRandom(eng::Animator* animator);
    static void AnimatorSetTrigger(eng::Animator* animator, const std::string& aniName);
    // Seconds of the state playing on the layer (0 without an animator).
    static float GetAniClipTime(int layer, eng::Animator* animator);
};

}  // namespace game
