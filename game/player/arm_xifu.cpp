#include "game/player/arm_xifu.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/gfx/camera.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/battle/battle_m.h"
#include "game/battle/climb_rules.h"
#include "game/data/last_data_manager.h"
#include "game/enemies/enemy_base.h"
#include "game/enemies/location_damage.h"
#include "kit/camera_control.h"
#include "kit/kit_layers.h"
#include "kit/smooth_mouse_look.h"

namespace game {

namespace {

bool finite(const eng::Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The hit box a ray's hit is, if it is one.
LocationDamage* partOf(const std::optional<eng::RaycastHit>& hit) {
    return hit && hit->sceneObject ? hit->sceneObject->getComponent<LocationDamage>() : nullptr;
}

// The hit box a ray from `origin` along `dir` meets first, if the first thing it meets is one.
LocationDamage* partOnRay(const eng::Vector3& origin, const eng::Vector3& dir) {
    return partOf(eng::Physics::raycast(origin, dir, armXifu::kRayLength, kit::layers::kBulletMask));
}

// Room for roundings in the bounds below (far more than any).
constexpr float kRoom = 0.05f;

// Whether a sweep of the probe's radius along the ray that made `hit` stops
// at the hit's distance at the latest: the ray met a static box, sphere or
// capsule there, and the sweep's sphere is clear of it at the start (a sweep
// passes over what it starts in). A static collider's bounds are read
// without touching the world.
bool sweepStopsBy(const eng::RaycastHit& hit, const eng::Vector3& origin) {
    const eng::Collider* c = hit.collider;
    if (!c || hit.rigidbody || !std::isfinite(hit.distance)) return false;
    const eng::Collider::Shape shape = c->shape();
    if (shape != eng::Collider::Shape::Box && shape != eng::Collider::Shape::Sphere &&
        shape != eng::Collider::Shape::Capsule)
        return false;
    const eng::Bounds b = c->bounds();
    const eng::Vector3 lo = b.min(), hi = b.max();
    const eng::Vector3 out{std::max({lo.x - origin.x, 0.0f, origin.x - hi.x}),
                           std::max({lo.y - origin.y, 0.0f, origin.y - hi.y}),
                           std::max({lo.z - origin.z, 0.0f, origin.z - hi.z})};
    return out.magnitude() > armXifu::kProbeRadius + kRoom;
}

// The hit box on the line from `origin` along `dir`: the ray first, then a thin
// sweep, since a line at eye height may pass between two boxes (the neck).
// When the ray ends on a wall and no hit box comes within the sweep's reach
// before it, the sweep could only meet the wall or something else that is no
// hit box: it is not cast, and the world is brought up to date along it as
// the sweep would.
LocationDamage* partAlong(const eng::Vector3& origin, const eng::Vector3& dir) {
    const auto ray = eng::Physics::raycast(origin, dir, armXifu::kRayLength, kit::layers::kBulletMask);
    if (LocationDamage* part = partOf(ray)) return part;
    if (ray && sweepStopsBy(*ray, origin) &&
        !LocationDamage::anyNear(origin, dir.normalized(), ray->distance + kRoom, armXifu::kProbeRadius + kRoom)) {
        eng::Physics::skipSphereCast(origin, armXifu::kProbeRadius, dir, armXifu::kRayLength,
                                     kit::layers::kBulletMask);
        return nullptr;
    }
    return partOf(eng::Physics::sphereCast(origin, armXifu::kProbeRadius, dir, armXifu::kRayLength,
                                           kit::layers::kBulletMask));
}

float signedAngle(float deg) {
    deg = eng::mathf::wrapAngle360(deg);
    return deg > 180.0f ? deg - 360.0f : deg;
}

}  // namespace

float armXifu::threshold(float distance) {
    const float t = 0.0025f * distance + 0.95f;
    return t >= 0.995f ? kThresholdCap : t;
}

bool armXifu::suspended() {
    return eng::Time::timeScale() <= 0 || LastDataManager::bPlayerDie || climbAdditionChoiceOpen();
}

bool armXifu::findRig() {
    if (!m_cameraControl)
        if (eng::Camera* cam = eng::Camera::main())
            m_cameraControl = cam->gameObject()->getComponent<kit::CameraControl>();
    kit::CameraControl* cc = m_cameraControl.get();
    if (!cc) return false;
    if (!playerObj) playerObj = cc->playerObj;
    return playerObj && cc->mouseLook && cc->cam;
}

kit::SmoothMouseLook* armXifu::mouseLook() const {
    kit::CameraControl* cc = m_cameraControl.get();
    return cc ? cc->mouseLook.get() : nullptr;
}

void armXifu::gatherEnemies() {
    list.clear();
    auto consider = [this](EnemyBase* e) {
        if (e && !e->dying() && e->gameObject()->activeInHierarchy()) list.emplace_back(e);
    };
    if (battleM* b = battleM::instance.get())
        for (const auto& r : b->listEnemies) consider(r.get());
    // No battle manager's enemies: the Climb run's.
    if (list.empty())
        if (ClimbRules* rules = climbRules())
            for (eng::SceneObject* o : rules->enemies()) consider(o ? o->getComponent<EnemyBase>() : nullptr);
}

bool armXifu::IsDamagePart() {
    kit::CameraControl* cc = m_cameraControl.get();
    eng::Camera* cam = cc ? cc->cam.get() : nullptr;
    if (cam && partOnRay(cam->transform().position(), cam->transform().forward())) return false;
    return bSwith;
}

void armXifu::update() {
    bSwith = false;
    turned = false;
    target.reset();
    index_ = -1;
    if (!LastDataManager::bAimAssist || suspended() || !findRig()) return;
    gatherEnemies();
    if (list.empty()) return;

    // Directions to the enemies; one standing in the player has none and is passed over.
    const eng::Vector3 from = playerObj->transform().position();
    const eng::Vector3 facing = playerObj->transform().forward();
    dirs.assign(list.size(), eng::Vector3{});
    minDis = 0;
    float chosenDistance = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const eng::Vector3 d = list[i]->transform().position() - from;
        const float distance = d.magnitude();
        if (!(distance >= kMinDistance) || !std::isfinite(distance)) continue;
        dirs[i] = d / distance;
        dis = (dirs[i] - facing).magnitude();
        if (index_ < 0 || dis < minDis) {
            index_ = static_cast<std::int32_t>(i);
            minDis = dis;
            chosenDistance = distance;
        }
    }
    if (index_ < 0) return;

