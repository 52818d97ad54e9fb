// The music and sound manager: switches, battle tracks, heartbeat repeat, danger warning, lost sources.
#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "game/audio/bgmusic_m.h"
#include "game/data/data_base.h"

namespace {

using game::bgmusicM;

// One sample per millisecond at a rate of 1000 keeps the data small and the length easy to check:
// 0.5 s is 500 samples.
eng::AudioClipPtr clip(const char* name, float seconds) {
    return eng::AudioClip::fromSamples(name, std::vector<float>(static_cast<size_t>(seconds * 1000), 0.1f), 1,
                                       1000);
}

// The manager takes its switches from the dataBase component and its effect sources from the
// fields filled here. Music clips last 30 s, longer than the ten seconds between battle tracks;
// effect clips last 0.5 or 1 s, and the timings below count on that.
class MusicTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Random::seed(7);
        auto* root = eng::SceneObject::create("PersistentRoot");
        db = root->addComponent<game::dataBase>();
        auto* o = eng::SceneObject::create("bgmusicM", root);
        music = o->addComponent<bgmusicM>();
        music->bgm = clip("home", 30);
        music->sceneBg = {clip("b0", 30), clip("b1", 30), clip("b2", 30)};
        music->heartBeat = source(o, "HeartBeat", 0.5f);
        music->dangeAS = source(o, "Danger", 1.0f);
        music->buyAS = source(o, "Buy", 0.5f);
        music->buttonAudioSource = source(o, "Button", 1.0f);
    }
    eng::AudioSource* source(eng::SceneObject* parent, const char* name, float seconds) {
        auto* s = eng::SceneObject::create(name, parent)->addComponent<eng::AudioSource>();
        s->playOnAwake = false;
        s->clip = clip(name, seconds);
        return s;
    }
    void run(float seconds) {
        int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) engine.step(1.0f / 60.0f);
    }
    eng::Engine engine;
    game::dataBase* db = nullptr;
    bgmusicM* music = nullptr;
};

TEST_F(MusicTest, SoundsFollowTheEffectSwitchAndMusicTheMusicSwitch) {
    db->musicEffectOpen = 0;
    music->playBuyAS();
    music->playHeartBeat();
    music->playButtonSound();
    engine.step(1.0f / 60.0f);
    EXPECT_FALSE(music->buyAS->isPlaying());
    EXPECT_FALSE(music->heartBeat->isPlaying());
    // Zero means that no repeat is waiting: with the switch off, the warning does not even start
    // the four-second clock.
    EXPECT_EQ(music->heartBeatTime, 0.0f);
    music->enterHome();
    engine.step(1.0f / 60.0f);
    ASSERT_TRUE(music->m_homeAudioSource);
    EXPECT_TRUE(music->m_homeAudioSource->isPlaying());
    EXPECT_TRUE(music->m_homeAudioSource->loop);

    db->bgMusicOpen = 0;
    music->updateHomeBGM();
    EXPECT_FALSE(music->m_homeAudioSource->isPlaying());
    db->musicEffectOpen = 1;
    music->playButtonSound();
    // No frame runs after the press, so the position read is still the one the sound started from,
    // kButtonSoundStart.
    EXPECT_NEAR(music->buttonAudioSource->time(), bgmusicM::kButtonSoundStart, 0.02f);
}

