#pragma once
// The placement tags passed with every advert request, naming the screen that asks.
namespace game::ad_place {

// Interstitials.
inline constexpr const char* settlement = "settlement";
inline constexpr const char* setupBattle_to_home = "setupBattle_to_home";
inline constexpr const char* climb_setupBattle_to_home = "climb_setupBattle_to_home";
inline constexpr const char* climb_Settlement_homeClick = "climb_Settlement_homeClick";
inline constexpr const char* climb_Settlement_restartClick = "climb_Settlement_restartClick";
inline constexpr const char* climb_additionChoice_homeClick = "climb_additionChoice_homeClick";
inline constexpr const char* chooseSkill = "chooseSkill";

// Rewarded videos ("settlement" is also the results screens' gold bonus).
inline constexpr const char* home_ui = "home_ui";
inline constexpr const char* weapon_ui = "weapon_ui";
inline constexpr const char* weapon_ak_ads = "weapon_ak_ads";
inline constexpr const char* gain_gun = "gain_gun";
inline constexpr const char* gain_grenade = "gain_grenade";
inline constexpr const char* Addition_Front = "Addition_Front";
inline constexpr const char* Addition_Back = "Addition_Back";

}  // namespace game::ad_place
