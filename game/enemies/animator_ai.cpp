/*
 * Draws weighted or even random choices and writes them to an animator's integer parameter, with
 * small wrappers for triggers and clip length. The animator may be null throughout.
 */
#include "game/enemies/animator_ai.h"

#include "engine/anim/animator.h"
#include "engine/core/random.h"

namespace game {

int AnimatorAI::pickWeighted(int a, const std::vector<int>& values, const std::vector<float>& percentages) {
    float sum = 0;
    for (size_t i = 0; i < values.size() && i < percentages.size(); ++i) {
        // Weights add up as the loop goes: with 30 and 70, a draw of 29 takes the first value and
        // 30 the second.
        sum += percentages[i];
        if (static_cast<float>(a) < sum) return values[i];
    }
    return 0;
}

int AnimatorAI::AnimatorRandom(eng::Animator* animator, const std::string& aniName,
                               std::vector<int> listAniChange, std::vector<float> listPercentage) {
    // A value without a weight gets 0 and can never be chosen.
    if (listPercentage.size() < listAniChange.size()) {
        listPercentage.resize(listAniChange.size(), 0.0f);
    } else if (listAniChange.size() < listPercentage.size()) {
        // Surplus weights fall to the first value, or to 0 when there are no values.
        int first = listAniChange.empty() ? 0 : listAniChange.front();
        listAniChange.resize(listPercentage.size(), first);
    }
    int a = eng::Random::range(0, 100);
    int value = pickWeighted(a, listAniChange, listPercentage);
    if (animator) animator->setInteger(aniName, value);
    return value;
}

int AnimatorAI::AnimatorAttackRandom(eng::Animator* animator) {
    int value = eng::Random::range(0, 100) < 50 ? standShoot : cronchShoot;
    if (animator) animator->setInteger("AniState", value);
    return value;
}

void AnimatorAI::AnimatorSetTrigger(eng::Animator* animator, const std::string& aniName) {
    if (animator) animator->setTrigger(aniName);
}

float AnimatorAI::GetAniClipTime(int layer, eng::Animator* animator) {
    return animator ? animator->getCurrentStateInfo(layer).length : 0.0f;
}

}  // namespace game
