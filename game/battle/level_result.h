#pragma once
// The result of a won Normal level as the level map records it: stars from
// the health left and the time left, the unlock of the next level, and the
// next level's availability for the results screen.
namespace game {

class LevelResult {
  public:
    static constexpr int kLevelCount = 180;

    // 1 star, plus one for more than half the health left, plus one for the time star.
    static int Stars(float hp, bool timeStar);
    // After a win: rates the battle (health of this battle on the status
    // panel, the timer's time star), keeps the best stars of the played level
    // and unlocks the next level when the newest one was won. Returns the stars.
    static int SaveStars();
    // "Last_Level_Alliance" += 1, kept within the levels.
    static void AddOneLevel();
    // The level after the one just played exists and is unlocked.
    static bool NextLevelUnlocked();
};

}  // namespace game
