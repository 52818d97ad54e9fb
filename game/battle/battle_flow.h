#pragma once
// Starting a Normal battle and going home, as the results and revive screens
// ask for them: a battle runs from the loading panel to the results and on.
namespace game {

class BattleFlow {
  public:
    // The battle of "Last_Level_Alliance": home music off, the old battle's
    // enemies removed, the scene variant chosen (the level for levels 0-5,
    // else random) and stored in "Last_Map", and its scene loaded behind the
    // loading panel.
    static void startGame();
    // Back to the home screen (the home scene, loaded directly, and its music).
    static void enterHome();
    // The variant a level plays on (random from level 6 on).
    static int chooseVariant(int level);

    static constexpr int kHomeScene = 1;
    static constexpr int kFirstBattleScene = 2;
};

}  // namespace game
