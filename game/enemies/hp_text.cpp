/*
 * Plays one damage number from Init() to release(). Init() resets the pooled object, starts the
 * fade and growth tweens, then draws a kind of drift for SetType(). The end of the fade calls
 * release(), which hands the object back to the pool. A shared list holds the numbers being shown,
 * and setLive() keeps it in step with each number's own flag.
 */
#include "game/enemies/hp_text.h"

#include <string>

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/gfx/camera.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "game/battle/pool_behaviour.h"
#include "game/player/battle_ui.h"

namespace game {

namespace {
std::vector<eng::Ref<HPText>>& liveNumbers() {
    static std::vector<eng::Ref<HPText>> list;
    return list;
}
}  // namespace

std::vector<HPText*> HPText::alive() {
    auto& list = liveNumbers();
    // References to destroyed numbers are dropped first, so the pointers handed out are not null.
    std::erase_if(list, [](const eng::Ref<HPText>& r) { return !r; });
    std::vector<HPText*> out;
    for (auto& r : list) out.push_back(r.get());
    return out;
}

void HPText::setLive(bool on) {
    // release() and onDisable() may both take the same number off; the flag makes the second call
    // do nothing and keeps a number from being listed twice.
    if (on == live_) return;
    live_ = on;
    auto& list = liveNumbers();
    if (on)
        list.emplace_back(this);
    else
        std::erase_if(list, [this](const eng::Ref<HPText>& r) { return !r || r.get() == this; });
}

void HPText::onDisable() {
    setLive(false);
}

void HPText::faceCamera() {
    // Takes over the camera's rotation instead of aiming at its position, so the text stays
    // parallel to the screen.
    if (eng::Camera* cam = eng::Camera::main()) transform().setRotation(cam->transform().rotation());
}

void HPText::Init(float damage, bool bHeadShoot) {
    if (!text) text = gameObject()->getComponent<eng::Text>();
    eng::Text* t = text.get();
    if (!t) return;
    // Tweens left from an earlier use must go first, or an old fade could release the number in
    // the middle of its new run.
    eng::Tween::kill(gameObject());
    setLive(true);
    t->setText(std::to_string(static_cast<long long>(damage)));
    faceCamera();
    transform().setLocalPosition({});
    transform().setLocalScale({1, 1, 1});
    // The callback holds a reference, not this, so it does nothing if the number is gone when the
    // fade ends.
    eng::Ref<HPText> self(this);
    t->setColor(bHeadShoot ? kHeadShotColor : kNormalColor);
    // The fade lasts the whole aniTime and the other tweens no longer than that, so its end can
    // close the number's life.
    eng::Tween::alpha(
        gameObject(), [t] { return t->color(); }, [t](eng::Color c) { t->setColor(c); }, 0.0f, aniTime)
        .setEase(eng::Ease::InQuint)
        .onComplete([self] {
            if (HPText* h = self.get()) h->release();
        });
    bMltyple = bHeadShoot;
    // Must be set before SetType(), which adds the drift to the current local position.
    transform().setLocalPosition({0, 100, 20});
    transform().setLocalScale({0, 0, 0});
    if (bHeadShoot) {
        t->fontStyle = eng::Text::FontStyle::BoldItalic;
        targetScale_ = eng::Random::range(1.5f, 2.0f);
        eng::Tween::scale(transform(), targetScale_, aniTime).setEase(eng::Ease::OutBack);
    } else {
        t->fontStyle = eng::Text::FontStyle::Normal;
        targetScale_ = eng::Random::range(1.0f, 1.5f);
        eng::Tween::scale(transform(), targetScale_, aniTime * 0.5f).setEase(eng::Ease::OutQuart);
    }
    // Negative draws fold to 0, so -2, -1 and 0 all give MOVEUP, which makes it likelier than the
    // other kinds.
    int kind = eng::Random::range(-2, 4);
    aniType = static_cast<TextAniType>(kind < 0 ? 0 : kind);
    SetType();
}

void HPText::SetType() {
    auto side = [] {
        return eng::Random::value() < 0.5f ? eng::Random::range(120.0f, 180.0f) : -eng::Random::range(120.0f, 180.0f);
    };
    float x = 0, y = 0, duration = aniTime;
    switch (aniType) {
        case TextAniType::MOVEUP:
        case TextAniType::JUMP0:
            x = static_cast<float>(eng::Random::range(-50, 50));
            y = static_cast<float>(eng::Random::range(140, 180));
            break;
        case TextAniType::MOVEDOWN:
            x = eng::Random::value() < 0.5f ? eng::Random::range(120.0f, 180.0f)
                                            : static_cast<float>(eng::Random::range(-180, -119));
            y = static_cast<float>(eng::Random::range(-20, 20));
            break;
        case TextAniType::JUMP1:
            x = side();
            y = static_cast<float>(eng::Random::range(-20, 20));
            break;
    }
    // The jumps are quick: with aniTime 1 they arrive after 0.2 s and then stand still while the
    // fade goes on.
    if (aniType == TextAniType::JUMP0 || aniType == TextAniType::JUMP1) duration = aniTime / 5;
    // From the start at (0, 100, 20), a drift of x 30 and y 160 ends at (30, 260, 20).
    eng::Tween::moveLocal(transform(), transform().localPosition() + eng::Vector3{x, y, 0}, duration)
        .setEase(eng::Ease::OutExpo);
}

void HPText::onLateFrame() {
    // Repeated each frame because both the camera and the enemy carrying the number can turn.
    faceCamera();
}

void HPText::release() {
    eng::Tween::kill(gameObject());
    setLive(false);
    // Stays null without a HUD or its hpPool; the number then gets no new parent from here.
    eng::Transform* rest = nullptr;
    if (battleUI* ui = battleUI::instance.get(); ui && ui->hpPool) rest = &ui->hpPool->transform();
    if (PoolBehaviour* pools = PoolBehaviour::instance.get()) {
        pools->RemoveHPText(gameObject(), rest);
    } else {
        // With no pool manager the number is parked and switched off here.
        transform().setParent(rest, false);
        gameObject()->setActive(false);
    }
}

void HPText::onAncestorDestroying() {
    // The enemy carrying the number goes: the number goes back to its pool now.
    if (gameObject()->activeSelf()) release();
}

void HPText::onCloned(const eng::CloneMap& map) {
    map.remap(text);
}

void HPText::inspect(eng::Inspector& in) {
    int type = static_cast<int>(aniType);
    in.readOnly("aniType", type);
    in("aniTime", aniTime);
    in.readOnly("bMltyple", bMltyple);
}

}  // namespace game
