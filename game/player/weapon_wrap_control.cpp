/*
 * Runs the weapon switch panel, where a button's object name is its link to a weapon slot.
 * EnterBattle marks reward guns in tempWeapons and then calls RefreshButton, which sorts the grid
 * into usable and greyed buttons, hooks the clicks and ends in showDetails. Enter shows the panel,
 * refreshes the details and stops game time; a click runs WrapGun, which selects the slot and ends
 * in Leave, where time runs again. btnSwitch carries the display order from RefreshButton to
 * showDetails.
 */
#include "game/player/weapon_wrap_control.h"

#include <charconv>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_panel.h"
#include "game/data/data_base.h"
#include "game/data/reward_data.h"
#include "kit/player_weapons.h"
#include "kit/weapon_behavior.h"

namespace game {

namespace {

bool validSlot(int s) {
    return s >= 0 && s < dataBase::kWeaponSlots;
}

// The player owns the weapon in that slot or may use it in this battle.
bool usableSlot(const dataBase* db, int s) {
    // The range check comes before the two lookups, so a slot of -1 from slotOfName is simply not
    // usable and never indexes the arrays.
    return db && validSlot(s) && (db->weapons[s] > 0 || db->tempWeapons[s] > 0);
}

void setAlpha(eng::SceneObject* o, float a) {
    if (!o) return;
    if (auto* img = o->getComponent<eng::Image>()) img->setAlpha(a);
}

}  // namespace

void WeaponWrapControl::onCreate() {
    instance = this;
}

void WeaponWrapControl::onDestroy() {
    // Clears the shared reference only if it still points here, so destroying an old panel does
    // not unregister one created after it.
    if (instance.get() == this) instance.reset();
}

int WeaponWrapControl::slotOfName(const std::string& name) {
    int s = -1;
    const char* end = name.data() + name.size();
    auto [ptr, ec] = std::from_chars(name.data(), end, s);
    // The whole name must be a number: "3" gives slot 3, while "3a", "+3" and an empty name are
    // logged and give -1.
    if (ec != std::errc() || ptr != end || name.empty()) {
        eng::log::error("WeaponWrapControl: grid button \"", name,
                        "\" is not named by a weapon slot; skipped");
        return -1;
    }
    if (!validSlot(s)) {
        eng::log::error("WeaponWrapControl: grid button \"", name, "\" names no weapon slot (0-",
                        dataBase::kWeaponSlots - 1, "); skipped");
        return -1;
    }
    return s;
}

void WeaponWrapControl::Enter() {
    if (!root) {
        eng::log::error("WeaponWrapControl: no panel to show");
        return;
    }
    root->setActive(true);
    showDetails();
    // Set only after the root check above, so a panel that cannot be shown does not leave the game
    // paused with nothing to close.
    eng::Time::setTimeScale(0);
}

void WeaponWrapControl::showDetails() {
    if (!grid) return;
    if (!pw) pw = kit::PlayerWeapons::m_this;
    const int held = pw ? pw->currentWeapon : -1;
    dataBase* db = dataBase::m_this.get();
    // The pad and the keys start on the weapon in hand, else on the first weapon.
    eng::UiPanel* nav = gameObject()->getComponent<eng::UiPanel>();
    // This runs on every opening and rebuild, so old entries are dropped first or they would pile
    // up.
    if (nav) nav->firstSelected.clear();
    for (auto& c : grid->children()) {
        if (!c) continue;
        const int s = slotOfName(c->name());
        // Without a weapon manager held is -1, the same value a badly named button gets; the s >=
        // 0 test keeps such a button from becoming the first selection.
        if (nav && s == held && s >= 0)
            if (auto* b = c->getComponent<eng::Button>()) nav->firstSelected.emplace_back(b);
        if (eng::SceneObject* mark = c->findChild("inHand")) mark->setActive(s == held);
        eng::SceneObject* ammo = c->findChild("ammo");
        if (!ammo) continue;
        const kit::WeaponBehavior* w = pw && s >= 0 ? pw->behaviorAt(s) : nullptr;
        const bool usable = usableSlot(db, s);
        // True only when w is not null, which is what lets the text below read its rounds.
        const bool counted = usable && w && !w->isMelee() && !w->unarmed && w->doReload;
        ammo->setActive(counted);
        if (counted)
            if (auto* t = ammo->getComponent<eng::Text>())
                t->setText(std::to_string(w->bulletsLeft) + "/" + std::to_string(w->ammo));
    }
    // Added after the held weapon's button, so it serves as the fallback choice when that button
    // was not found.
    if (nav && !btnSwitch.empty()) nav->firstSelected.emplace_back(btnSwitch.front().get());
}

void WeaponWrapControl::Leave() {
    if (root) root->setActive(false);
    // Sets the scale to 1 whatever it was before Enter.
    eng::Time::setTimeScale(1);
}

bool WeaponWrapControl::isOpen() const {
    return root && root->activeSelf();
}

void WeaponWrapControl::EnterBattle() {
    RewardData::CheckTime();
    if (!pw) pw = kit::PlayerWeapons::m_this;
    dataBase* db = dataBase::m_this.get();
    if (pw && db) {
        for (const RewardInfo& row : RewardData::rewardInfos) {
            if (!row.getState) continue;
            // A position in weaponOrder is also the slot number in the profile, so the loop stops
            // at the shorter of the weapon list and the slot range.
            for (size_t s = 0; s < pw->weaponOrder.size() && validSlot(static_cast<int>(s)); ++s) {
                eng::SceneObject* w = pw->weaponOrder[s].get();
                if (w && w->name() == row.name) db->tempWeapons[s] = 1;
            }
        }
    } else {
        eng::log::warning("WeaponWrapControl: no ", pw ? "profile" : "weapon manager",
                          " for this battle's reward guns");
    }
    // Must follow the marking above, because the rebuild reads tempWeapons to decide which buttons
    // can be clicked. It also runs when marking was not possible.
    RefreshButton();
}

void WeaponWrapControl::RefreshButton() {
    // The previous listeners are removed before new ones are added; otherwise each rebuild would
    // make one click call WrapGun once more.
    for (auto& h : clicks_)
        if (h.button) h.button->onClick.removeListener(h.handle);
    clicks_.clear();
    btnSwitch.clear();
    // The background button is not part of clicks_, so this flag keeps later rebuilds from hooking
    // it twice.
    if (!bgHooked_ && bgButton) {
        bgHooked_ = true;
        bgButton->onClick.addListener(eng::Ref<WeaponWrapControl>(this), &WeaponWrapControl::Leave);
    }
    if (!grid) {
        eng::log::error("WeaponWrapControl: no button grid");
        return;
    }
    dataBase* db = dataBase::m_this.get();
    if (!db) eng::log::warning("WeaponWrapControl: no profile; every weapon is shown greyed");

    const eng::Ref<WeaponWrapControl> self(this);
    std::vector<eng::Button*> greyed;
    std::vector<eng::SceneObject*> children;
    for (auto& c : grid->children()) children.push_back(c.get());
    for (eng::SceneObject* c : children) {
        const int s = slotOfName(c->name());
        if (s < 0) continue;
        auto* b = c->getComponent<eng::Button>();
        if (!b) {
            eng::log::error("WeaponWrapControl: grid child ", c->name(), " is not a button; skipped");
            continue;
        }
        const bool usable = usableSlot(db, s);
        if (eng::SceneObject* how = c->findChild("how")) how->setActive(!usable);
        if (!usable) {
            greyed.push_back(b);
            continue;
        }
        setAlpha(c, kUsableAlpha);
        setAlpha(c->findChild("Image"), kUsableImageAlpha);
        // The slot is captured by value, and the panel is looked up at click time and tested for
        // null before use.
        eng::ListenerHandle h = b->onClick.addListener([self, s] {
            if (auto* w = self.get()) w->WrapGun(s);
        });
        clicks_.push_back({b, h});
        btnSwitch.push_back(b);
    }
    // Greyed buttons are held back until the usable ones are in: with slots 0 to 3 and only 1
    // unusable, btnSwitch becomes 0, 2, 3, 1. Moving each button to the end in that order gives
    // the siblings the same sequence.
    for (eng::Button* b : greyed) {
        setAlpha(b->gameObject(), kGreyAlpha);
        setAlpha(b->gameObject()->findChild("Image"), kGreyImageAlpha);
        btnSwitch.push_back(b);
    }
    // Usable weapons first, greyed ones after.
    for (auto& b : btnSwitch)
        if (b) b->transform().setAsLastSibling();
    // Comes last because it takes the fallback selection from the front of the finished btnSwitch.
    showDetails();
}

// Each path ends in Leave, even for a bad index or a missing weapon manager, so a click cannot
// leave the game paused.
void WeaponWrapControl::WrapGun(int index) {
    if (!validSlot(index)) {
        eng::log::error("WeaponWrapControl: WrapGun(", index, "): not a weapon slot");
        Leave();
        return;
    }
    if (!pw) pw = kit::PlayerWeapons::m_this;
    if (pw)
        pw->selectWeapon(index);
    else
        eng::log::warning("WeaponWrapControl: no weapon manager to select slot ", index);
    dataBase* db = dataBase::m_this.get();
    if (db && (db->weapons[index] == 1 || db->tempWeapons[index] == 1)) db->SetLastWeaponIndex(index);
    Leave();
}

void WeaponWrapControl::inspect(eng::Inspector& in) {
    std::vector<int> order;
    for (auto& b : btnSwitch)
        if (b) order.push_back(slotOfName(b->gameObject()->name()));
    in.readOnly("btnSwitch", order);
    bool open = isOpen();
    in.readOnly("open", open);
}

}  // namespace game
