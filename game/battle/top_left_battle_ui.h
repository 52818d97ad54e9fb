#pragma once
// The top-left status panel of a battle: the health bar with its number, the
// enemy counter, the ammunition counter and the auto-fire toggle; a hit that
// takes the health below a half or a fifth plays the heartbeat.
//
// Children, by name: "hp/number", "hp/green" (the bar; its width is the full
// length), "enemy/Text", "bullet/Text" and the toggle "autoFire".
//
// m_hp is the player's health in this battle (reset at each battle start,
// following damage, healing and the revive); the star rating reads it.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class Image;
class Text;
class Toggle;
}  // namespace eng

namespace game {

struct BattleStats;

class topLeftBattleUI : public eng::Component {
    VS_COMPONENT(topLeftBattleUI)
  public:
    static inline eng::Ref<topLeftBattleUI> m_this;

    // Bar colours: healthy (60 % and more), hurt, and critical (below 20 %).
    static constexpr eng::Color kHealthy{0.0f, 1.0f, 55.0f / 255.0f, 1.0f};
    static constexpr eng::Color kHurt{1.0f, 1.0f, 55.0f / 255.0f, 1.0f};
    static constexpr eng::Color kCritical{223.0f / 255.0f, 0.0f, 0.0f, 1.0f};
    static constexpr float kColorSeconds = 0.5f;

    eng::Ref<eng::Text> hpNumber;
    eng::Ref<eng::Image> hpGreen;
    float hpOrgLength = 0;
    float hpMax = 100;
    eng::Ref<eng::Text> enemyText;
    eng::Ref<eng::Text> bulletText;
    float m_hp = 100;
    eng::Ref<eng::Toggle> toggleAutoMaticFire;

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;
    void inspect(eng::Inspector& in) override;

    void SetAuto(bool on);
    void setHp(float number, float max);
    void heart(float hp, float damage);
    void ResetHpBar();
    // The kill counter, "killed/total".
    void showKills(const BattleStats& stats);
    void setBulletNumber(int number, int max);
    void setBulletShow(bool show);

    // The colour the bar heads for at that health.
    static eng::Color barColor(float number, float maximum);
    // Health as the label shows it (100, 57.5).
    static std::string hpLabel(float number);
};

}  // namespace game