TEST_F(MusicTest, BattleTracksStartEveryTenSecondsOnlyWithTheMusicSwitchOn) {
    music->enterBattle();
    run(9.9f);
    // -1 stands for no track started so far; the first is due at 10 s, between this check and the
    // next at 10.1 s.
    EXPECT_EQ(music->lastBattleTrack(), -1);
    run(0.2f);
    ASSERT_TRUE(music->m_battleAudioSource);
    EXPECT_TRUE(music->m_battleAudioSource->isPlaying());
    EXPECT_FALSE(music->m_battleAudioSource->loop);
    EXPECT_GE(music->lastBattleTrack(), 0);

    // Switched off: the clock keeps running, no new track starts.
    db->bgMusicOpen = 0;
    // Stopped by hand because the 30 s clip would still be playing after the next ten seconds and
    // hide whether a new one had started.
    music->m_battleAudioSource->stop();
    run(10.0f);
    EXPECT_FALSE(music->m_battleAudioSource->isPlaying());
    EXPECT_LT(music->timeCount, 1.0f);

    music->leaveBattle();
    db->bgMusicOpen = 1;
    run(11.0f);
    EXPECT_FALSE(music->m_battleAudioSource->isPlaying());
}

TEST_F(MusicTest, ADestroyedBattleSourceOrMissingClipsAreSkippedAndReplaced) {
    music->enterBattle();
    run(10.1f);
    ASSERT_TRUE(music->m_battleAudioSource);
    music->m_battleAudioSource->gameObject()->destroyImmediate();
    EXPECT_FALSE(music->m_battleAudioSource);
    // The destroyed source leaves an empty handle, and the next ten-second turn fills it with a
    // new source.
    run(10.1f);
    ASSERT_TRUE(music->m_battleAudioSource);
    EXPECT_TRUE(music->m_battleAudioSource->isPlaying());

    music->sceneBg = {nullptr};
    music->bgm = nullptr;
    music->m_homeAudioSource.reset();
    music->heartBeat->clip = nullptr;
    run(10.1f);
    music->enterHome();
    music->playHeartBeat();
    run(5.0f);
    EXPECT_FALSE(music->m_homeAudioSource->isPlaying());
}

TEST_F(MusicTest, HeartbeatRepeatsOnceFourSecondsLaterAndHonoursTheSwitch) {
    music->playHeartBeat();
    run(1.0f);
    EXPECT_FALSE(music->heartBeat->isPlaying());  // the 0.5 s beat ended
    run(2.5f);
    music->playHeartBeat();  // a second warning restarts the 4 s
    // 3.5 s after the second warning no repeat has come; 0.6 s more makes 4.1 s, inside the beat
    // that runs from 4.0 to 4.5 s.
    run(3.5f);
    EXPECT_FALSE(music->heartBeat->isPlaying());
    run(0.6f);
    EXPECT_TRUE(music->heartBeat->isPlaying());
    run(6.0f);
    EXPECT_FALSE(music->heartBeat->isPlaying());

    // Switched off between the warning and its repeat: no repeat.
    music->playHeartBeat();
    run(1.0f);
    db->musicEffectOpen = 0;
    // 1.0 + 3.1 = 4.1 s, the point at which the repeat was heard above; the switch therefore
    // counts when the repeat falls due, not just at the warning.
    run(3.1f);
    EXPECT_FALSE(music->heartBeat->isPlaying());
    EXPECT_EQ(music->heartBeatTime, 0.0f);
}

TEST_F(MusicTest, DangerPlaysThreeTimesUnlessHomeCancelsIt) {
    music->PlayDangeAS();
    // The clip lasts 1 s, so 1.5 s in is half way through the second play, 2.5 s half way through
    // the third, and at 3.5 s all three are over.
    run(1.5f);
    EXPECT_TRUE(music->dangeAS->isPlaying());
    EXPECT_NEAR(music->dangeAS->time(), 0.5f, 0.05f);  // the second play
    run(1.0f);
    EXPECT_NEAR(music->dangeAS->time(), 0.5f, 0.05f);  // the third
    run(1.0f);
    EXPECT_FALSE(music->dangeAS->isPlaying());

    music->PlayDangeAS();
    run(0.5f);
    music->enterHome();
    // 1.5 s after the start, when the second play would be half way through had enterHome not
    // cancelled it.
    run(1.0f);
    EXPECT_FALSE(music->dangeAS->isPlaying());
}

}  // namespace
