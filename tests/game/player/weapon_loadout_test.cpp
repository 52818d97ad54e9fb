// The weapon switch panel, the Climb weapon upgrades and the drag scrollers.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "content/screens/screens.h"
#include "engine/core/methods.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_selection.h"
#include "game/battle/top_left_battle_ui.h"
#include "game/player/tuo_dong.h"
#include "player_fixture.h"

namespace player_test {
namespace {

// Checks which weapons the switch panel offers and in what order, how a pick reaches the player's
// hand and the saved profile, how upgrades change the weapons' numbers, and how the drag lists
// follow the mouse. Ownership is in db->weapons and loans are in db->tempWeapons; EnterBattle and
// RefreshButton turn them into button order and looks. An open panel stops game time, and a pick
// closes it and starts a weapon change, so tests call settle before they read the weapon in hand.
// The scrollers are plain objects that the tests update by hand after each engine step.
class WeaponLoadoutTest : public PlayerTest {
  protected:
    // Reads the panel's own button list. Each object's name is its slot number, and std::stoi
    // throws on a name that does not begin with one.
    std::vector<int> order() {
        std::vector<int> out;
        for (auto& b : wrap->btnSwitch) out.push_back(std::stoi(b->gameObject()->name()));
        return out;
    }
    // Reads the order the grid shows, to compare with order(). Names without a valid slot are
    // filtered out first, as std::stoi would throw on one like "abc".
    std::vector<int> childOrder() {
        std::vector<int> out;
        for (auto& c : wrap->grid->children())
            if (game::WeaponWrapControl::slotOfName(c->name()) >= 0) out.push_back(std::stoi(c->name()));
        return out;
    }
    // Without a child name this reads the button's own image, with one the image of that child,
    // such as the weapon picture.
    float alphaOf(int slot, const char* child = nullptr) {
        eng::SceneObject* o = wrap->grid->findChild(std::to_string(slot));
        if (child) o = o->findChild(child);
        return o->getComponent<eng::Image>()->alpha();
    }
    // Presses at the button's screen centre through the event system, so the press takes the same
    // way as a player's and needs a finished layout.
    void pressSlot(int slot) {
        eng::SceneObject* o = wrap->grid->findChild(std::to_string(slot));
        frames(1);  // lay out the opened panel
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(eng::UiEventSystem::get().pressAt(
            eng::UiEventSystem::screenCenterOf(*eng::RectTransform::of(o))));
        frames(1);
    }
};

TEST_F(WeaponLoadoutTest, UsableWeaponsComeFirstAndGreyedOnesAfter) {
    // This battle's reward gun is usable too.
    game::RewardInfo row;
    // A reward row counts for this battle when it is marked as received and its time is current;
    // EnterBattle then sets the loan flag for the reward slot.
    row.name = "RewardGun";
    row.getState = true;
    row.timeStr = game::RewardData::TimeText(game::RewardData::Clock::now());
    game::RewardData::rewardInfos = {row};
    wrap->EnterBattle();
    EXPECT_EQ(db->tempWeapons[kReward], 1);

    // Owned (the knife comes with every profile), then the loan, then the rest in grid order.
    ASSERT_EQ(db->weapons[kKnife], 1);
    const std::vector<int> usable = {kShotgun, kScoped, kKnife, kPistol, kScoped2, kReward};
    std::vector<int> expected = usable;
    // Slots run from 16 to 39; those not usable follow in rising order, which makes 24 entries in
    // all.
    for (int s = 16; s < 40; ++s)
        if (std::find(usable.begin(), usable.end(), s) == usable.end()) expected.push_back(s);
    EXPECT_EQ(order(), expected);
    EXPECT_EQ(childOrder(), expected) << "the grid shows them in that order";
    // A usable button is drawn at two thirds with its picture at full strength; a greyed one at 50
    // and 100 of 255.
    EXPECT_FLOAT_EQ(alphaOf(kPistol), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(alphaOf(kPistol, "Image"), 1.0f);
    EXPECT_FLOAT_EQ(alphaOf(kRifle), 50.0f / 255.0f);
    EXPECT_FLOAT_EQ(alphaOf(kRifle, "Image"), 100.0f / 255.0f);

    // Refreshing again keeps the order and leaves other listeners of the buttons alone.
    wrap->RefreshButton();
    EXPECT_EQ(order(), expected);
    int clicks = 0;
    eng::Button* b = wrap->grid->findChild(std::to_string(kShotgun))->getComponent<eng::Button>();
    // The listener is added before the panel opens, so it has to survive the opening, and one
    // press must run it exactly once.
    b->onClick.addListener([&] { ++clicks; });
    wrap->Enter();
    pressSlot(kShotgun);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(wrap->isOpen());
}

TEST_F(WeaponLoadoutTest, PanelPausesAndAPickSelectsAndRemembers) {
    wrap->EnterBattle();
    // The first button on the right opens the panel.
    hold(0, "right/1");
    release(0, "right/1");
    EXPECT_TRUE(wrap->isOpen());
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    // A greyed weapon does nothing.
    pressSlot(kRifle);
    EXPECT_TRUE(wrap->isOpen());
    pressSlot(kShotgun);
    EXPECT_FALSE(wrap->isOpen());
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    // The weapon change needs running time, so it can finish only now that the time scale is back
    // at 1.
    settle();
    // A pick is kept in three places that must agree: the weapon in hand, the current index in
    // LastDataManager and the last weapon in the profile.
    EXPECT_EQ(rig.playerWeapons->currentWeapon, kShotgun);
    EXPECT_EQ(game::LastDataManager::playerGunCurrentIndex, kShotgun);
    EXPECT_EQ(db->GetLastWeaponIndex(), kShotgun);

    // The backdrop closes it without a choice.
    wrap->Enter();
    frames(1);
    // (20, 20) is in the screen's corner, away from the weapon buttons, so the press reaches the
    // backdrop.
    ASSERT_TRUE(eng::UiEventSystem::get().pressAt({20, 20}));
    frames(1);
    EXPECT_FALSE(wrap->isOpen());
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);

    // A weapon usable only by a pick-up is selected but not remembered.
    db->tempWeapons[kRifle] = 0;
    wrap->WrapGun(kRifle);
    settle();
    EXPECT_EQ(db->GetLastWeaponIndex(), kShotgun);
    // A bad slot is refused and the panel still closes.
    wrap->Enter();
    // 77 lies outside slots 16 to 39, so no weapon is chosen and the number goes to the log.
    wrap->WrapGun(77);
    EXPECT_FALSE(wrap->isOpen());
    EXPECT_TRUE(wasLogged("WrapGun(77)"));
}

TEST_F(WeaponLoadoutTest, ButtonsMarkTheWeaponInHandShowRoundsAndSayHowALockedOneIsHad) {
    wrap->EnterBattle();
    auto child = [&](int slot, const char* name) {
        return wrap->grid->findChild(std::to_string(slot))->findChild(name);
    };
    // Collects each slot that shows the mark, so comparing with a list of one also proves that the
    // former weapon lost it.
    auto marked = [&] {
        std::vector<int> out;
        for (int s = 16; s < 40; ++s)
            if (child(s, "inHand")->activeSelf()) out.push_back(s);
        return out;
    };
    wrap->Enter();
    EXPECT_EQ(marked(), std::vector<int>{kPistol});
    pressSlot(kShotgun);
    // The mark is set from the weapon in hand, so the change must be complete before the panel
    // opens again.
    settle();
    wrap->Enter();
    EXPECT_EQ(marked(), std::vector<int>{kShotgun}) << "the mark follows the weapon in hand";
    wrap->Leave();

    // Usable guns show their rounds; the knife and greyed weapons show none.
    weapon(kShotgun)->bulletsLeft = 5;
    wrap->Enter();
    eng::SceneObject* rounds = child(kShotgun, "ammo");
    ASSERT_TRUE(rounds->activeSelf());
    // Rounds in the clip come first, then the reserve.
    EXPECT_EQ(rounds->getComponent<eng::Text>()->text(), "5/" + std::to_string(weapon(kShotgun)->ammo));
    EXPECT_FALSE(child(kKnife, "ammo")->activeSelf());
    EXPECT_FALSE(child(kRifle, "ammo")->activeSelf());
    wrap->Leave();

    // Only greyed weapons say how they are had.
    EXPECT_FALSE(child(kShotgun, "how")->activeSelf());
    ASSERT_TRUE(child(kRifle, "how")->activeSelf());
    EXPECT_FALSE(child(kRifle, "how")->getComponent<eng::Text>()->text().empty());
    db->tempWeapons[kRifle] = 1;  // lent by a pickup
    // Setting the loan flag does not touch the buttons by itself; they change at the next refresh.
    wrap->RefreshButton();
    EXPECT_FALSE(child(kRifle, "how")->activeSelf());
}

TEST_F(WeaponLoadoutTest, GridChildrenThatNameNoSlotAreSkipped) {
    // The four names fail in different ways: no number, a number above 39, a number below 16, and
    // a number with a letter after it.
    eng::UiFactory::button("abc", wrap->grid.get(), {}, {10, 10});
    eng::UiFactory::button("45", wrap->grid.get(), {}, {10, 10});
    eng::UiFactory::button("-3", wrap->grid.get(), {}, {10, 10});
    // A reader that stops at the first letter would take this for slot 17 and give that slot two
    // buttons.
    eng::UiFactory::button("17x", wrap->grid.get(), {}, {10, 10});
    wrap->RefreshButton();
    // Just the buttons for slots 16 to 39 remain.
    EXPECT_EQ(order().size(), 24u);
    EXPECT_TRUE(wasLogged("\"abc\""));
    EXPECT_TRUE(wasLogged("\"45\""));
    EXPECT_TRUE(wasLogged("\"17x\""));
}

TEST_F(WeaponLoadoutTest, ClimbUpgradesScaleClipsRatesAndReserves) {
    kit::PlayerWeapons& pw = *rig.playerWeapons;
    kit::WeaponBehavior* rifle = weapon(kRifle);
    kit::WeaponBehavior* knife = weapon(kKnife);
    kit::WeaponBehavior* awp = weapon(kScoped);
    kit::WeaponBehavior* fixed = weapon(kPistol);
    // Takes the pistol out of weapon cycling, which also shuts it out of the clip and reserve
    // upgrades.
    fixed->cycleSelect = false;

    game::UpdateBulletNum(pw, 0.2f);
    // Clip upgrades build on each other: 30 * 1.2 = 36, then 36 * 1.25 = 45. Adding the shares
    // first would give 43.5.
    game::UpdateBulletNum(pw, 0.25f);
    EXPECT_EQ(rifle->bulletsPerClip, 45);
    EXPECT_EQ(rifle->bulletsLeft, 45);
    EXPECT_EQ(rifle->bulletsToReload, 45);
    EXPECT_EQ(knife->bulletsPerClip, 30) << "the knife is never changed";
    EXPECT_EQ(fixed->bulletsPerClip, 30) << "weapons that do not cycle are never changed";

    // fireRate is the time between shots, so a faster weapon has a smaller number: 0.1 / 1.25 =
    // 0.08, then 0.08 / 1.25 = 0.064.
    game::UpdateFireRate(pw, 0.25f);
    EXPECT_FLOAT_EQ(rifle->fireRate, 0.08f);
    game::UpdateFireRate(pw, 0.25f);
    EXPECT_FLOAT_EQ(rifle->fireRate, 0.064f) << "the total divides the already shortened interval";
    EXPECT_FLOAT_EQ(awp->fireRate, 0.1f) << "the scoped rifle keeps its rate";
    // The knife does take the rate upgrade, although its clip and reserve stay as they are.
    EXPECT_FLOAT_EQ(knife->fireRate, 0.064f);

    game::UpdateAmmo(pw, 0.5f);
    // preMaxAmmo keeps the reserve from before the first upgrade, and later upgrades are worked
    // out from it.
    EXPECT_EQ(rifle->preMaxAmmo, 120);
    EXPECT_EQ(rifle->ammo, 180);
    EXPECT_EQ(rifle->maxAmmo, 180);
    // Each upgrade of 0.5 adds half of 120, so 180 becomes 240; building on 180 would give 270.
    game::UpdateAmmo(pw, 0.5f);
    EXPECT_EQ(rifle->ammo, 240) << "based on the first-seen 120";
    EXPECT_EQ(rifle->maxAmmo, 240);
    EXPECT_EQ(knife->maxAmmo, 120);
    EXPECT_EQ(fixed->maxAmmo, 120);

    // Values that would break the weapons change nothing.
    game::UpdateFireRate(pw, -1.0f);
    game::UpdateBulletNum(pw, std::nanf(""));
    EXPECT_FLOAT_EQ(rifle->fireRate, 0.064f);
    EXPECT_EQ(rifle->bulletsPerClip, 45);
}

TEST_F(WeaponLoadoutTest, AmmunitionCounterFollowsTheWeaponInHand) {
    // The panels have to be built first, as the counter is reached through the static m_this of
    // the panel's script.
    content::screens::buildStatusPanels(eng::SceneObject::create("Screens"));
    eng::Text* counter = game::topLeftBattleUI::m_this->bulletText.get();
    ASSERT_NE(counter, nullptr);
    select(kRifle);
    weapon(kRifle)->bulletsLeft = 12;
    frames(1);
    EXPECT_EQ(counter->text(), "12/120");
    EXPECT_EQ(counter->enabled(), weapon(kRifle)->doReload);
    select(kKnife);
    // Hidden by hand first, so code that forced the counter on for the knife would be noticed. The
    // text is still written while it is hidden.
    counter->setEnabled(false);
    frames(2);
    EXPECT_EQ(counter->text(), "30/" + std::to_string(weapon(kKnife)->ammo)) << "the knife's own numbers";
    EXPECT_FALSE(counter->enabled()) << "melee weapons leave the counter's visibility alone";
}

TEST_F(WeaponLoadoutTest, AnimationEventsReachTheWeaponAdditions) {
    select(kRifle);
    // SelectWeaponPre goes back to the slot kept here, so it must be set before the call.
    rig.playerWeapons->prevWepToGrenIndex = kShotgun;
    // These methods are called by name, so a wrong or missing name shows only when the game runs;
    // the result tells whether one was found.
    EXPECT_TRUE(eng::Methods::call(rig.playerWeapons, "SelectWeaponPre"));
    settle();
    EXPECT_EQ(rig.playerWeapons->currentWeapon, kShotgun);
    for (const char* m : {"setFireStart", "playReloadSecondSound", "UpdateWeaponSkin"})
        EXPECT_TRUE(eng::Methods::call(weapon(kShotgun), m)) << m;
}

// ---- drag scrollers --------------------------------------------------------------

class DragScrollerTest : public PlayerTest {
  protected:
    // Starts at height 100 on the canvas, the value from which the expected positions below are
    // counted.
    eng::RectTransform* list(const char* name) {
        auto* o = eng::UiFactory::object(name, uiCanvas, {0, 100}, {200, 600});
        return eng::RectTransform::of(o);
    }
};

TEST_F(DragScrollerTest, DragsTheListUnderThePressWithinItsLimits) {
    game::tuoDong drag;
    drag.transform = list("rightList");
    drag.leftTransform = list("leftList");
    drag.leftTransform->setAnchoredPosition({-300, 50});
    // The engine step takes in the mouse events before pcUpdate reads them; swapped, the scroller
    // would lag one step behind.
    auto step = [&](bool down, float x, float y) {
        eng::Input::injectMouseMove(x, y);
        eng::Input::injectMouseButton(0, down);
        engine.step(kDt);
        drag.pcUpdate();
    };
    step(true, 900, 300);
    EXPECT_TRUE(drag.isRight);
    // The list moves with the pointer: 50 pixels down takes it from 100 to 50.
    step(true, 900, 250);
    EXPECT_FLOAT_EQ(drag.transform->anchoredPosition().y, 50);
    // 650 pixels up would take it to 700, so the upper limit of 224 holds it.
    step(true, 900, 900);
    EXPECT_FLOAT_EQ(drag.transform->anchoredPosition().y, 224) << "held at maxY";
    EXPECT_FLOAT_EQ(drag.transform->anchoredPosition().x, 0);
    step(false, 900, 900);
    // A press in the left third drags the left list and keeps its x.
    step(true, 100, 300);
    EXPECT_FALSE(drag.isRight);
    // The left third ends near 427 pixels, so 100 is inside it. The list goes from 50 up by 200 to
    // 250.
    step(true, 100, 500);
    EXPECT_FLOAT_EQ(drag.leftTransform->anchoredPosition().y, 250);
    EXPECT_FLOAT_EQ(drag.leftTransform->anchoredPosition().x, -300);
    // 1400 pixels down would end far below zero, and the lower limit is 0.
    step(true, 100, -900);
    EXPECT_FLOAT_EQ(drag.leftTransform->anchoredPosition().y, 0);
    step(false, 100, -900);

    // A press that selects an element outside the lists does not drag.
    eng::UiFactory::button("other", uiCanvas, {260, -60}, {100, 100});
    step(true, 900, 300);
    ASSERT_NE(eng::UiSelection::current(), nullptr);
    step(true, 900, 400);
    EXPECT_FLOAT_EQ(drag.transform->anchoredPosition().y, 224);
    // The selection is shared static state, so it is cleared before the button goes away with the
    // test.
    eng::UiSelection::clear();
}

TEST_F(DragScrollerTest, ArsenalScrollerWorksOnlyFromTheLeftStripOverItsList) {
    game::tuoDong_weaponUI drag;
    drag.transform = list("weaponList");
    auto* root = eng::UiFactory::object("root", uiCanvas, {}, {1280, 720});
    // This button's centre is at pixel (100, 300), inside the left strip, so a press there selects
    // it while one at height 600 misses it.
    eng::UiFactory::button("entry", root, {-540, -60}, {100, 100});
    auto step = [&](bool down, float x, float y) {
        eng::Input::injectMouseMove(x, y);
        eng::Input::injectMouseButton(0, down);
        engine.step(kDt);
        drag.pcUpdate();
    };
    step(true, 100, 600);
    step(true, 100, 700);
    EXPECT_FLOAT_EQ(drag.transform->anchoredPosition().y, 100) << "nothing selected: no drag";
    step(false, 100, 700);
    step(true, 100, 300);
    ASSERT_NE(eng::UiSelection::current(), nullptr);
    // With the entry selected, 100 pixels up take the list from 100 to 200.
    step(true, 100, 400);
    EXPECT_FLOAT_EQ(drag.transform->anchoredPosition().y, 200);
    // At x = 200 the pointer has left the strip, so the list stays although the button is still
    // held.
    step(true, 200, 500);
    EXPECT_FLOAT_EQ(drag.transform->anchoredPosition().y, 200) << "outside the strip";
    // Back inside the strip, a move this long runs past the upper limit, which is 267.5 for this
    // list.
    step(true, 100, 1000);
    EXPECT_FLOAT_EQ(drag.transform->anchoredPosition().y, 267.5f);
    eng::UiSelection::clear();
}

}  // namespace
}  // namespace player_test
