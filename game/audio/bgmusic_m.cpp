/*
 * Plays the home music, picks battle tracks on a timer and plays one-shot sounds, asking the
 * profile's switches as it goes. The home and battle sources are made on first need as children of
 * this object and kept as weak handles; the other sources are not created here. enterBattle() and
 * leaveBattle() set the state that onFrame() reads to run the track timer, and onFrame() also
 * counts down to the heart beat's repeat.
 */
#include "game/audio/bgmusic_m.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "game/data/data_base.h"

namespace game {

void bgmusicM::onCreate() {
    instance = this;
}

void bgmusicM::onDestroy() {
    // The handle is cleared only by the object it names, so destroying an older manager leaves its
    // successor registered.
    if (instance.get() == this) instance.reset();
}

bool bgmusicM::musicOn() {
    auto* db = dataBase::m_this.get();
    return !db || db->bgMusicOpen == 1;
}

bool bgmusicM::effectsOn() {
    auto* db = dataBase::m_this.get();
    return !db || db->musicEffectOpen == 1;
}

eng::AudioSource* bgmusicM::ownSource(const char* child) {
    eng::SceneObject* o = gameObject()->findChild(child);
    // A child already marked for destruction would soon take its source with it, so a new one is
    // made.
    if (!o || o->destroyPending()) o = eng::SceneObject::create(child, gameObject());
    auto* s = o->getComponent<eng::AudioSource>();
    if (!s) {
        s = o->addComponent<eng::AudioSource>();
        s->playOnAwake = false;
    }
    return s;
}

eng::AudioSource* bgmusicM::homeSource() {
    if (!m_homeAudioSource) {
        auto* s = ownSource("HomeMusic");
        s->clip = bgm;
        s->loop = true;
        m_homeAudioSource = s;
    }
    return m_homeAudioSource.get();
}

eng::AudioSource* bgmusicM::battleSource() {
    if (!m_battleAudioSource) {
        auto* s = ownSource("BattleMusic");
        s->loop = false;
        s->volume = 1.0f;
        m_battleAudioSource = s;
    }
    return m_battleAudioSource.get();
}

void bgmusicM::enterHome() {
    stopAllRoutines();  // a danger warning still repeating
    auto* s = homeSource();
    // homeSource() sets the clip when it makes the source; a bgm assigned after that is picked up
    // here.
    if (!s->clip) s->clip = bgm;
    if (musicOn() && s->clip) {
        s->play();
    } else {
        s->stop();
    }
}

void bgmusicM::updateHomeBGM() {
    auto* s = homeSource();
    if (musicOn() && s->clip) {
        if (!s->isPlaying()) s->play();
    } else {
        s->stop();
    }
}

void bgmusicM::stopBG() {
    if (auto* s = m_homeAudioSource.get()) s->stop();
}

void bgmusicM::enterBattle() {
    state = 1;
    // The first track comes after the full ten seconds, since the timer starts at zero.
    timeCount = 0;
    battleSource();
}

void bgmusicM::leaveBattle() {
    // Stops the picking of new tracks; one already playing is left to run out.
    state = 0;
}

void bgmusicM::onFrame() {
    const float dt = eng::Time::deltaTime();
    if (state == 1) {
        timeCount += dt;
        if (timeCount > kBattleTrackSeconds) {
            // Restarted with the music off too, so switching it on can wait up to ten seconds for
            // a track.
            timeCount = 0;
            if (musicOn()) {
                // With two clips the pick is 0 or 1; clips after the third are not used.
                const int tracks = static_cast<int>(std::min<size_t>(sceneBg.size(), 3));
                const int pick = tracks > 0 ? eng::Random::range(0, tracks) : -1;
                if (pick >= 0 && sceneBg[static_cast<size_t>(pick)]) {
                    auto* s = battleSource();
                    s->clip = sceneBg[static_cast<size_t>(pick)];
                    s->play();
                    lastBattleTrack_ = pick;
                }
            }
        }
    }
    if (heartBeatTime > 0) {
        heartBeatTime -= dt;
        if (heartBeatTime < 0) {
            // Zero ends the countdown, so one playHeartBeat() gives one repeat.
            heartBeatTime = 0;
            playEffect(heartBeat.get());
        }
    }
}

bool bgmusicM::playEffect(eng::AudioSource* s) {
    if (!effectsOn() || !s || !s->clip) return false;
    s->play();
    return true;
}

void bgmusicM::playButtonSound() {
    auto* s = buttonAudioSource.get();
    if (!effectsOn() || !s || !s->clip) return;
    // The start is held to the clip's length for clips shorter than 0.2 s.
    s->setTime(std::min(kButtonSoundStart, s->clip->length()));
    s->play();
}

void bgmusicM::playBuyAS() {
    playEffect(buyAS.get());
}
void bgmusicM::playDieAS() {
    playEffect(dieAS.get());
}
void bgmusicM::playLetsGoAS() {
    playEffect(letsgoAS.get());
}

void bgmusicM::PlayDangeAS() {
    if (playEffect(dangeAS.get())) startRoutine(dangerRepeat(dangeAS));
}

// Plays the warning up to twice more, a clip's length apart. The source, its clip and the switch
// are checked again after each wait because they may have changed meanwhile.
eng::Routine bgmusicM::dangerRepeat(eng::Ref<eng::AudioSource> source) {
    for (int i = 0; i < 2; ++i) {
        float length = source && source->clip ? source->clip->length() : 0.0f;
        co_await eng::waitSeconds(length);
        if (!source || !source->clip || !effectsOn()) co_return;
        source->play();
    }
}

void bgmusicM::playWinAS() {
    // One of the two calls, with equal chance.
    playEffect(eng::Random::range(0, 2) == 0 ? win1.get() : win0.get());
}

void bgmusicM::playHeartBeat() {
    // Left before the timer is set, so a muted beat is not repeated later.
    if (!effectsOn()) return;
    playEffect(heartBeat.get());
    heartBeatTime = kHeartBeatRepeat;
}

void bgmusicM::playTopTimeAS() {
    playEffect(topTimeAS.get());
}
void bgmusicM::PlayWinSource() {
    playEffect(winSource.get());
}
void bgmusicM::PlayLoseSource() {
    playEffect(loseSource.get());
}

void bgmusicM::inspect(eng::Inspector& in) {
    in("state", state);
    in("timeCount", timeCount);
    in("heartBeatTime", heartBeatTime);
    in.readOnly("lastBattleTrack", lastBattleTrack_);
    in.readOnly("homePlaying", m_homeAudioSource && m_homeAudioSource->isPlaying());
    in.readOnly("battlePlaying", m_battleAudioSource && m_battleAudioSource->isPlaying());
}

}  // namespace game
