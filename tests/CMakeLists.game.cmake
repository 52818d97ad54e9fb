# Game tests, one executable per game folder.
vs_test(test_game_data ${CMAKE_CURRENT_SOURCE_DIR}/game/data DEPS game)
vs_test(test_game_screens ${CMAKE_CURRENT_SOURCE_DIR}/game/screens DEPS game content)
