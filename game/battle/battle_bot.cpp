/*
 * Plays a battle in the player's place by submitting one input intent a frame as the autopilot. In
 * an active frame onFrame() rebuilds the list of enemies with perceive(), chooses a target, plans
 * a route when one is due, and then works out look, movement and weapon buttons. The plan methods
 * fill route_, goal_, moving_ and mode_, and steer() follows the route until the next plan. The
 * threat list is sorted nearest first and target_ points into it, so perceive() has to run before
 * the steps that use either.
 */
#include "game/battle/battle_bot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/gfx/camera.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/battle/battle_m.h"
#include "game/battle/bot_choices.h"
#include "game/data/last_data_manager.h"
#include "game/enemies/drop_item_m.h"
#include "game/enemies/drop_item_unit.h"
#include "game/enemies/enemy.h"
#include "game/enemies/explosive_object.h"
#include "game/enemies/grenade_object.h"
#include "game/enemies/enemy_zombie_ranged.h"
#include "game/enemies/player_ref.h"
#include "kit/fps_player.h"
#include "kit/input_control.h"
#include "kit/kit_layers.h"
#include "kit/player_weapons.h"
#include "kit/smooth_mouse_look.h"
#include "kit/weapon_behavior.h"

namespace game {

namespace {

constexpr float kEye = 1.6f;         // the player's eye above the feet
constexpr float kBodyCentre = 0.9f;  // where enemy shots aim, above the feet
constexpr float kEnemyEye = 1.6f;

float wrap180(float deg) {
    // 190 becomes -170 and -190 becomes 170. fmod keeps the sign of its input, so a negative
    // remainder is lifted by a full turn.
    deg = std::fmod(deg + 180.0f, 360.0f);
    if (deg < 0) deg += 360.0f;
    return deg - 180.0f;
}

eng::Vector3 flat(eng::Vector3 v) {
    v.y = 0;
    return v;
}

kit::WeaponBehavior* weaponInHand() {
    kit::PlayerWeapons* pw = kit::PlayerWeapons::m_this.get();
    return pw ? pw->current() : nullptr;
}

}  // namespace

const char* BattleBot::modeName(Mode m) {
    switch (m) {
        case Mode::Waiting:
            return "waiting";
        case Mode::Fight:
            return "fight";
        case Mode::Hunt:
            return "hunt";
        case Mode::Cover:
            return "cover";
        case Mode::Pickup:
            return "pickup";
        case Mode::Done:
            return "done";
    }
    return "?";
}

const char* BattleBot::skillName(Skill s) {
    return s == Skill::Novice ? "novice" : "expert";
}

std::optional<BattleBot::Skill> BattleBot::skillFromName(const std::string& name) {
    if (name == "novice") return Skill::Novice;
    if (name == "expert") return Skill::Expert;
    return std::nullopt;
}

void BattleBot::setSkill(Skill s) {
    skill_ = s;
    const bool novice = s == Skill::Novice;
    reactionTime = novice ? 0.4f : 0.3f;
    aimGain = novice ? 0.12f : 0.3f;
    maxTurn = novice ? 4.0f : 8.0f;
    aimWander = novice ? 1.6f : 0.0f;
    // Zero means no limit, not no memory: known() then accepts enemies out of view too, so the
    // expert reckons with the whole list.
    memory = novice ? 5.0f : 0.0f;
    preAim = !novice;
}

void BattleBot::onStart() {
    nextPlan_ = 0;
}

// Tells whether a shot from here would reach the enemy first, as 1 or 0 so that viewFrom() can add
// the results up. Cast gives that answer; Probe tells whether the ray would change anything in the
// physics world, and Skip hands the ray to skipRaycast() and gives 0.
int BattleBot::lineOfSight(const eng::Vector3& from, const EnemyBase& e, const eng::Vector3& to, Rays rays) const {
    eng::Vector3 d = to - from;
    float len = d.magnitude();
    if (len < 1e-3f) return rays == Rays::Cast;
    if (len > sightRange) return false;
    if (rays == Rays::Probe) return eng::Physics::rayChangesWorld(from, d / len, len + 0.5f, kit::layers::kBulletMask);
    if (rays == Rays::Skip) {
        eng::Physics::skipRaycast(from, d / len, len + 0.5f, kit::layers::kBulletMask);
        return false;
    }
    // The ray runs half a unit past the mark so that it does not stop just short of the collider.
    // The first thing hit has to belong to the enemy; a wall or another enemy in front fails the
    // test.
    auto hit = eng::Physics::raycast(from, d / len, len + 0.5f, kit::layers::kBulletMask);
    return hit && hit->sceneObject && hit->sceneObject->transform().isChildOf(&e.transform());
}

BattleBot::Part BattleBot::findPart(const EnemyBase& e, std::initializer_list<const char*> names) {
    // Names are tried in order and the first child found wins, even without a collider; position()
    // then uses its transform.
    for (const char* name : names)
        if (eng::SceneObject* o = e.gameObject()->findChild(name)) {
            eng::Collider* box = o->getComponent<eng::Collider>();
            return {o, box};
        }
    return {};
}

bool BattleBot::Part::lost() const {
    // A raw pointer that is set while the handle tests false means the thing was found and has
    // since been destroyed. A part that was not found at all does not count as lost; otherwise it
    // would force a new search each frame.
    return (object.rawPointer() && !object) || (box.rawPointer() && !box);
}

eng::Vector3 BattleBot::Part::position(const eng::Vector3& fallback) const {
    if (eng::Collider* c = box.get()) return c->bounds().center;
    if (eng::SceneObject* o = object.get()) return o->transform().position();
    return fallback;
}

// Keeps an enemy's body parts so that the child search and the type casts are not repeated each
// frame. They are looked up again when the scene structure has changed or a found part is gone.
const BattleBot::Parts& BattleBot::partsOf(const EnemyBase& e) {
    Parts& p = parts_[&e];
    const std::uint64_t now = eng::SceneObject::structureStamp();
    if (!p.looked || p.structure != now || p.chest.lost() || p.head.lost()) {
        p.looked = true;
        p.structure = now;
        p.chest = findPart(e, {"Chest", "Model/Hips/Spine/Chest"});
        p.head = findPart(e, {"HeadBox", "Model/Hips/Spine/Chest/Neck/Head/HeadBox"});
        // Another enemy at this address came with a change of the structure.
        p.melee = dynamic_cast<const EnemyZombie*>(&e) && !dynamic_cast<const EnemyZombieRanged*>(&e);
    }
    return p;
}

// Rebuilds threats_ from the living enemies, nearest first. Earlier pointers into the list,
// target_ among them, are no longer good after this, so onFrame() chooses the target again right
// away.
void BattleBot::perceive(const eng::Vector3& eye) {
    threats_.clear();
    battleM* bm = battleM::instance.get();
    if (!bm) return;
    for (auto& r : bm->listEnemies) {
        EnemyBase* e = r.get();
        if (!e) continue;
        if (e->dying()) {
            seenAt_.erase(e);  // a pooled enemy comes back unseen
            parts_.erase(e);
            continue;
        }
        Threat t;
        t.enemy = e;
        t.position = e->transform().position();
        t.distance = eng::Vector3::distance(eye, t.position + eng::Vector3{0, 1.2f, 0});
        const Parts& parts = partsOf(*e);
        const eng::Vector3 chest = parts.chest.position(t.position + eng::Vector3{0, 1.25f, 0});
        const eng::Vector3 head = parts.head.position(chest + eng::Vector3{0, 0.45f, 0});
        // Close by the head is worth the smaller mark; farther off the chest is surer.
        if (t.distance < 16.0f && lineOfSight(eye, *e, head)) {
            t.aim = head;
            t.visible = true;
        } else {
            t.aim = chest;
            t.visible = lineOfSight(eye, *e, chest);
        }
        if (t.visible) seenAt_[e] = clock_;
        t.melee = parts.melee;
        t.priority = e->enemyType == EnemyType::WITH_ROCKET;
        t.boss = e->enemyType == EnemyType::BOSS || e->enemyType == EnemyType::ZOMBIEBOSS ||
                 e->enemyType == EnemyType::ZOMBIEBOSSRANGE;
        threats_.push_back(t);
    }
    // plan() takes front() as the nearest enemy, and the target search in onFrame() stops at the
    // first striker it finds, so both rest on this order. Enemies at equal distance keep their
    // order in the battle's list.
    std::stable_sort(threats_.begin(), threats_.end(),
                     [](const Threat& a, const Threat& b) { return a.distance < b.distance; });
}

// Whether the bot may reckon with this enemy. With a memory of 5, one last seen 4 seconds ago
// counts; one last seen 6 seconds ago, or not seen yet, does not.
bool BattleBot::known(const Threat& t) const {
    if (memory <= 0 || t.visible) return true;
    auto it = seenAt_.find(t.enemy);
    return it != seenAt_.end() && clock_ - it->second <= memory;
}

// Ground distance to the nearest melee enemy. Without one it is 1000, which callers read as plenty
// of room.
float BattleBot::meleeGap(const eng::Vector3& foot) const {
    float gap = 1000;
    for (const Threat& t : threats_)
        if (t.melee) gap = std::min(gap, eng::Vector3::distance(flat(foot), flat(t.position)));
    return gap;
}

// Looks for a way out when a melee enemy is within keepAway. Gives false, with the plan untouched,
// when there is room enough or no spot is clearly better, and plan() then goes on to its other
// choices.
bool BattleBot::planKeepAway(const eng::Vector3& foot) {
    const float here = meleeGap(foot);
    if (here >= keepAway) return false;
    // The reachable spot around that leaves the most room to the nearest
    // striker, preferring open ground over a long way round.
    float bestScore = here;
    std::vector<eng::Vector3> bestRoute;
    eng::Vector3 bestFoot = foot;
    const eng::Vector3 start = routeStart(foot);
    for (float r : {4.0f, 7.0f, 10.0f}) {
        for (int k = 0; k < 16; ++k) {
            float a = static_cast<float>(k) * 22.5f * eng::mathf::kDeg2Rad;
            eng::Vector3 probe = foot + eng::Vector3{std::sin(a) * r, 0, std::cos(a) * r};
            eng::NavMeshHit onMesh = eng::NavMesh::samplePosition(probe, 1.5f);
            if (!onMesh) continue;
            // The way there only takes from the room the spot leaves.
            const float room = meleeGap(onMesh.position);
            if (!(room > bestScore + 0.5f)) continue;
            std::vector<eng::Vector3> corners;
            float len = 0;
            if (!pathFrom(start, onMesh.position, corners, &len) || len > r * 1.5f + 1.0f) continue;
            // Not through the strikers: every corner keeps some room.
            bool clear = true;
            for (const eng::Vector3& c : corners) clear = clear && meleeGap(c) > 1.5f;
            if (!clear) continue;
            float score = room - 0.05f * len;
            // A new spot has to win by more than 0.5. With 3 units of room here, a spot with 6
            // units at the end of a 5 unit route scores 5.75 and passes the 3.5 needed.
            if (score > bestScore + 0.5f) {
                bestScore = score;
                bestRoute = std::move(corners);
                bestFoot = onMesh.position;
            }
        }
    }
    if (bestRoute.empty()) return false;
    route_ = std::move(bestRoute);
    goal_ = bestFoot;
    moving_ = true;
    mode_ = Mode::Fight;
    return true;
}

// Counts the known enemies with a clear line from their eyes to the body of someone standing at
// foot; 0 is full cover. Probe instead counts the rays that would change something, and Skip gives
// 0.
int BattleBot::exposureAt(const eng::Vector3& foot, Rays rays) const {
    const eng::Vector3 body = foot + eng::Vector3{0, kBodyCentre, 0};
    eng::SceneObject* self = player_ ? player_->gameObject() : nullptr;
    int n = 0;
    for (const Threat& t : threats_) {
        if (!known(t)) continue;  // cover against what it has seen, not what it cannot know
        eng::Vector3 from = t.position + eng::Vector3{0, kEnemyEye, 0};
        eng::Vector3 d = body - from;
        float len = d.magnitude();
        if (len < 1e-3f) {
            n += rays == Rays::Cast ? 1 : 0;
            continue;
        }
        if (len > 60.0f) continue;  // beyond an enemy's sight
        if (rays == Rays::Probe) {
            n += eng::Physics::rayChangesWorld(from, d / len, len - 0.05f, Enemy::kSightMask) ? 1 : 0;
            continue;
        }
        if (rays == Rays::Skip) {
            eng::Physics::skipRaycast(from, d / len, len - 0.05f, Enemy::kSightMask, "raycastAll");
            continue;
        }
        bool blocked = false;
        // The whole list of hits is walked because the ray may pass through the shooter, the
        // player or another soldier before it meets a wall, and none of those is cover.
        for (auto& h : eng::Physics::raycastAll(from, d / len, len - 0.05f, Enemy::kSightMask)) {
            if (!h.sceneObject || h.sceneObject->transform().isChildOf(&t.enemy->transform())) continue;
            if (self && h.sceneObject->transform().isChildOf(&self->transform())) continue;
            if (h.sceneObject->layer() == kit::layers::NPCs) continue;  // another soldier moves on
            blocked = true;
            break;
        }
        n += blocked || rays == Rays::Skip ? 0 : 1;
    }
    return n;
}

int BattleBot::viewFrom(const eng::Vector3& foot, Rays rays) const {
    const eng::Vector3 eye = foot + eng::Vector3{0, kEye, 0};
    int n = 0;
    for (const Threat& t : threats_) n += lineOfSight(eye, *t.enemy, t.aim, rays);
    return n;
}

eng::Vector3 BattleBot::routeStart(const eng::Vector3& from) {
    // Standing off the walkable mesh (on a crate, a ledge): route from the
    // nearest point of the mesh, stepping down to it first.
    eng::NavMeshHit near = eng::NavMesh::samplePosition(from, 0.5f);
    if (!near) near = eng::NavMesh::samplePosition(from, 3.0f);
    return near ? near.position : from;
}

bool BattleBot::pathTo(const eng::Vector3& from, const eng::Vector3& to, std::vector<eng::Vector3>& corners,
                       float* length) const {
    return pathFrom(routeStart(from), to, corners, length);
}

// Fills corners and length on success and leaves both alone on failure. Any status but Invalid is
// accepted. Callers that try many goals from one place find the start once with routeStart() and
// call this; pathTo() does both for a single goal.
bool BattleBot::pathFrom(const eng::Vector3& start, const eng::Vector3& to, std::vector<eng::Vector3>& corners,
                         float* length) const {
    if (!eng::NavMesh::available()) return false;
    eng::NavMeshPath path;
    if (!eng::NavMesh::calculatePath(start, to, path) || path.status == eng::NavPathStatus::Invalid ||
        path.corners.empty())
        return false;
    if (length) *length = path.length();
    corners = std::move(path.corners);
    return true;
}

// Finds the nearest explosive that is worth shooting and in plain view. Gives null when there is
// none, and onFrame() then aims at the target itself.
const ExplosiveObject* BattleBot::barrelTarget(const eng::Vector3& eye, const eng::Vector3& foot) const {
    const ExplosiveObject* best = nullptr;
    if (threats_.size() < 2) return best;  // no blast can be worth it for fewer than two
    float bestDist = sightRange;
    std::vector<eng::Vector3> feet;
    for (const Threat& t : threats_) feet.push_back(t.position);
    for (const ExplosiveObject* x : ExplosiveObject::active()) {
        if (x->detonated || x->gameObject()->getComponent<GrenadeObject>()) continue;
        const eng::Vector3 c = x->centre();
        if (!bot::worthBlasting(c, x->radius, foot, feet)) continue;
        eng::Vector3 d = c - eye;
        float len = d.magnitude();
        if (len >= bestDist || len < 1e-3f) continue;
        auto hit = eng::Physics::raycast(eye, d / len, len + 0.5f, kit::layers::kBulletMask);
        if (!hit || !hit->sceneObject || !hit->sceneObject->transform().isChildOf(&x->transform())) continue;
        best = x;
        bestDist = len;
    }
    return best;
}

bool BattleBot::planPickup(const eng::Vector3& foot) {
    dropItemM* dm = dropItemM::m_this.get();
    kit::FPSPlayer* p = player_.get();
    if (!dm || !p) return false;
    const kit::WeaponBehavior* w = weaponInHand();
    const bot::PickupNeeds needs = bot::pickupNeeds(
        {p->hitPoints, p->maximumHitPoints, w && !w->isMelee(), w ? w->ammo : 0, w ? w->bulletsPerClip : 0},
        healBelow);
    if (!needs.any()) return false;
    // Serves as the range limit at first and as the shortest route so far after that, so the
    // wanted item with the shortest walk wins.
    float bestLen = pickupRange;
    std::vector<eng::Vector3> bestRoute;
    eng::Vector3 bestAt;
    const eng::Vector3 start = routeStart(foot);
    for (eng::SceneObject* o : dm->pickups()) {
        auto* u = o->getComponent<dropItemUnit>();
        if (!u || u->taken()) continue;
        if (!needs.wants(u->type)) continue;
        eng::Vector3 at = o->transform().position();
        eng::NavMeshHit onMesh = eng::NavMesh::samplePosition(at, 2.0f);
        if (!onMesh) continue;
        std::vector<eng::Vector3> corners;
        float len = 0;
        if (!pathFrom(start, onMesh.position, corners, &len) || len >= bestLen) continue;
        bestLen = len;
        bestRoute = std::move(corners);
        bestAt = onMesh.position;
    }
    if (bestRoute.empty()) return false;
    ++pickupRuns;
    mode_ = Mode::Pickup;
    route_ = std::move(bestRoute);
    goal_ = bestAt;
    moving_ = true;
    return true;
}

// Chooses what to do until the next plan, in this order: get away from a striker, fetch a needed
// pickup, hunt an unseen enemy, or find a better place to shoot or hide. The old route is dropped
// first, so a plan that finds nothing leaves the bot standing.
void BattleBot::plan(const eng::Vector3& foot, bool hurt) {
    ++plans;
    route_.clear();
    moving_ = false;
    if (threats_.empty()) {
        mode_ = Mode::Waiting;
        return;
    }
    if (planKeepAway(foot)) return;
    const bool anyVisible = target_ != nullptr;
    if ((!anyVisible || hurt) && planPickup(foot)) return;
    const Threat& nearest = threats_.front();
    // Hunting: no one in view (and either healthy or too long out of touch).
    if (!anyVisible && (!hurt || sinceSeen_ > 8.0f)) {
        mode_ = Mode::Hunt;
        float len = 0;
        if (pathTo(foot, nearest.position, route_, &len)) {
            moving_ = true;
            goal_ = nearest.position;
        }
        return;
    }
    mode_ = hurt ? Mode::Cover : Mode::Fight;
    const int hereExposure = exposureAt(foot);
    if (!hurt && hereExposure == 0) return;  // shooting from a safe spot
    // Candidate spots around the player on the walkable mesh.
    struct Spot {
        eng::Vector3 foot;
        float score;
        std::vector<eng::Vector3> route;
    };
    // Being seen costs far more than walking. With 2 enemies watching, a 4 unit walk and a view, a
    // healthy bot scores -6 - 0.6 + 2 = -4.6 and a hurt one -10 - 0.4 + 2 = -8.4, less another 3
    // within 6 units of the nearest enemy.
    auto scoreOf = [&](int exposure, int view, float pathLen, const eng::Vector3& at) {
        float s = -static_cast<float>(exposure) * (hurt ? 5.0f : 3.0f) - pathLen * (hurt ? 0.1f : 0.15f);
        s += view > 0 ? 2.0f : 0.0f;
        if (hurt && eng::Vector3::distance(flat(at), flat(nearest.position)) < 6.0f) s -= 3.0f;
        return s;
    };
    // Staying put is the first candidate, with no walk to pay for. Others have to beat it by more
    // than 1, so a small gain does not set the bot moving.
    Spot best{foot, scoreOf(hereExposure, target_ ? 1 : 0, 0, foot), {}};
    const eng::Vector3 start = routeStart(foot);
    const float radii[] = {3.0f, 6.0f, 10.0f};
    for (float r : radii) {
        for (int k = 0; k < 12; ++k) {
            float a = static_cast<float>(k) * 30.0f * eng::mathf::kDeg2Rad;
            eng::Vector3 probe = foot + eng::Vector3{std::sin(a) * r, 0, std::cos(a) * r};
            eng::NavMeshHit onMesh = eng::NavMesh::samplePosition(probe, 1.5f);
            if (!onMesh) continue;
            // The most a spot can score is seen by none, with a view: the score
            // only falls with each enemy that sees it, without the view and
            // with the length of the way. One that cannot win even so needs
            // neither its route nor, when they would change nothing, its rays.
            if (!(scoreOf(0, 1, 0, onMesh.position) > best.score + 1.0f) &&
                exposureAt(onMesh.position, Rays::Probe) == 0 && viewFrom(onMesh.position, Rays::Probe) == 0)
                continue;
            std::vector<eng::Vector3> corners;
            float len = 0;
            if (!pathFrom(start, onMesh.position, corners, &len) || len > r * 1.8f + 2.0f) continue;
            // The same upper bound again, now that the route's length is known: rays are cast only
            // if the spot could still win.
            const Rays rays = scoreOf(0, 1, len, onMesh.position) > best.score + 1.0f ? Rays::Cast : Rays::Skip;
            int exposure = exposureAt(onMesh.position, rays);
            int view = viewFrom(onMesh.position, rays);
            // Skipped rays give an exposure of 0, which would read as perfect cover, so the spot
            // has to be dropped before it is scored.
            if (rays == Rays::Skip) continue;
            float s = scoreOf(exposure, view, len, onMesh.position);
            if (s > best.score + 1.0f) best = {onMesh.position, s, std::move(corners)};
        }
    }
    if (!best.route.empty()) {
        route_ = std::move(best.route);
        goal_ = best.foot;
        moving_ = true;
    }
}

// Turns the next corner of the route into stick input relative to the view, with x to the right
// and y ahead. Corners within 0.6 units are taken off first; when none is left, moving_ is
// cleared.
eng::Vector2 BattleBot::steer(const eng::Vector3& foot, float yaw) {
    while (!route_.empty() && eng::Vector3::distance(flat(route_.front()), flat(foot)) < 0.6f)
        route_.erase(route_.begin());
    if (route_.empty()) {
        moving_ = false;
        return {};
    }
    eng::Vector3 dir = flat(route_.front() - foot);
    float len = dir.magnitude();
    if (len < 1e-4f) return {};
    dir = dir / len;
    float r = yaw * eng::mathf::kDeg2Rad;
    eng::Vector3 fwd{std::sin(r), 0, std::cos(r)};
    eng::Vector3 right{std::cos(r), 0, -std::sin(r)};
    eng::Vector2 m{eng::Vector3::dot(dir, right), eng::Vector3::dot(dir, fwd)};
    // The longer axis is brought to full: a corner diagonally ahead gives 0.71, 0.71 and becomes
    // 1, 1.
    float big = std::max(std::abs(m.x), std::abs(m.y));
    return big > 1e-4f ? m / big : eng::Vector2{};
}

eng::Vector2 BattleBot::lookToward(const eng::Vector3& eye, const eng::Vector3& point, float yaw, float pitch,
                                   float* error, eng::Vector2 drift) const {
    eng::Vector3 d = point - eye;
    float horiz = std::sqrt(d.x * d.x + d.z * d.z);
    float wantYaw = std::atan2(d.x, d.z) * eng::mathf::kRad2Deg;
    float wantPitch = -std::atan2(d.y, std::max(horiz, 1e-4f)) * eng::mathf::kRad2Deg;
    // Wrapping takes the short way round: from yaw 170 to -170 is +20, not -340.
    float dy = wrap180(wantYaw + drift.x - yaw);
    float dp = wantPitch + drift.y - pitch;
    // Includes the drift, so a novice can count as on target while the wandering aim is off the
    // real mark.
    if (error) *error = std::sqrt(dy * dy + dp * dp);
    float sens = look_ && look_->sensitivity > 0 ? look_->sensitivity : 3.0f;
    // With the expert's gain of 0.3 and limit of 8, an error of 10 degrees turns 3 in this call,
    // and one of 40 turns 8 instead of 12.
    float turnX = std::clamp(dy * aimGain, -maxTurn, maxTurn);
    float turnY = std::clamp(dp * aimGain, -maxTurn, maxTurn);
    // A positive vertical look raises the view (lowers the pitch angle).
    return {turnX / sens, -turnY / sens};
}

void BattleBot::onFrame() {
    kit::InputControl* in = kit::InputControl::instance.get();
    if (!player_) player_ = findPlayerComponent();
    kit::FPSPlayer* p = player_.get();
    if (p && !look_) look_ = p->MouseLookComponent;
    battleM* bm = battleM::instance.get();
    const bool over = LastDataManager::bWin || LastDataManager::bPlayerDie;
    // Without a running battle and a living player no intent is submitted and the bot's clocks
    // stand still. The mode becomes Done only when the battle was won or lost.
    if (!in || !p || !look_ || !bm || !bm->hasMap || over || p->dead ||
        !p->gameObject()->activeInHierarchy()) {
        if (over) mode_ = Mode::Done;
        return;
    }
    const float dt = eng::Time::deltaTime();
    const float now = eng::Time::time();
    clock_ += dt;
    eng::Camera* cam = eng::Camera::main();
    const eng::Vector3 eye =
        cam ? cam->transform().position() : p->transform().position() + eng::Vector3{0, kEye, 0};
    const eng::Vector3 foot = p->transform().position();
    perceive(eye);

    // The target: a rocket soldier in view first, else a striker closing in,
    // else the nearest enemy in view; kept while it stays in view.
    const Threat* best = nullptr;
    // The list is sorted, so this ends with the nearest visible rocket soldier, or with the
    // nearest visible enemy when there is none.
    for (const Threat& t : threats_)
        if (t.visible && (!best || (t.priority && !best->priority))) best = &t;
    for (const Threat& t : threats_)
        if (t.visible && t.melee && t.distance < keepAway + 2 && (!best || !best->priority)) {
            best = &t;
            break;
        }
    const Threat* kept = nullptr;
    for (const Threat& t : threats_)
        if (t.visible && t.enemy == targetRef_.get()) kept = &t;
    // Keeps the aim from jumping between targets. Another enemy takes over when it is at less than
    // 0.6 of the distance (under 6 units for a target at 10), or when it is a rocket soldier or a
    // striker within keepAway and the present target is not of that kind.
    if (kept && best && best != kept &&
        (best->distance < 0.6f * kept->distance || (best->priority && !kept->priority) ||
         (best->melee && best->distance < keepAway && !kept->melee)))
        kept = nullptr;
    target_ = kept ? kept : best;
    if (target_ && target_->enemy == targetRef_.get()) {
        targetSeen_ += dt;
    } else {
        // targetRef_ carries the identity over to the next frame, since target_ points into a list
        // that is rebuilt. A new target starts targetSeen_ at 0, so the reaction time runs afresh.
        targetRef_ = target_ ? target_->enemy : nullptr;
        targetSeen_ = 0;
    }
    sinceSeen_ = target_ ? 0 : sinceSeen_ + dt;

    const bool hurt = p->hitPoints < hurtShare * p->maximumHitPoints;
    // A striker at arm's length: think again at once.
    const bool pressed = !moving_ && meleeGap(foot) < 0.5f * keepAway;
    if (now >= nextPlan_ || (moving_ && route_.empty()) || pressed) {
        plan(foot, hurt);
        nextPlan_ = now + planInterval;
    }
    if (mode_ == Mode::Cover) secondsInCover += dt;

    // Looking: an explosive beside a group first, else the target.
    float error = 180;
    eng::Vector2 lookInput;
    const ExplosiveObject* barrel = target_ ? barrelTarget(eye, foot) : nullptr;
    if (barrel) {
        lookInput = lookToward(eye, barrel->centre(), look_->yaw(), look_->pitch(), &error, {});
    } else if (target_) {
        // An unsteady hand: the aim wanders around the mark, a slow sway and a faster tremor.
        const eng::Vector2 drift{aimWander * (0.7f * std::sin(1.3f * clock_) + 0.3f * std::sin(4.1f * clock_)),
                                 0.6f * aimWander * std::sin(1.9f * clock_ + 1.0f)};
        lookInput = lookToward(eye, target_->aim, look_->yaw(), look_->pitch(), &error, drift);
    } else if (!threats_.empty() && preAim) {
        const Threat& t = threats_.front();
        eng::Vector3 level = t.position + eng::Vector3{0, 1.3f, 0};
        lookInput = lookToward(eye, level, look_->yaw(), look_->pitch(), nullptr);
    } else if (moving_ && !route_.empty()) {
        // Looks where it walks.
        eng::Vector3 ahead = route_.front() + eng::Vector3{0, kEye, 0};
        if (eng::Vector3::distance(flat(ahead), flat(eye)) > 1.0f)
            lookInput = lookToward(eye, ahead, look_->yaw(), look_->pitch(), nullptr);
    }

    // Moving. Stuck on something the mesh does not know (a crate, a corner):
    // a hop and a step back to the side, the other side each time.
    eng::Vector2 move = moving_ ? steer(foot, look_->yaw()) : eng::Vector2{};
    // Fighting a boss in the open: side steps, one way then the other.
    if (!moving_ && target_ && target_->boss) {
        strafeTime_ += dt;
        if (strafeTime_ > strafeSwitch) {
            strafeTime_ = 0;
            strafeSide_ = -strafeSide_;
        }
        move = {strafeSide_, 0};
    }
    if (dodgeTime_ > 0) {
        dodgeTime_ -= dt;
        move = {dodgeSide_, -0.6f};
    }
    if (move.magnitude() > 0.1f) {
        stuckTime_ += dt;
        // Progress is checked after 1.5 seconds of wanted movement: less than 0.3 units covered
        // means stuck. Standing still on purpose resets the check.
        if (stuckTime_ > 1.5f) {
            if (eng::Vector3::distance(flat(foot), flat(stuckFrom_)) < 0.3f) {
                jump_ = true;
                dodgeTime_ = 0.7f;
                dodgeSide_ = -dodgeSide_;
                nextPlan_ = now + dodgeTime_;  // and think again from there
            }
            stuckTime_ = 0;
            stuckFrom_ = foot;
        }
    } else {
        stuckTime_ = 0;
        stuckFrom_ = foot;
    }

    // The weapon.
    kit::WeaponBehavior* w = weaponInHand();
    kit::PlayerWeapons* pw = kit::PlayerWeapons::m_this.get();
    bool fire = false, reload = false, zoom = false, next = false;
    if (w && !(pw && pw->switching())) {
        // An empty gun with no reserve is swapped and one with reserve is reloaded. A partly used
        // clip is refilled in a quiet moment: with a clip of 30, under 15 rounds left and no
        // target for more than a second.
        if (w->bulletsLeft <= 0 && w->ammo <= 0 && !w->isMelee()) {
            next = true;
        } else if (w->bulletsLeft <= 0 ||
                   (!target_ && sinceSeen_ > 1.0f && w->bulletsLeft < w->bulletsPerClip / 2 && w->ammo > 0)) {
            reload = !w->reloading;
        }
        if (target_ && targetSeen_ >= reactionTime && !w->reloading && w->bulletsLeft > 0) {
            const float markDistance =
                barrel ? eng::Vector3::distance(eye, barrel->centre()) : target_->distance;
            // The allowed error shrinks with distance, as for a mark 0.22 units in radius: about
            // 1.26 degrees at 10 units. From about 36 units on, the floor of 0.35 takes over.
            float cone =
                std::max(0.35f, std::atan2(0.22f, std::max(markDistance, 0.1f)) * eng::mathf::kRad2Deg);
            bool onTarget = error < cone;
            zoom = w->zoomFOV > 0 && target_->distance > zoomBeyond && !moving_;
            if (onTarget) {
                if (w->semiAuto) {
                    // Fires on alternate frames at the fastest, because a new press needs a frame
                    // with the trigger up.
                    fire = !prevFire_;  // one press per shot
                } else if (restFrames_ > 0) {
                    --restFrames_;
                } else {
                    fire = true;
                    // The 21st frame of fire ends the burst, and the next 8 frames on target are
                    // spent resting.
                    if (++fireFrames_ > 20) {  // short bursts keep the spread down
                        fireFrames_ = 0;
                        restFrames_ = 8;
                    }
                }
            }
        }
    }
    if (!fire && !w) fireFrames_ = 0;
    // Reload and weapon change go out as single presses on the frame the wish appears. The
    // previous values are stored further down, after these tests; stored earlier, they would hide
    // the change.
    bool reloadPress = reload && !prevReload_;
    bool nextPress = next && !prevSwitch_;
    if (fire && !prevFire_) {
        ++triggerPulls;
        if (barrel) ++barrelShots;
    }
    if (reloadPress) ++reloads;
    prevFire_ = fire;
    prevReload_ = reload;
    prevSwitch_ = next;

    kit::InputIntent intent;
    intent.moveX = move.x;
    intent.moveY = move.y;
    intent.lookX = lookInput.x;
    intent.lookY = lookInput.y;
    intent.fireHold = intent.firePress = fire;
    intent.reloadPress = reloadPress;
    intent.zoomHold = zoom;
    intent.jumpPress = intent.jumpHold = jump_;
    intent.selectNextPress = nextPress;
    // Cleared once it is in the intent, so a hop is pressed for a single frame.
    jump_ = false;
    in->submit(kit::InputSource::Autopilot, intent);
}

void BattleBot::inspect(eng::Inspector& in) {
    in.readOnly("mode", std::string(modeName(mode_)));
    in.readOnly("skill", std::string(skillName(skill_)));
    in.readOnly("threats", static_cast<int>(threats_.size()));
    in.readOnly("target", targetRef_ ? std::string(targetRef_->gameObject()->name()) : std::string());
    in.readOnly("triggerPulls", triggerPulls);
    in.readOnly("reloads", reloads);
    in.readOnly("plans", plans);
    in.readOnly("secondsInCover", secondsInCover);
    in.readOnly("barrelShots", barrelShots);
    in.readOnly("pickupRuns", pickupRuns);
    // Unlike the read-only rows above, these two are open to change; setSkill() overwrites
    // reactionTime but leaves hurtShare alone.
    in("hurtShare", hurtShare);
    in("reactionTime", reactionTime);
}

}  // namespace game
