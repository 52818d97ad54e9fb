#include <gtest/gtest.h>

#include <cmath>

#include "content/audio/sound_synth.h"
#include "content/screens/screen_sounds.h"
#include "content/weapons/weapon_sounds.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace {

TEST(SoundSynth, EverySoundIsAudibleFiniteAndInRange) {
    for (const auto& e : content::audio::soundCatalogue()) {
        auto b = e.make();
        ASSERT_FALSE(b.samples.empty()) << e.path;
        float peak = 0, energy = 0;
        for (float s : b.samples) {
            ASSERT_TRUE(std::isfinite(s)) << e.path;
            peak = std::max(peak, std::fabs(s));
            energy += s * s;
        }
        EXPECT_LE(peak, 1.0f) << e.path;
        EXPECT_GT(peak, 0.3f) << e.path;
        EXPECT_GT(energy / static_cast<float>(b.samples.size()), 1e-4f) << e.path;
    }
}

// Clips are timed from these lengths without being synthesised (headless).
TEST(SoundSynth, AnnouncedLengthsMatchWhatIsMade) {
    int announced = 0;
    for (const auto& e : content::audio::soundCatalogue()) {
        if (!e.frames) continue;
        ++announced;
        EXPECT_EQ(e.frames(), e.make().samples.size()) << e.path;
    }
    EXPECT_GE(announced, 4) << "the music loops announce their lengths";
}

TEST(SoundSynth, MusicLoopsAreLongSeamlessLoopsAndDiffer) {
    std::vector<content::audio::SampleBuffer> loops{content::audio::battleMusic(0), content::audio::battleMusic(1),
                                                    content::audio::battleMusic(2), content::audio::homeMusic()};
    for (size_t i = 0; i < loops.size(); ++i) {
        EXPECT_TRUE(loops[i].loop);
        EXPECT_GT(loops[i].seconds(), 10.0f);
        // The wrap point has no click: the last and first samples are close.
        EXPECT_LT(std::fabs(loops[i].samples.back() - loops[i].samples.front()), 0.25f) << i;
        for (size_t k = 0; k < i; ++k) EXPECT_NE(loops[i].samples.size() == loops[k].samples.size() && loops[i].samples == loops[k].samples, true);
    }
    // Same call, same sound: nothing draws from the game's random stream.
    EXPECT_EQ(content::audio::explosion().samples, content::audio::explosion().samples);
}

// A sound started early (the home music while the window opens) is the one its
// clip plays, made once; the others are made when needed as before.
TEST(SoundSynth, ASoundMadeAheadIsTheOneItsClipPlays) {
    const std::string home = "Audio/Music/Home", battle = "Audio/Music/Battle1";
    content::audio::makeAhead(home);
    content::audio::makeAhead(home);  // once is enough
    content::audio::makeAhead("Audio/No/Such");
    content::audio::registerSounds();
    auto clip = eng::Resources::load<eng::AudioClip>(home);
    auto other = eng::Resources::load<eng::AudioClip>(battle);
    ASSERT_TRUE(clip && other);
    const std::vector<float> made = content::audio::homeMusic().samples;
    ASSERT_EQ(clip->frames(), made.size());
    for (size_t i = 0; i < made.size(); i += 997) EXPECT_NEAR(clip->sample(i, 0), made[i], 1.0f / 16384) << i;
    EXPECT_EQ(other->frames(), content::audio::battleMusic(1).samples.size());
    EXPECT_NEAR(other->sample(5000, 0), content::audio::battleMusic(1).samples[5000], 1.0f / 16384);
}

// Without a sound device a clip is timed by the length it announces, so every
// registered sound must announce the length it is made to, and be made only
// when its samples are wanted.
TEST(SoundSynth, RegisteredSoundsAnnounceTheLengthTheyAreMadeTo) {
    eng::Engine engine;
    int errors = 0;
    const int listener =
        eng::log::addListener([&](eng::LogLevel l, const std::string&) { errors += l == eng::LogLevel::Error; });
    content::weapons::registerWeaponSounds();
    content::screens::registerScreenSounds();
    std::vector<std::string> paths{"Audio/Weapons/GrenadeBounce"};
    for (const content::weapons::WeaponDef& w : content::weapons::weaponOrder())
        for (const char* which : {"Fire", "Reload", "Reload2", "Empty", "Draw"})
            paths.push_back(content::weapons::soundPath(w, which));
    for (const std::string& path : content::screens::screenSoundPaths()) paths.push_back(path);
    int checked = 0;
    for (const std::string& path : paths) {
        if (!eng::Resources::has<eng::AudioClip>(path)) continue;
        auto clip = eng::Resources::load<eng::AudioClip>(path);
        ASSERT_TRUE(clip) << path;
        EXPECT_GT(clip->frames(), 0u) << path;
        EXPECT_FALSE(clip->ready()) << path << ": made to tell its length";
        (void)clip->samples();
        EXPECT_EQ(errors, 0) << path << ": made to another length than it announced";
        ++checked;
    }
    EXPECT_GT(checked, 50);
    eng::log::removeListener(listener);
}

}  // namespace