    eng::Transform& camera = m_cameraControl->cam->transform();
    const eng::Vector3 toEnemy = dirs[static_cast<size_t>(index_)];
    if (eng::Vector3::dot(camera.forward(), toEnemy) <= threshold(chosenDistance)) return;
    target = list[static_cast<size_t>(index_)];
    bSwith = true;
    if (!IsDamagePart()) return;

    // The hit box on the enemy's line at eye height, and a point a third of the way from it to the feet.
    const eng::Vector3 eye = camera.position();
    LocationDamage* part = partAlong(eye, toEnemy);
    if (!part) return;
    EnemyBase* owner = part->gameObject()->getComponentInParent<EnemyBase>();
    const eng::Vector3 feet = (owner ? owner : target.get())->transform().position();
    const eng::Vector3 aim = (part->transform().position() * 2.0f + feet) / 3.0f;
    const eng::Vector3 toAim = aim - eye;
    if (!finite(toAim) || toAim.magnitude() < kMinDistance) return;
    okDir = toAim.normalized();

    const eng::Vector3 forward = mouseLook()->transform().forward();
    const eng::Vector3 v = okDir - forward;
    p1 = v.magnitude() < kStep ? v : v.normalized() * kStep;
    p2 = (forward + p1).normalized();
    if (p2.magnitude() < 0.5f) return;  // a step straight back: no direction to take
    setDir(p2);
}

void armXifu::setDir(const eng::Vector3& dir) {
    kit::SmoothMouseLook* look = mouseLook();
    if (!look || !finite(dir)) return;
    const eng::Vector3 d = dir.normalized();
    if (d.magnitude() < 0.5f) return;
    // Yaw about y from +z, pitch down positive (the engine's Euler angles).
    const float yaw = std::atan2(d.x, d.z) * eng::mathf::kRad2Deg;
    const float pitch = -std::asin(eng::mathf::clamp(d.y, -1.0f, 1.0f)) * eng::mathf::kRad2Deg;
    const eng::Vector3 start = look->startEuler();
    look->horizontalAngle = signedAngle(yaw - start.y);
    look->verticalAngle = signedAngle(start.x) - pitch;
    look->applyRotation();
    turned = true;
}

}  // namespace game
