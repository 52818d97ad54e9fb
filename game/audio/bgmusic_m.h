#pragma once
// The music and sound manager on the persistent interface root: the home
// music, the battle music (a random track of three every 10 s), and the
// interface and event sounds. Music follows the profile's music switch,
// sounds its sound-effect switch.
//
// Sources are weak handles: one that is gone (its object destroyed) is made
// again under this object when it is next needed, and a missing clip is
// skipped, so nothing here fails on a half-built scene.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class AudioSource;
}

namespace game {

class bgmusicM : public eng::Component {
    VS_COMPONENT(bgmusicM)
  public:
    static inline eng::Ref<bgmusicM> instance;

    static constexpr float kBattleTrackSeconds = 10.0f;
    static constexpr float kHeartBeatRepeat = 4.0f;
    static constexpr float kButtonSoundStart = 0.2f;

    eng::AudioClipPtr bgm;
    std::vector<eng::AudioClipPtr> sceneBg;
    eng::Ref<eng::AudioSource> m_homeAudioSource;
    eng::Ref<eng::AudioSource> m_battleAudioSource;
    eng::Ref<eng::AudioSource> buttonAudioSource;
    eng::Ref<eng::AudioSource> buyAS;
    eng::Ref<eng::AudioSource> dieAS;
    eng::Ref<eng::AudioSource> letsgoAS;
    eng::Ref<eng::AudioSource> dangeAS;
    eng::Ref<eng::AudioSource> win0;
    eng::Ref<eng::AudioSource> win1;
    eng::Ref<eng::AudioSource> heartBeat;
    eng::Ref<eng::AudioSource> topTimeAS;
    eng::Ref<eng::AudioSource> winSource;
    eng::Ref<eng::AudioSource> loseSource;
    std::int32_t state = 0;
    float timeCount = 0;
    float heartBeatTime = 0;

    void onCreate() override;
    void onDestroy() override;
    void onFrame() override;
    void inspect(eng::Inspector& in) override;

    // Music.
    void enterHome();
    void updateHomeBGM();
    void stopBG();
    void enterBattle();
    void leaveBattle();

    // Sounds (each only with the sound-effect switch on).
    void playButtonSound();
    void playBuyAS();
    void playDieAS();
    void playLetsGoAS();
    void PlayDangeAS();
    void playWinAS();
    void playHeartBeat();
    void playTopTimeAS();
    void PlayWinSource();
    void PlayLoseSource();

    // The switches of the profile (on when there is no profile).
    static bool musicOn();
    static bool effectsOn();

    // Index of the battle track last started (-1 before the first).
    int lastBattleTrack() const { return lastBattleTrack_; }

  private:
    eng::AudioSource* homeSource();
    eng::AudioSource* battleSource();
    // The source on a child of this object, made when it does not exist.
    eng::AudioSource* ownSource(const char* child);
    // Plays a sound source when the effects are on and it has a clip.
    static bool playEffect(eng::AudioSource* s);
    eng::Routine dangerRepeat(eng::Ref<eng::AudioSource> source);
    int lastBattleTrack_ = -1;
};

}  // namespace game
