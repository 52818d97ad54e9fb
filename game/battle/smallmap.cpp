/*
 * Keeps one dot on the small map for each enemy and one for the guide, placed relative to the
 * player's position and heading. rebuild fills list and listBase in step, so the same index gives
 * a dot and its enemy, and onFrame moves the dots while state is 1. maxDis, the distance to the
 * farthest target measured so far, sets the range of the map. A dot whose enemy is gone or
 * inactive is hidden but keeps its place in the list.
 */
#include "game/battle/smallmap.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "game/battle/battle_m.h"
#include "game/battle/climb_rules.h"
#include "game/battle/pool_behaviour.h"
#include "game/data/last_data_manager.h"
#include "game/enemies/enemy_base.h"

namespace game {

namespace {
// Height is left out, so an enemy on a roof straight above the player counts as distance 0.
float horizontalDistance(const eng::Vector3& a, const eng::Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
}  // namespace

void smallmap::onCreate() {
    m_this = this;
    if (!pointRoot) pointRoot = gameObject()->findChild("point");
    if (!pointRoot) pointRoot = gameObject();
}

void smallmap::onDestroy() {
    if (m_this.get() == this) m_this.reset();
}

// Keeps the player once found and asks the battle again only when the handle is empty.
eng::SceneObject* smallmap::findPlayer() {
    if (!playerObj)
        if (battleM* b = battleM::instance.get()) playerObj = b->playerObj;
    return playerObj.get();
}

// Collects the enemies of the current mode into a new list. Climb without rules gives an empty
// list and does not fall back on the battle's enemies; entries already destroyed are skipped.
std::vector<eng::SceneObject*> smallmap::battleEnemies() {
    std::vector<eng::SceneObject*> out;
    if (LastDataManager::gameMode == GameMode::CLIMB) {
        if (ClimbRules* rules = climbRules()) out = rules->enemies();
        return out;
    }
    if (battleM* b = battleM::instance.get())
        for (auto& e : b->listEnemies)
            if (EnemyBase* enemy = e.get()) out.push_back(enemy->gameObject());
    return out;
}

// Prefers the pool when it has a dot prefab, then copies pointRed. With neither it returns null,
// and rebuild leaves that enemy without a dot.
eng::SceneObject* smallmap::takeDot() {
    PoolBehaviour* pools = PoolBehaviour::instance.get();
    if (pools && pools->pointRedPrefab) return pools->AddSmallmapPoint({0, 0, 0});
    return pointRed ? eng::SceneObject::instantiate(pointRed.get(), pointRoot.get(), false) : nullptr;
}

// Clears only the dots; the callers must clear listBase as well, or the indexes no longer match.
void smallmap::destroyDots() {
    for (auto& dot : list)
        if (auto* d = dot.get()) d->destroy();
    list.clear();
}

void smallmap::Init() {
    rebuild(battleEnemies());
}

// Starts from nothing and measures maxDis as the largest distance at this moment. Without a player
// it stays 0, and placement then puts every dot in the centre.
void smallmap::rebuild(const std::vector<eng::SceneObject*>& enemies) {
    maxDis = 0;
    destroyDots();
    listBase.clear();
    eng::SceneObject* player = findPlayer();
    for (eng::SceneObject* enemy : enemies) {
        if (!enemy) continue;
        eng::SceneObject* dot = takeDot();
        // Skipped before either list grows, which keeps the two lists the same length.
        if (!dot) continue;
        if (dot->parent() != pointRoot.get()) dot->transform().setParent(&pointRoot->transform(), false);
        if (auto* rt = eng::RectTransform::of(dot)) rt->setAnchoredPosition({0, 0});
        dot->setActive(true);
        dot->transform().setLocalScale({1, 1, 1});
        list.emplace_back(dot);
        listBase.emplace_back(enemy);
        if (player)
            maxDis = std::max(
                maxDis, horizontalDistance(enemy->transform().position(), player->transform().position()));
    }
}

// State 0 stops the enemy dots only; the guide's dot depends on its own flag in onFrame.
void smallmap::free() {
    state = 0;
    destroyDots();
    listBase.clear();
}

void smallmap::UpdateGuider(bool bState) {
    findPlayer();
    if (!guiderNpc)
        if (ClimbRules* rules = climbRules()) guiderNpc = rules->guide();
    bShowPointGuider = bState;
    if (pointGuider) pointGuider->setActive(bState);
    // Set whatever bState is, so hiding the guide still leaves the enemy dots running.
    state = 1;
}

void smallmap::LeaveClimb() {
    if (pointGuider) pointGuider->setActive(false);
}

// Projects the offset from player to target on the player's right and forward axes, giving x and y
// on the map. A target 30 to the right and 40 ahead with maxDis 100 has m = 50 and ratio 0.5 and
// lands at (30, 40). One at (60, 80) with maxDis 50 has its ratio capped at 1 and lands on the rim
// at (30, 40).
eng::Vector2 smallmap::placement(const eng::Vector3& p, const eng::Vector3& q, const eng::Vector3& f,
                                 const eng::Vector3& r, float maxDis, float* ratioOut) {
    const eng::Vector3 v{p.x - q.x, p.y - q.y, p.z - q.z};
    const float x = v.x * r.x + v.y * r.y + v.z * r.z;
    const float y = v.x * f.x + v.y * f.y + v.z * f.z;
    const float m = std::sqrt(x * x + y * y);
    // At the player's own position (or with nothing to measure against): the centre.
    if (!(m > 1e-6f) || !(maxDis > 0) || !std::isfinite(m)) {
        if (ratioOut) *ratioOut = 0;
        return {0, 0};
    }
    const float ratio = std::min(m / maxDis, 1.0f);
    if (ratioOut) *ratioOut = ratio;
    return {x / m * maxDis * ratio, y / m * maxDis * ratio};
}

void smallmap::place(eng::SceneObject* dot, const eng::Vector3& target, DotParent& parent) {
    eng::SceneObject* player = playerObj.get();
    if (!player) return;
    const auto& t = player->transform();
    eng::Vector2 pos = placement(target, t.position(), t.forward(), t.right(), maxDis, &para);
    eng::RectTransform* rt = eng::RectTransform::of(dot);
    if (!rt) return;
    // Placing a dot moves nothing its siblings' anchors depend on.
    eng::RectTransform* above = rt->parentRect();
    // The parent's area is measured once and reused by the dots that share it. known tells a
    // parent not yet looked up from one that is really null.
    if (!parent.known || parent.rect != above) {
        parent.known = true;
        parent.rect = above;
        parent.area = above ? above->rect() : eng::Rect{};
    }
    rt->setAnchoredPositionIn(pos, above, &parent.area);
}

void smallmap::onFrame() {
    // Made anew each frame, so a resized map is measured again.
    DotParent parent;
    if (state == 1 && !list.empty()) {
        findPlayer();
        for (size_t i = 0; i < list.size(); ++i) {
            eng::SceneObject* dot = list[i].get();
            if (!dot) continue;
            eng::SceneObject* enemy = i < listBase.size() ? listBase[i].get() : nullptr;
            const bool shown = enemy && enemy->activeInHierarchy();
            // Switched only on a change, which spares a call per dot in ordinary frames.
            if (dot->activeSelf() != shown) dot->setActive(shown);
            if (shown) place(dot, enemy->transform().position(), parent);
        }
    }
    if (guiderNpc && bShowPointGuider && pointGuider) {
        if (eng::SceneObject* player = findPlayer()) {
            // The range grows before the guide is placed, so its dot is not cut off at the rim. It
            // does not shrink again here, and the enemy dots use the wider range from the next
            // frame.
            maxDis = std::max(maxDis, horizontalDistance(guiderNpc->transform().position(),
                                                         player->transform().position()));
            place(pointGuider.get(), guiderNpc->transform().position(), parent);
        }
    }
}

void smallmap::inspect(eng::Inspector& in) {
    in("maxWidth", maxWidth);
    in("maxDis", maxDis);
    in("para", para);
    in("state", state);
    in("bShowPointGuider", bShowPointGuider);
    in.readOnly("dots", static_cast<int>(list.size()));
}

}  // namespace game
