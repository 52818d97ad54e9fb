# Game tests, one executable per game folder.
vs_test(test_game_data ${CMAKE_CURRENT_SOURCE_DIR}/game/data DEPS game)
vs_test(test_game_screens ${CMAKE_CURRENT_SOURCE_DIR}/game/screens DEPS game content)
vs_test(test_game_battle ${CMAKE_CURRENT_SOURCE_DIR}/game/battle DEPS game content)
vs_test(test_game_enemies ${CMAKE_CURRENT_SOURCE_DIR}/game/enemies DEPS game content)
vs_test(test_game_player ${CMAKE_CURRENT_SOURCE_DIR}/game/player DEPS game content)
vs_test(test_game_bot ${CMAKE_CURRENT_SOURCE_DIR}/game/bot DEPS strike_app)
vs_test(test_game_presentation ${CMAKE_CURRENT_SOURCE_DIR}/game/presentation DEPS game)
vs_test(test_app ${CMAKE_CURRENT_SOURCE_DIR}/app DEPS strike_app)
