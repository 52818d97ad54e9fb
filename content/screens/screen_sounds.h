#pragma once
// The calls and jingles of the music manager that the shared sound catalogue
// does not have (purchase, "let's go", danger siren, win calls, heartbeat,
// countdown tick, results jingles), synthesized here and registered as audio
// clips under their resource paths.
#include <string>
#include <vector>

namespace content::screens {

namespace sound {
inline constexpr const char* kBuy = "Audio/UI/Buy";
inline constexpr const char* kLetsGo = "Audio/Voice/LetsGo";
inline constexpr const char* kDanger = "Audio/Voice/Danger";
inline constexpr const char* kWin0 = "Audio/Voice/Win0";
inline constexpr const char* kWin1 = "Audio/Voice/Win1";
inline constexpr const char* kHeartBeat = "Audio/UI/HeartBeat";
inline constexpr const char* kTimeTick = "Audio/UI/TimeTick";
inline constexpr const char* kWinJingle = "Audio/Jingle/Win";
inline constexpr const char* kLoseJingle = "Audio/Jingle/Lose";
// From the shared catalogue.
inline constexpr const char* kClick = "Audio/UIClick";
inline constexpr const char* kDeath = "Audio/Death";
inline constexpr const char* kHomeMusic = "Audio/Music/Home";
inline constexpr const char* kBattleMusic[3] = {"Audio/Music/Battle0", "Audio/Music/Battle1",
                                                "Audio/Music/Battle2"};
}  // namespace sound

// Samples in [-1, 1] at kSoundRate, mono.
inline constexpr int kSoundRate = 22050;
std::vector<float> synthesize(const std::string& path);
// Paths synthesize() knows.
const std::vector<std::string>& screenSoundPaths();
// Registers them (and any catalogue sound not registered yet) as clip resources.
void registerScreenSounds();

}  // namespace content::screens
