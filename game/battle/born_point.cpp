/*
 * Turns the marker tree of a battle scene into lists of spawn points and hands them out to the
 * player, enemies and props. Init or InitByEditor has to run first: both end in read, which
 * refills the lists and switches the tree off. Enemy requests sort enemyBornInfo in place by
 * distance to the player, so an index into it means nothing after another request. The prop lists
 * shrink as markers are used, and the last player index is kept in LastDataManager, outside this
 * component.
 */
#include "game/battle/born_point.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "game/battle/pool_behaviour.h"
#include "game/data/last_data_manager.h"

namespace game {

void BornPoint::onCreate() {
    instance = this;
}

void BornPoint::onDestroy() {
    // Clears the pointer only if it still names this component; otherwise a newer BornPoint,
    // created before this one went, would lose its registration.
    if (instance.get() == this) instance.reset();
}

void BornPoint::Init() {
    eng::SceneObject* e = eng::SceneObject::find("Editor");
    if (!e) {
        eng::log::error("BornPoint: the scene has no \"Editor\" object; no spawn points");
        // Runs even without a tree, so that lists from an earlier read are emptied and do not
        // linger.
        read(nullptr);
        return;
    }
    InitByEditor(e);
}

void BornPoint::InitByEditor(eng::SceneObject* editorObj) {
    editor = editorObj;
    eng::SceneObject* born = editorObj ? editorObj->findChild("BornPoint") : nullptr;
    if (!born) eng::log::error("BornPoint: no \"BornPoint\" under the editor object; no spawn points");
    read(born);
}

namespace {
// Looks at direct children only and takes the first match, so the "Enemy" inside a marker cannot
// be mistaken for the "Enemy" group.
eng::SceneObject* group(eng::SceneObject* born, const char* name) {
    eng::SceneObject* g = nullptr;
    for (auto& c : born->children())
        if (c->name() == name) {
            g = c.get();
            break;
        }
    if (!g) eng::log::warning("BornPoint: no \"", name, "\" markers");
    return g;
}
eng::SceneObject* directChild(eng::SceneObject* o, const char* name) {
    for (auto& c : o->children())
        if (c->name() == name) return c.get();
    return nullptr;
}
}  // namespace

void BornPoint::read(eng::SceneObject* born) {
    // Clearing before the null check makes a repeated read replace the old points. An enemy that
    // still shares an old info keeps it alive, but its bUse no longer affects the new list.
    playerBornPoint.clear();
    enemyBornPoint.clear();
    canBornPoint.clear();
    crateBornPoint.clear();
    enemyPartrs.clear();
    enemyBornInfo.clear();
    if (!born) return;
    if (eng::SceneObject* g = group(born, "Player"))
        for (auto& c : g->children()) playerBornPoint.emplace_back(c.get());
    if (eng::SceneObject* g = group(born, "Enemy")) {
        for (auto& c : g->children()) {
            auto info = std::make_shared<EnemyBornInfo>();
            info->trans = c.get();
            eng::Vector3 p = c->transform().position();
            // Enemies appear at the child's position, which can differ from the marker's; the
            // marker itself is the fallback.
            if (eng::SceneObject* spawn = directChild(c.get(), "Enemy"))
                p = spawn->transform().position();
            else
                eng::log::warning("BornPoint: marker \"", c->name(),
                                  "\" has no \"Enemy\" child; using the marker");
            // Copied as numbers, so sorting by distance needs no scene object.
            info->pos_x = p.x;
            info->pos_y = p.y;
            info->pos_z = p.z;
            info->patrols = directChild(c.get(), "patrols");
            if (!info->patrols) eng::log::warning("BornPoint: marker \"", c->name(), "\" has no \"patrols\"");
            info->bUse = false;
            enemyBornInfo.push_back(std::move(info));
        }
    }
    if (eng::SceneObject* g = group(born, "Can"))
        for (auto& c : g->children()) canBornPoint.emplace_back(c.get());
    if (eng::SceneObject* g = group(born, "Crate"))
        for (auto& c : g->children()) crateBornPoint.emplace_back(c.get());
    // Must come last and only switches the tree off: the lists keep references into it for
    // positions, angles and patrols.
    born->setActive(false);
}

int BornPoint::GetPlayerPointIndex() {
    int count = static_cast<int>(playerBornPoint.size());
    int& last = LastDataManager::lastPlayerBornPosIndex;
    if (count == 0) {
        eng::log::error("BornPoint: no player spawn points");
        return -1;
    }
    // Handled apart because the redraw loop below would never end with one marker: the only
    // possible draw is 0, which equals a stored 0.
    if (count == 1) {
        last = 0;
        return 0;
    }
    // Redraws until the index changes: with 3 markers and last 1, it ends on 0 or 2. A stored
    // index outside the range accepts the first draw.
    int i = last;
    while (i == last) i = eng::Random::range(0, count);
    last = i;
    return i;
}

// Draws and stores a new index on every call. For a matching facing, call
// GetCurrentPlayerPointEuler afterwards, as it reads the stored index.
eng::Vector3 BornPoint::GetRandomPlayerPoint() {
    int i = GetPlayerPointIndex();
    if (i < 0 || !playerBornPoint[static_cast<size_t>(i)]) return {};
    return playerBornPoint[static_cast<size_t>(i)]->transform().position();
}

eng::Vector3 BornPoint::GetCurrentPlayerPointEuler() {
    int i = LastDataManager::lastPlayerBornPosIndex;
    // The stored index may come from a scene with more markers, say 5 where this one has 3; a new
    // one is then drawn.
    if (i < 0 || i >= static_cast<int>(playerBornPoint.size())) i = GetPlayerPointIndex();
    if (i < 0 || !playerBornPoint[static_cast<size_t>(i)]) return {};
    return playerBornPoint[static_cast<size_t>(i)]->transform().eulerAngles();
}

void BornPoint::sortByDistance(const eng::Vector3& playerPos) {
    auto dist = [&](const std::shared_ptr<EnemyBornInfo>& e) {
        // Measured in all three axes, so a marker on another floor counts as farther.
        return eng::Vector3::distance({e->pos_x, e->pos_y, e->pos_z}, playerPos);
    };
    std::stable_sort(enemyBornInfo.begin(), enemyBornInfo.end(),
                     [&](const auto& a, const auto& b) { return dist(a) < dist(b); });
}

// Picks from the sorted list without reading or setting bUse. The result can be shorter than
// enemyLive, so callers should go by its size.
std::vector<std::shared_ptr<EnemyBornInfo>> BornPoint::GetEnemyInfoBegin(const eng::Vector3& playerPos,
                                                                         int enemyLive) {
    std::vector<std::shared_ptr<EnemyBornInfo>> chosen;
    if (enemyLive <= 0) return chosen;
    sortByDistance(playerPos);
    int count = static_cast<int>(enemyBornInfo.size());
    std::vector<bool> taken(static_cast<size_t>(count), false);
    // Leaves at least enemyLive candidates from index 3 on, which is what lets the redraw loop
    // finish: for 5 enemies and 8 markers, indexes 3 to 7 are all used.
    if (count >= enemyLive + 3) {
        while (static_cast<int>(chosen.size()) < enemyLive) {
            int i = eng::Random::range(3, count);
            if (taken[static_cast<size_t>(i)]) continue;
            taken[static_cast<size_t>(i)] = true;
            chosen.push_back(enemyBornInfo[static_cast<size_t>(i)]);
        }
        return chosen;
    }
    // Too few markers for the rule: every marker from the fourth on in random
    // order, then the three nearest, farthest first.
    eng::log::error("BornPoint: ", count, " enemy spawn points for a first wave of ", enemyLive, " (needs ",
                    enemyLive + 3, "); some start near the player");
    std::vector<int> far;
    for (int i = 3; i < count; ++i) far.push_back(i);
    while (!far.empty() && static_cast<int>(chosen.size()) < enemyLive) {
        int k = eng::Random::range(0, static_cast<int>(far.size()));
        chosen.push_back(enemyBornInfo[static_cast<size_t>(far[static_cast<size_t>(k)])]);
        far.erase(far.begin() + k);
    }
    // With 6 markers and 5 enemies, indexes 3, 4 and 5 are gone by now, then 2 and 1 follow and
    // the nearest stays free. The min covers lists of fewer than three.
    for (int i = std::min(count, 3) - 1; i >= 0 && static_cast<int>(chosen.size()) < enemyLive; --i)
        chosen.push_back(enemyBornInfo[static_cast<size_t>(i)]);
    if (static_cast<int>(chosen.size()) < enemyLive)
        eng::log::error("BornPoint: only ", chosen.size(), " of ", enemyLive,
                        " first-wave enemies can be placed");
    return chosen;
}

std::shared_ptr<EnemyBornInfo> BornPoint::GetEnemyInfoFar(const eng::Vector3& playerPos, int enemyLive) {
    if (enemyBornInfo.empty()) {
        eng::log::error("BornPoint: no enemy spawn points for a refill");
        return nullptr;
    }
    // Returns before sorting, so the front is whatever the previous sort left there, in use or
    // not.
    if (enemyLive >= static_cast<int>(enemyBornInfo.size())) return enemyBornInfo.front();
    sortByDistance(playerPos);
    // From the far end towards the player. The point is not marked here; bUse has to be set by
    // whoever spawns the enemy.
    for (auto it = enemyBornInfo.rbegin(); it != enemyBornInfo.rend(); ++it)
        if (!(*it)->bUse) return *it;
    eng::log::error("BornPoint: every enemy spawn point is in use; a refill shares the farthest one");
    return enemyBornInfo.back();
}

// Uses up the caller's marker list: each chosen marker is erased, so no two props share a place
// and a later call draws from the rest.
std::vector<eng::SceneObject*> BornPoint::placeProps(std::vector<eng::Ref<eng::SceneObject>>& markers,
                                                     bool cans) {
    std::vector<eng::SceneObject*> made;
    markers.erase(std::remove_if(markers.begin(), markers.end(), [](const auto& r) { return !r; }),
                  markers.end());
    int count = static_cast<int>(markers.size());
    // For 8 markers the draw gives 3 to 7 props; the min keeps it within the markers there are.
    int n = std::min(eng::Random::range(3, count), count);
    PoolBehaviour* pools = PoolBehaviour::instance.get();
    for (int k = 0; k < n && !markers.empty(); ++k) {
        int i = eng::Random::range(0, static_cast<int>(markers.size()));
        eng::SceneObject* m = markers[static_cast<size_t>(i)].get();
        eng::SceneObject* prop = nullptr;
        if (pools) {
            prop = cans ? pools->AddCan(m->transform().position(), m->transform().rotation())
                        : pools->AddCrate(m->transform().position(), m->transform().rotation());
        }
        // Erased even when no prop was made, so a failed placement is not tried again.
        markers.erase(markers.begin() + i);
        if (prop) made.push_back(prop);
    }
    if (!pools && n > 0)
        eng::log::warning("BornPoint: no pool facade; no ", cans ? "cans" : "crates", " placed");
    return made;
}

std::vector<eng::SceneObject*> BornPoint::CreateCans() {
    return placeProps(canBornPoint, true);
}
std::vector<eng::SceneObject*> BornPoint::CreateCrates() {
    return placeProps(crateBornPoint, false);
}

std::vector<eng::SceneObject*> BornPoint::patrolRoute(const EnemyBornInfo& info) {
    std::vector<eng::SceneObject*> route;
    eng::SceneObject* root = info.patrols.get();
    if (!root) return route;
    // Depth-first, in child order; the "patrols" object itself is not a waypoint.
    std::vector<eng::SceneObject*> stack;
    // Pushed in reverse so that the first child is popped first. For A with children A1 and A2,
    // followed by B, the route is A, A1, A2, B.
    for (auto it = root->children().rbegin(); it != root->children().rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        eng::SceneObject* o = stack.back();
        stack.pop_back();
        route.push_back(o);
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(it->get());
    }
    return route;
}

void BornPoint::inspect(eng::Inspector& in) {
    in.readOnly("playerBornPoint", static_cast<int>(playerBornPoint.size()));
    in.readOnly("enemyBornInfo", static_cast<int>(enemyBornInfo.size()));
    in.readOnly("canBornPoint", static_cast<int>(canBornPoint.size()));
    in.readOnly("crateBornPoint", static_cast<int>(crateBornPoint.size()));
    int used = 0;
    for (auto& e : enemyBornInfo) used += e->bUse ? 1 : 0;
    in.readOnly("enemyBornInUse", used);
}

}  // namespace game
