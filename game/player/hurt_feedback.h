#pragma once
// What a hit on the player shows: a red flash on the screen's edges, as
// strong as the hit was hard, and for a hit with an attacker an arc around the
// crosshair on the attacker's side, turned with the view while it fades (up:
// ahead, right: to the right, down: behind). Up to kMarks attackers show at
// once; a new hit from where a mark already points renews that mark. It
// listens to the player's onHurt.
#include <array>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class Image;
class Transform;
}  // namespace eng
namespace kit {
class FPSPlayer;
struct PlayerHurt;
}  // namespace kit

namespace game {

class HurtFeedback : public eng::Component {
    VS_COMPONENT(HurtFeedback)
  public:
    static constexpr int kMarks = 4;
    static constexpr float kMarkSeconds = 1.6f;
    static constexpr float kFlashSeconds = 0.35f;

    eng::Ref<eng::Image> flash;                   // child "flash" when not set
    std::array<eng::Ref<eng::Image>, kMarks> marks;  // children "mark0".."mark3" when not set
    float radius = 150;                           // the arcs' distance from the crosshair, canvas units

    // Where `source` lies seen from a view at `eye` looking along `forward`, in
    // degrees about the crosshair: 0 ahead, 90 right, -90 left, +-180 behind
    // (heights do not count). 0 for a source at the eye.
    static float bearing(const eng::Vector3& eye, const eng::Vector3& forward, const eng::Vector3& source);

    void hurt(const kit::PlayerHurt& h);
    float flashAlpha() const;
    // The marks showing now and their bearings (for tests and the driver).
    int marksShown() const;
    float markBearing(int i) const;

    void onCreate() override;
    void onFrame() override;
    void inspect(eng::Inspector& in) override;

  private:
    struct Mark {
        eng::Vector3 source;
        float left = 0;
        float bearing = 0;
    };
    void subscribe();
    void apply();
    eng::Transform* view() const;
    std::array<Mark, kMarks> marks_{};
    float flashLeft_ = 0;
    float flashPeak_ = 0;
    eng::Ref<kit::FPSPlayer> player_;
};

}  // namespace game
