// Ray casts, sphere casts and overlaps against known geometry.
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include "engine/core/random.h"
#include "engine/physics/mesh_collider.h"
#include "physics_fixture.h"

using namespace eng;
using physics_test::PhysicsTest;
namespace GameLayers = physics_test::GameLayers;

namespace {

void expectNear(const Vector3& a, const Vector3& b, float tol = 2e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A two-triangle quad in the xz plane, 10 x 10, facing up.
MeshPtr quadMesh() {
    auto m = std::make_shared<Mesh>();
    m->name = "quad";
    m->positions = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    m->indices = {0, 2, 1, 0, 3, 2};
    return m;
}

// A random point between `nearest` and `farthest` metres from the origin.
Vector3 randomPointOut(float nearest, float farthest) {
    Vector3 p{Random::range(-1.0f, 1.0f), Random::range(-1.0f, 1.0f), Random::range(-1.0f, 1.0f)};
    return p.normalized() * Random::range(nearest, farthest);
}

class QueryTest : public PhysicsTest {};

TEST_F(QueryTest, RaysHitEachShapeAtItsSurface) {
    box("Box", {0, 0, 10}, {2, 2, 2});
    sphere("Ball", {10, 0, 10}, 1);
    auto* cap = SceneObject::create("Capsule");
    cap->transform().setPosition({20, 0, 10});
    cap->addComponent<CapsuleCollider>(0.5f, 3.0f);
    auto* ground = SceneObject::create("Ground");
    ground->transform().setPosition({30, 0, 10});
    ground->addComponent<MeshCollider>(quadMesh());

    struct Case {
        Vector3 origin, dir;
        const char* name;
        Vector3 point, normal;
        float distance;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, "Box", {0, 0, 9}, {0, 0, -1}, 9},
        {{0, 5, 10}, {0, -1, 0}, "Box", {0, 1, 10}, {0, 1, 0}, 4},
        {{10, 0, 0}, {0, 0, 1}, "Ball", {10, 0, 9}, {0, 0, -1}, 9},
        {{15, 0, 10}, {1, 0, 0}, "Capsule", {19.5f, 0, 10}, {-1, 0, 0}, 4.5f},
        {{20, 10, 10}, {0, -1, 0}, "Capsule", {20, 1.5f, 10}, {0, 1, 0}, 8.5f},
        {{30, 3, 10}, {0, -1, 0}, "Ground", {30, 0, 10}, {0, 1, 0}, 3},
        {{31, 3, 12}, {0, -2, 0}, "Ground", {31, 0, 12}, {0, 1, 0}, 3},  // direction need not be unit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto hit = Physics::raycast(c.origin, c.dir, 50);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->sceneObject->name(), c.name);
        EXPECT_EQ(hit->collider, hit->sceneObject->getComponent<Collider>());
        EXPECT_EQ(hit->rigidbody, nullptr);
        expectNear(hit->point, c.point);
        expectNear(hit->normal, c.normal);
        EXPECT_NEAR(hit->distance, c.distance, 2e-3f);
    }
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 8.9f)) << "ray stops short of the box";
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, -1}, 50)) << "nothing behind";
}

TEST_F(QueryTest, LayerMasksAndTriggersFilterHits) {
    box("Near", {0, 0, 5}, {1, 1, 1}, GameLayers::Enemy);
    auto* trigger = box("Zone", {0, 0, 3}, {1, 1, 1});
    trigger->getComponent<BoxCollider>()->setTrigger(true);
    box("Hidden", {0, 0, 2}, {1, 1, 1}, Layers::IgnoreRaycast);
    box("Far", {0, 0, 10}, {1, 1, 1});

    auto first = [&](int mask, QueryTriggers t = QueryTriggers::Ignore) {
        auto h = Physics::raycast({0, 0, 0}, {0, 0, 1}, 20, mask, t);
        return h ? h->sceneObject->name() : std::string("-");
    };
    EXPECT_EQ(first(Physics::kDefaultRaycastLayers), "Near");
    EXPECT_EQ(first(Physics::kAllLayers), "Hidden");
    EXPECT_EQ(first(Physics::kDefaultRaycastLayers, QueryTriggers::Collide), "Zone");
    EXPECT_EQ(first(LayerMask::getMask({"Default"})), "Far");
    EXPECT_EQ(first(LayerMask::getMask({"Enemy"})), "Near");
    EXPECT_EQ(first(0), "-");
    // Every layer except layer 13, as the enemy sight ray uses it.
    EXPECT_EQ(first(-8193), "Hidden");
}

TEST_F(QueryTest, RaycastAllReturnsEachColliderOnceNearestFirst) {
    box("C", {0, 0, 9}, {1, 1, 1});
    box("A", {0, 0, 3}, {1, 1, 1});
    box("B", {0, 0, 6}, {1, 1, 1}, GameLayers::Enemy);
    auto* ground = SceneObject::create("Folded");
    ground->transform().setPosition({0, 0, 12});
    ground->transform().setEulerAngles({90, 0, 0});  // the quad stands across the ray
    ground->addComponent<MeshCollider>(quadMesh());

    auto hits = Physics::raycastAll({0, 0, 0}, {0, 0, 1}, 20);
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.sceneObject->name());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "Folded"}));
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i - 1].distance, hits[i].distance);
    EXPECT_NEAR(hits[0].distance, 2.5f, 2e-3f);

    auto masked = Physics::raycastAll({0, 0, 0}, {0, 0, 1}, 20, ~LayerMask::bit(GameLayers::Enemy));
    EXPECT_EQ(masked.size(), 3u);
    EXPECT_TRUE(Physics::raycastAll({0, 0, 0}, {0, 0, 1}, 2).empty());
}

TEST_F(QueryTest, LinecastFindsTheFirstThingBetweenTwoPoints) {
    box("Wall", {0, 0, 5}, {4, 4, 0.2f});
    auto hit = Physics::linecast({0, 0, 0}, {0, 0, 10});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->sceneObject->name(), "Wall");
    EXPECT_NEAR(hit->distance, 4.9f, 2e-3f);
    EXPECT_FALSE(Physics::linecast({0, 0, 0}, {0, 0, 4.8f}));
    EXPECT_FALSE(Physics::linecast({0, 0, 0}, {0, 0, 0}));
}

TEST_F(QueryTest, SphereCastTravelsUntilTheSphereTouches) {
    box("Wall", {0, 0, 10}, {4, 4, 1});
    box("Post", {1.8f, 0, 5},
        {0.2f, 4, 0.2f});  // 1.7 m beside the ray: a ray misses it, a fat sphere does not

    auto thin = Physics::sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 20);
    ASSERT_TRUE(thin);
    EXPECT_EQ(thin->sceneObject->name(), "Wall");
    EXPECT_NEAR(thin->distance, 9.0f, 0.01f);  // the centre stops one radius before the face at 9.5
    expectNear(thin->normal, {0, 0, -1}, 0.01f);
    EXPECT_NEAR(thin->point.z, 9.5f, 0.01f);

    auto fat = Physics::sphereCast({0, 0, 0}, 1.8f, {0, 0, 1}, 20);
    ASSERT_TRUE(fat);
    EXPECT_EQ(fat->sceneObject->name(), "Post");
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 9));
    EXPECT_FALSE(Physics::sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 8.9f));

    // A sphere already overlapping a collider at the start does not report it.
    auto inside = Physics::sphereCast({0, 0, 9.8f}, 0.5f, {0, 0, -1}, 5);
    EXPECT_FALSE(inside && inside->sceneObject->name() == "Wall");
}

TEST_F(QueryTest, SphereCastsMeetEachShapeWhereTheSphereFirstTouches) {
    sphere("Ball", {0, 0, 10}, 1);
    auto* cap = SceneObject::create("Capsule");
    cap->transform().setPosition({10, 0, 10});
    cap->addComponent<CapsuleCollider>(0.5f, 3.0f);
    auto* turned = box("Turned", {20, 0, 10}, {2, 2, 2});
    turned->transform().setEulerAngles({0, 45, 0});  // an edge faces the cast
    auto* ground = SceneObject::create("Ground");
    ground->transform().setPosition({30, 0, 10});
    ground->addComponent<MeshCollider>(quadMesh());

    const float r = 0.5f, edge = std::sqrt(2.0f);  // the turned box's edge is 1.414 from its centre
    struct Case {
        Vector3 origin, dir;
        const char* name;
        float distance;
        Vector3 normal;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, "Ball", 10 - 1 - r, {0, 0, -1}},
        {{10, 0, 0}, {0, 0, 1}, "Capsule", 10 - 0.5f - r, {0, 0, -1}},
        {{10, 5, 10}, {0, -1, 0}, "Capsule", 5 - 1.5f - r, {0, 1, 0}},
        {{20, 0, 0}, {0, 0, 1}, "Turned", 10 - edge - r, {0, 0, -1}},
        // 0.3 beside the edge: the sphere meets the rounded edge, 0.4 short of it along z.
        {{20.3f, 0, 0}, {0, 0, 1}, "Turned", 10 - edge - 0.4f, {0.6f, 0, -0.8f}},
        // 1 m beside it: a face, tilted 45 degrees.
        {{21, 0, 0}, {0, 0, 1}, "Turned", 10 - edge + 1 - r * edge, {0.7071f, 0, -0.7071f}},
        {{30, 4, 10}, {0, -1, 0}, "Ground", 4 - r, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto hit = Physics::sphereCast(c.origin, r, c.dir, 20);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->sceneObject->name(), c.name);
        EXPECT_NEAR(hit->distance, c.distance, 5e-3f);
        expectNear(hit->normal, c.normal, 0.01f);
        // The contact point lies one radius from the centre, against the normal.
        expectNear(hit->point, c.origin + c.dir.normalized() * hit->distance - hit->normal * r, 1e-3f);
    }
}

// The broad phase hands colliders over in its tree's order; the nearest hit
// must win whatever that order, including a collider whose bounds begin
// before the nearest surface while its own surface lies beyond it.
TEST_F(QueryTest, NearestHitWinsWhateverOrderTheCollidersWereMadeIn) {
    struct Obstacle {
        const char* name;
        Vector3 at;
        float yaw;  // a turned box's bounds reach well in front of its faces
    };
    const Obstacle obstacles[] = {
        // Turned: its bounds begin at z 9.49, its surface on the ray at 10.09, past Near's face at 10.
        {"Far", {0, 0, 30}, 0},
        {"Turned", {0.6f, 0, 10.2f}, 45},
        {"Near", {0, 0, 10.5f}, 0},
        {"Mid", {0, 0, 20}, 0}};
    int order[] = {0, 1, 2, 3};
    do {
        std::vector<SceneObject*> made;
        for (int i : order) {
            made.push_back(box(obstacles[i].name, obstacles[i].at, {1, 2, 1}));
            made.back()->transform().setEulerAngles({0, obstacles[i].yaw, 0});
        }
        auto ray = Physics::raycast({0, 0, 0}, {0, 0, 1}, 100);
        ASSERT_TRUE(ray);
        EXPECT_EQ(ray->sceneObject->name(), "Near");
        EXPECT_NEAR(ray->distance, 10, 1e-4f);
        auto sweep = Physics::sphereCast({0, 0, 0}, 0.1f, {0, 0, 1}, 100);
        ASSERT_TRUE(sweep);
        EXPECT_EQ(sweep->sceneObject->name(), "Near");
        EXPECT_NEAR(sweep->distance, 9.9f, 1e-3f);
        // Passing an edge of the near box by a hair less than the radius still touches it.
        auto graze = Physics::sphereCast({-0.59f, 0.5f, 0}, 0.1f, {0, 0, 1}, 100);
        ASSERT_TRUE(graze);
        EXPECT_EQ(graze->sceneObject->name(), "Near");
        EXPECT_NEAR(graze->distance, 10 - std::sqrt(0.1f * 0.1f - 0.09f * 0.09f), 1e-3f);
        for (SceneObject* o : made) o->destroyImmediate();
    } while (std::next_permutation(std::begin(order), std::end(order)));
}

// A sweep against a turned box, from all round and grazing its edges and
// corners, stops where sphere tracing on the exact distance to the box does.
TEST_F(QueryTest, SphereCastsAgainstATurnedBoxStopWhereTheSphereFirstTouches) {
    const Vector3 size{3, 1, 2}, half = size * 0.5f;
    SceneObject* crate = box("Crate", {0, 0, 0}, size);
    crate->transform().setEulerAngles({20, 35, -10});
    const Transform& frame = crate->transform();
    auto gap = [&](const Vector3& p) {
        Vector3 q = frame.inverseTransformPoint(p);
        Vector3 out{std::max(std::fabs(q.x) - half.x, 0.0f), std::max(std::fabs(q.y) - half.y, 0.0f),
                    std::max(std::fabs(q.z) - half.z, 0.0f)};
        return out.magnitude();
    };
    Random::seed(5);
    int hits = 0;
    for (int i = 0; i < 2000; ++i) {
        const float r = Random::range(0.05f, 0.6f);
        // From 4 to 8 m out, towards a point near a corner, an edge or a face.
        Vector3 from = randomPointOut(4, 8);
        Vector3 corner{half.x * (Random::value() < 0.5f ? -1.0f : 1.0f),
                       half.y * (Random::value() < 0.5f ? -1.0f : 1.0f),
                       half.z * (Random::value() < 0.5f ? -1.0f : 1.0f)};
        Vector3 aim = frame.transformPoint(corner * Random::range(0.6f, 1.0f + 2 * r));
        Vector3 dir = (aim - from).normalized();
        if (gap(from) <= r + 1e-3f) continue;
        // Sphere tracing: steps of the gap never pass the first touch.
        float t = 0, closest = 1e9f;
        bool touched = false;
        for (int step = 0; step < 4000 && t < 20; ++step) {
            float g = gap(from + dir * t) - r;
            closest = std::min(closest, g);
            if (g < 1e-5f) {
                touched = true;
                break;
            }
            t += g;
        }
        if (!touched && closest < 2e-3f) continue;  // a graze either way
        auto hit = Physics::sphereCast(from, r, dir, 20);
        ASSERT_EQ(hit.has_value(), touched) << "sweep " << i;
        if (!hit) continue;
        ++hits;
        // It stops touching the box, not before the first touch and without
        // having gone into it (a grazing approach leaves the exact place open
        // by a few millimetres).
        EXPECT_NEAR(gap(from + dir * hit->distance), r, 1e-3f) << "sweep " << i;
        EXPECT_NEAR(gap(hit->point), 0, 2e-3f) << "sweep " << i;
        EXPECT_GE(hit->distance, t - 1e-3f) << "sweep " << i;
        float deepest = 0;
        for (float u = t; u < hit->distance; u += 0.01f) deepest = std::min(deepest, gap(from + dir * u) - r);
        EXPECT_GT(deepest, -1e-3f) << "sweep " << i;
    }
    EXPECT_GT(hits, 500);
}

// A sweep against a mesh meets it where it meets a box of the same shape:
// from all round, across its faces, along its edges and past its corners.
TEST_F(QueryTest, SphereCastsMeetAMeshWhereTheyMeetTheSameBox) {
    auto cube = std::make_shared<Mesh>();
    cube->name = "cube";
    for (int i = 0; i < 8; ++i)
        cube->positions.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    // Two triangles a face, wound outwards.
    cube->indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                     2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    const Vector3 size{4, 1, 2}, euler{10, 30, 0}, meshAt{0, 0, 0}, boxAt{0, 0, 60};
    auto* mesh = SceneObject::create("Mesh");
    mesh->transform().setPosition(meshAt);
    mesh->transform().setEulerAngles(euler);
    mesh->transform().setLocalScale(size);
    mesh->addComponent<MeshCollider>(cube);
    box("Box", boxAt, size)->transform().setEulerAngles(euler);

    Random::seed(9);
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        const float r = Random::range(0.1f, 0.5f);
        const Vector3 from = randomPointOut(5, 9);
        Vector3 aim{Random::range(-2.5f, 2.5f), Random::range(-1.0f, 1.0f), Random::range(-1.5f, 1.5f)};
        Vector3 dir = (aim - from).normalized();
        auto atMesh = Physics::sphereCast(meshAt + from, r, dir, 30, LayerMask::bit(0));
        auto atBox = Physics::sphereCast(boxAt + from, r, dir, 30, LayerMask::bit(0));
        if (atBox && atBox->sceneObject->name() != "Box") atBox.reset();
        if (atMesh && atMesh->sceneObject->name() != "Mesh") atMesh.reset();
        // A graze may go either way.
        auto closer = Physics::sphereCast(boxAt + from, r + 0.01f, dir, 30, LayerMask::bit(0));
        auto farther = Physics::sphereCast(boxAt + from, r - 0.01f, dir, 30, LayerMask::bit(0));
        if (closer.has_value() != farther.has_value()) continue;
        ASSERT_EQ(atMesh.has_value(), atBox.has_value()) << "sweep " << i;
        if (!atBox) continue;
        ++hits;
        EXPECT_NEAR(atMesh->distance, atBox->distance, 0.01f) << "sweep " << i;
        // A sweep that ends just past the touch still meets it.
        auto justPast =
            Physics::sphereCast(meshAt + from, r, dir, atMesh->distance + 0.02f, LayerMask::bit(0));
        ASSERT_TRUE(justPast) << "sweep " << i;
        EXPECT_NEAR(justPast->distance, atMesh->distance, 0.01f) << "sweep " << i;
    }
    EXPECT_GT(hits, 100);
}

// The nearest hit of a ray or sweep is found without walking every candidate;
// it must still be the one a full walk gives: the first of the sorted list of
// all hits (which also decides between colliders met at the same distance, as
// on crates that stand in the same place) and, for sweeps, the nearest of each
// layer's own answer.
TEST_F(QueryTest, NearestHitsAgreeWithTheFullListsAndEachLayerAlone) {
    // A wall of crates, each with a twin in the same place, a second wall
    // behind it and a field of shapes on layers of their own.
    for (int x = -3; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            box("Front", {x + 0.5f, y + 0.5f, 20}, {1, 1, 1});
            box("Twin", {x + 0.5f, y + 0.5f, 20}, {1, 1, 1});
            box("Back", {x + 0.5f, y + 0.5f, 30}, {1, 1, 1});
        }
    Random::seed(11);
    constexpr int kLayers = 8;
    for (int i = 0; i < 40; ++i) {
        Vector3 at{Random::range(-8.0f, 8.0f), Random::range(0.0f, 3.0f), Random::range(2.0f, 18.0f)};
        int layer = GameLayers::Environment + i % kLayers;
        SceneObject* o =
            i % 3 == 0   ? sphere("Ball", at, Random::range(0.2f, 1.0f), layer)
            : i % 3 == 1 ? box("Crate", at, {Random::range(0.3f, 2.0f), 1, Random::range(0.3f, 2.0f)}, layer)
                         : SceneObject::create("Post");
        if (i % 3 == 2) {
            o->transform().setPosition(at);
            o->setLayer(layer);
            o->addComponent<CapsuleCollider>(Random::range(0.2f, 0.5f), Random::range(1.0f, 3.0f));
        }
        o->transform().setEulerAngles({0, Random::range(0.0f, 90.0f), 0});
    }
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        // Rays at each crate of the walls, and rays in all directions.
        std::vector<std::pair<Vector3, Vector3>> rays;
        for (int x = -3; x < 3; ++x)
            for (int y = 0; y < 3; ++y) rays.push_back({{x + 0.3f, y + 0.6f, 0}, {0.01f, 0, 1}});
        for (int i = 0; i < 300; ++i)
            rays.push_back(
                {{Random::range(-8.0f, 8.0f), Random::range(0.0f, 3.0f), Random::range(-2.0f, 10.0f)},
                 {Random::range(-0.5f, 0.5f), Random::range(-0.1f, 0.1f), 1}});
        for (auto& [from, dir] : rays) {
            auto nearest = Physics::raycast(from, dir, 100);
            auto all = Physics::raycastAll(from, dir, 100);
            ASSERT_EQ(nearest.has_value(), !all.empty());
            if (nearest) {
                EXPECT_EQ(nearest->collider, all.front().collider);
                EXPECT_EQ(nearest->distance, all.front().distance);
                EXPECT_EQ(nearest->normal, all.front().normal);
            }
            auto sweep = Physics::sphereCast(from, 0.3f, dir, 100);
            std::optional<RaycastHit> best;
            for (int layer = 0; layer < kLayerCount; ++layer) {
                auto own = Physics::sphereCast(from, 0.3f, dir, 100, LayerMask::bit(layer));
                if (own && (!best || own->distance < best->distance)) best = own;
            }
            ASSERT_EQ(sweep.has_value(), best.has_value());
            if (sweep) {
                EXPECT_EQ(sweep->distance, best->distance);
            }
        }
    };
    check("as made");
    seconds(0.5f);  // settled colliders move to the broadphase's second tree
    check("after steps");
}

TEST_F(QueryTest, OverlapSphereFindsTouchingCollidersByMask) {
    box("Crate", {2, 0, 0}, {1, 1, 1});                      // face at x = 1.5
    sphere("Enemy", {0, 0, 2.4f}, 0.5f, GameLayers::Enemy);  // surface at 1.9
    box("FarCrate", {4, 0, 0}, {1, 1, 1});                   // face at 3.5
    auto* zone = sphere("Zone", {0, 1, 0}, 0.5f);
    zone->getComponent<SphereCollider>()->setTrigger(true);

    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs) out.push_back(c->gameObject()->name());
        std::sort(out.begin(), out.end());
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(Physics::overlapSphere({0, 0, 0}, 2)), (V{"Crate", "Enemy"}));
    EXPECT_EQ(names(Physics::overlapSphere({0, 0, 0}, 1.4f)), V{});
    EXPECT_EQ(names(Physics::overlapSphere({0, 0, 0}, 2, LayerMask::getMask({"Enemy"}))), (V{"Enemy"}));
    EXPECT_EQ(names(Physics::overlapSphere({0, 0, 0}, 2, ~LayerMask::bit(GameLayers::Enemy))), (V{"Crate"}));
    EXPECT_EQ(names(Physics::overlapSphere({0, 0, 0}, 2, Physics::kAllLayers, QueryTriggers::Collide)),
              (V{"Crate", "Enemy", "Zone"}));
    EXPECT_EQ(names(Physics::overlapSphere({0, 0, 0}, 0.1f)), V{});
    EXPECT_EQ(names(Physics::overlapSphere({0, 0, 0}, -1)), V{});

    auto* ground = SceneObject::create("Ground");
    ground->transform().setPosition({0, -3, 0});
    ground->addComponent<MeshCollider>(quadMesh());
    EXPECT_EQ(names(Physics::overlapSphere({1, -2.1f, 1}, 1)), (V{"Ground"}));
    EXPECT_EQ(names(Physics::overlapSphere({1, -1.9f, 1}, 1)), V{});
}

TEST_F(QueryTest, QueriesSeeTransformChangesAtOnce) {
    auto* crate = box("Crate", {0, 0, 5}, {1, 1, 1});
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 10));
    crate->transform().setPosition({0, 3, 5});
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 10));
    auto up = Physics::raycast({0, 3, 0}, {0, 0, 1}, 10);
    ASSERT_TRUE(up);
    EXPECT_NEAR(up->distance, 4.5f, 2e-3f);

    // Scale applies, through parents too.
    auto* parent = SceneObject::create("Parent");
    crate->transform().setParent(&parent->transform());
    parent->transform().setLocalScale({1, 1, 4});
    auto scaled = Physics::raycast({0, 3, 0}, {0, 0, 1}, 30);
    ASSERT_TRUE(scaled);
    // The crate's world position scaled with the parent: z = 20, half depth 2.
    EXPECT_NEAR(scaled->distance, 18.0f, 5e-3f);

    // Moving an object under a rotated parent.
    parent->transform().setLocalScale({1, 1, 1});
    parent->transform().setEulerAngles({0, 90, 0});  // local z now points along world x
    auto turned = Physics::raycast({0, 3, 0}, {1, 0, 0}, 10);
    ASSERT_TRUE(turned);
    EXPECT_NEAR(turned->distance, 4.5f, 5e-3f);

    // Scaled again with no new parent after a move at the same scale, as a
    // lone collider and then as a member of a body's shape: the shape
    // follows each time.
    crate->transform().setPosition({5, 3.01f, 0});
    ASSERT_TRUE(Physics::raycast({0, 3, 0}, {1, 0, 0}, 10));
    parent->transform().setLocalScale({1, 1, 4});
    auto again = Physics::raycast({0, 3, 0}, {1, 0, 0}, 30);
    ASSERT_TRUE(again);
    EXPECT_NEAR(again->distance, 18.0f, 5e-3f);
    parent->addComponent<Rigidbody>()->setKinematic(true);
    crate->transform().setPosition({20, 3, 0});
    ASSERT_TRUE(Physics::raycast({0, 3, 0}, {1, 0, 0}, 30));
    parent->transform().setLocalScale({1, 1, 1});
    auto member = Physics::raycast({0, 3, 0}, {1, 0, 0}, 30);
    ASSERT_TRUE(member);
    EXPECT_NEAR(member->distance, 4.5f, 5e-3f);
}

// The world only revisits transforms that told it they changed: each way a
// change can reach a collider must be seen.
TEST_F(QueryTest, QueriesSeeChangesMadeInAnyOrder) {
    auto hitZ = [](float y) {
        auto h = Physics::raycast({0, y, 0}, {0, 0, 1}, 50);
        return h ? h->distance : -1.0f;
    };
    auto* crate = box("Crate", {0, 0, 5}, {1, 1, 1});
    // Two moves with nothing reading the matrix in between: the last counts.
    crate->transform().setPosition({0, 0, 8});
    crate->transform().setPosition({0, 0, 10});
    EXPECT_NEAR(hitZ(0), 9.5f, 2e-3f);
    // Game code reads the placement between a query and the next move.
    EXPECT_EQ(crate->transform().position().z, 10.0f);
    crate->transform().setPosition({0, 0, 12});
    EXPECT_NEAR(hitZ(0), 11.5f, 2e-3f);

    // A collider two levels under a plain object that moves.
    auto* root = SceneObject::create("Root");
    auto* mid = SceneObject::create("Mid", root);
    box("Deep", {0, 5, 20}, {1, 1, 1}, 0, mid);
    EXPECT_NEAR(hitZ(5), 19.5f, 2e-3f);
    (void)mid->transform().position();  // the middle is clean, the root too
    root->transform().setPosition({0, 0, -4});
    EXPECT_NEAR(hitZ(5), 15.5f, 2e-3f);
    mid->transform().setLocalPosition({0, 0, 2});  // the middle moves while its child is still stale
    root->transform().setPosition({0, 0, -6});
    EXPECT_NEAR(hitZ(5), 15.5f, 2e-3f);

    // Two colliders on one object share its transform; one goes while a change is pending.
    auto* pair = box("Pair", {0, 9, 5}, {1, 1, 1});
    auto* second = pair->addComponent<BoxCollider>(Vector3{1, 1, 3});
    pair->transform().setPosition({0, 9, 7});
    engine.destroyComponentNow(second);
    EXPECT_NEAR(hitZ(9), 6.5f, 2e-3f);
    pair->transform().setPosition({0, 9, 9});
    EXPECT_NEAR(hitZ(9), 8.5f, 2e-3f);
    pair->destroyImmediate();
    EXPECT_FLOAT_EQ(hitZ(9), -1.0f);
}

// A kinematic body that only follows its parent (a limb's hit box) is placed
// in the world when something could meet it: every kind of query finds it
// where its parent took it and nothing where it was, also after several
// moves with no query or step between them.
TEST_F(QueryTest, QueriesMeetAKinematicBodyWhereItsParentTookIt) {
    const int enemy = LayerMask::bit(GameLayers::Enemy);
    const std::pair<const char*, std::function<bool(const Vector3&)>> queries[] = {
        {"raycast",
         [&](const Vector3& p) {
             auto h = Physics::raycast(p + Vector3{0, 5, 0}, {0, -1, 0}, 10, enemy);
             return h && h->sceneObject->name() == "Limb";
         }},
        {"raycastAll",
         [&](const Vector3& p) {
             return !Physics::raycastAll(p + Vector3{-5, 0, 0}, {1, 0, 0}, 10, enemy).empty();
         }},
        {"sphereCast",
         [&](const Vector3& p) {
             return Physics::sphereCast(p + Vector3{0, 0, -5}, 0.2f, {0, 0, 1}, 10, enemy).has_value();
         }},
        {"overlapSphere",
         [&](const Vector3& p) {
             return !Physics::overlapSphere(p + Vector3{0, 0.4f, 0}, 0.2f, enemy).empty();
         }},
    };
    for (const auto& [what, meets] : queries) {
        auto* carrier = SceneObject::create("Carrier");
        auto* limb = box("Limb", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, GameLayers::Enemy, carrier);
        auto* rb = body(limb);
        rb->setKinematic(true);
        engine.step(0.02f);
        ASSERT_TRUE(meets({0, 1, 0})) << what;
        carrier->transform().setPosition({6, 0, 0});
        carrier->transform().setPosition({12, 0, 3});
        // A query that cannot meet it (another layer) leaves it where Bullet had it.
        EXPECT_FALSE(Physics::raycast({12, 6, 3}, {0, -1, 0}, 10, ~enemy)) << what;
        EXPECT_TRUE(meets({12, 1, 3})) << what << " where it went";
        EXPECT_FALSE(meets({0, 1, 0})) << what << " where it was";
        carrier->transform().setPosition({-7, 0, 0});
        expectNear(rb->position(), {-7, 1, 0});
        EXPECT_FALSE(meets({12, 1, 3})) << what;
        // Moved again while it is on a layer the query skips, then put on one it looks at.
        limb->setLayer(GameLayers::Environment);
        carrier->transform().setPosition({0, 0, -6});
        EXPECT_FALSE(Physics::raycast({0, 6, -6}, {0, -1, 0}, 10, enemy)) << what;
        limb->setLayer(GameLayers::Enemy);
        EXPECT_TRUE(meets({0, 1, -6})) << what << " after its layer changed";
        EXPECT_FALSE(meets({-7, 1, 0})) << what;
        carrier->destroyImmediate();
    }
}

// A ray or sweep skipped by a caller that has no use for its answer leaves
// the world as the query would have: a held body along it is placed, one on
// a layer the query skips stays held.
TEST_F(QueryTest, ASkippedRayLeavesTheWorldAsTheRayWould) {
    const int enemy = LayerMask::bit(GameLayers::Enemy);
    PhysicsWorld& world = engine.system<PhysicsWorld>();
    using Cast = std::function<void(const Vector3&, int)>;
    const std::pair<const char*, Cast> rays[] = {
        {"raycast",
         [](const Vector3& from, int mask) {
             (void)Physics::raycast(from, {0, -1, 0}, 10, mask);
         }},
        {"skipRaycast",
         [](const Vector3& from, int mask) {
             Physics::skipRaycast(from, {0, -1, 0}, 10, mask);
         }},
        {"sphereCast",
         [](const Vector3& from, int mask) {
             (void)Physics::sphereCast(from, 0.3f, {0, -1, 0}, 10, mask);
         }},
        {"skipSphereCast",
         [](const Vector3& from, int mask) {
             Physics::skipSphereCast(from, 0.3f, {0, -1, 0}, 10, mask);
         }},
    };
    for (const auto& [what, cast] : rays) {
        auto* carrier = SceneObject::create("Carrier");
        auto* limb = box("Limb", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, GameLayers::Enemy, carrier);
        body(limb)->setKinematic(true);
        engine.step(0.02f);
        carrier->transform().setPosition({12, 0, 3});
        cast({12, 6, 3}, ~enemy);
        EXPECT_EQ(world.heldBodies(), 1u) << what << ": off its layers";
        cast({30, 6, 3}, enemy);
        EXPECT_EQ(world.heldBodies(), 1u) << what << ": far from it";
        cast({12, 6, 3}, enemy);
        EXPECT_EQ(world.heldBodies(), 0u) << what << ": along it";
        carrier->destroyImmediate();
    }
}

// A skipped ray that is not finite warns as the query it stands in for would.
TEST_F(QueryTest, ASkippedBadRayWarnsUnderTheNameOfItsQuery) {
    const float nan = std::nanf("");
    Physics::skipRaycast({0, 0, 0}, {0, 0, 1}, nan);
    Physics::skipRaycast({nan, 0, 0}, {0, 0, 1}, 10, Physics::kDefaultRaycastLayers, "raycastAll");
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].rfind("Physics::raycast: ", 0), 0u) << logged[0];
    EXPECT_EQ(logged[1].rfind("Physics::raycastAll: ", 0), 0u) << logged[1];
}

// A ray is said to change the world exactly when casting it would: moved
// transforms still to bring in, or a held body near it on one of its layers.
TEST_F(QueryTest, ARayIsSaidToChangeTheWorldExactlyWhenCastingItWould) {
    const int enemy = LayerMask::bit(GameLayers::Enemy);
    PhysicsWorld& world = engine.system<PhysicsWorld>();
    auto* carrier = SceneObject::create("Carrier");
    auto* limb = box("Limb", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, GameLayers::Enemy, carrier);
    body(limb)->setKinematic(true);
    engine.step(0.02f);
    const Vector3 down{0, -1, 0};
    EXPECT_FALSE(Physics::rayChangesWorld({12, 6, 3}, down, 10, enemy)) << "nothing moved, nothing held";

    carrier->transform().setPosition({12, 0, 3});
    EXPECT_TRUE(Physics::rayChangesWorld({30, 6, 3}, down, 10, ~enemy)) << "a moved transform to bring in";
    Physics::skipRaycast({30, 6, 3}, down, 10, ~enemy);
    ASSERT_EQ(world.heldBodies(), 1u);

    const struct {
        const char* what;
        Vector3 from, dir;
        float length;
        int mask;
        bool changes;
    } cases[] = {
        {"off its layers", {12, 6, 3}, down, 10, ~enemy, false},
        {"far from it", {30, 6, 3}, down, 10, enemy, false},
        {"too short to reach it", {12, 6, 3}, down, 2, enemy, false},
        {"no direction", {12, 6, 3}, {0, 0, 0}, 10, enemy, false},
        {"not a number (the ray warns)", {12, NAN, 3}, down, 10, enemy, true},
        {"along it", {12, 6, 3}, down, 10, enemy, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Physics::rayChangesWorld(c.from, c.dir, c.length, c.mask), c.changes) << c.what;
        if (std::isfinite(c.from.y)) {
            Physics::skipRaycast(c.from, c.dir, c.length, c.mask);
            EXPECT_EQ(world.heldBodies(), c.changes ? 0u : 1u) << c.what << ": the cast agrees";
        }
    }
    EXPECT_FALSE(Physics::rayChangesWorld({12, 6, 3}, down, 10, enemy)) << "placed by the ray along it";
    carrier->destroyImmediate();
}

TEST_F(QueryTest, DisabledAndInactiveCollidersAreNotHit) {
    auto* crate = box("Crate", {0, 0, 5}, {1, 1, 1});
    auto* col = crate->getComponent<BoxCollider>();
    col->setEnabled(false);
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 10));
    col->setEnabled(true);
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 10));
    crate->setActive(false);
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 10));
    crate->setActive(true);
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 10));
    crate->destroyImmediate();
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 10));
    EXPECT_EQ(world().colliderCount(), 0u);
}

TEST_F(QueryTest, SizeChangesRebuildTheShape) {
    auto* crate = box("Crate", {0, 0, 5}, {1, 1, 1});
    crate->getComponent<BoxCollider>()->setSize({1, 1, 4});
    auto hit = Physics::raycast({0, 0, 0}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 3.0f, 2e-3f);
    crate->getComponent<BoxCollider>()->setCenter({0, 0, 1});
    hit = Physics::raycast({0, 0, 0}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.0f, 2e-3f);
}

TEST_F(QueryTest, ChildCollidersOfABodyReportTheirOwnObjectAndTheBody) {
    auto* root = SceneObject::create("Soldier");
    root->transform().setPosition({0, 0, 5});
    auto* rb = body(root, 70);
    rb->setKinematic(true);
    auto* torso = box("Torso", {0, 0, 5}, {0.6f, 1, 0.4f}, GameLayers::Enemy, root);
    auto* head = sphere("Head", {0, 0.8f, 5}, 0.15f, GameLayers::Enemy);
    head->transform().setParent(&root->transform());

    auto hitHead = Physics::raycast({0, 0.8f, 0}, {0, 0, 1}, 10);
    ASSERT_TRUE(hitHead);
    EXPECT_EQ(hitHead->sceneObject, head);
    EXPECT_EQ(hitHead->rigidbody, rb);
    EXPECT_NEAR(hitHead->distance, 4.85f, 2e-3f);
    auto hitTorso = Physics::raycast({0, 0, 0}, {0, 0, 1}, 10);
    ASSERT_TRUE(hitTorso);
    EXPECT_EQ(hitTorso->sceneObject, torso);
    EXPECT_EQ(hitTorso->collider->attachedRigidbody(), rb);

    // Masks apply per collider, not per body.
    head->setLayer(Layers::Default);
    EXPECT_FALSE(Physics::raycast({0, 0.8f, 0}, {0, 0, 1}, 10, LayerMask::getMask({"Enemy"})));
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 10, LayerMask::getMask({"Enemy"})));
}

// A collider handed from one body's object to another's, and then to no
// body's, belongs to each in turn, whether or not it moved on the way.
TEST_F(QueryTest, AColliderBelongsToTheBodyOfTheObjectItWasLastPutUnder) {
    auto* first = SceneObject::create("First");
    auto* second = SceneObject::create("Second");
    Rigidbody* bodies[] = {body(first), body(second)};
    for (Rigidbody* rb : bodies) rb->setKinematic(true);
    auto* plate = box("Plate", {0, 0, 5}, {1, 1, 0.2f});
    const struct {
        SceneObject* parent;
        Rigidbody* owner;
        Vector3 place;
    } steps[] = {{first, bodies[0], {0, 0, 5}}, {second, bodies[1], {0, 0, 5}},
                 {nullptr, nullptr, {0, 0, 5}}, {first, bodies[0], {0, 0, 7}}};
    for (const auto& s : steps) {
        plate->transform().setParent(s.parent ? &s.parent->transform() : nullptr);
        plate->transform().setPosition(s.place);
        auto hit = Physics::raycast({0, 0, 0}, {0, 0, 1}, 10);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->rigidbody, s.owner) << (s.parent ? s.parent->name() : "no parent");
        EXPECT_NEAR(hit->distance, s.place.z - 0.1f, 1e-3f);
    }
}

TEST_F(QueryTest, BadInputFindsNothingAndDoesNotCrash) {
    box("Crate", {0, 0, 5}, {1, 1, 1});
    const float nan = std::nanf("");
    EXPECT_FALSE(Physics::raycast({nan, 0, 0}, {0, 0, 1}, 10));
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 0}, 10));
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, -1));
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, nan));
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}));  // unlimited distance
    EXPECT_FALSE(Physics::sphereCast({0, 0, 0}, nan, {0, 0, 1}, 10));
    EXPECT_TRUE(Physics::sphereCast({0, 0, 0}, 0, {0, 0, 1}, 10)) << "a zero radius is a ray";
    EXPECT_TRUE(Physics::overlapSphere({nan, 0, 0}, 1).empty());
    EXPECT_FALSE(logged.empty());

    // A mesh with broken indices keeps its good triangles; an empty one collides with nothing.
    auto broken = std::make_shared<Mesh>(*quadMesh());
    broken->indices = {0, 2, 1, 0, 3, 99};
    auto* m = SceneObject::create("Broken");
    m->transform().setPosition({0, -2, 0});
    m->addComponent<MeshCollider>(broken);
    auto* empty = SceneObject::create("Empty");
    empty->addComponent<MeshCollider>(std::make_shared<Mesh>());
    empty->addComponent<MeshCollider>();
    auto mentions = [&](const char* what) {
        for (auto& l : logged)
            if (l.find(what) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(mentions("out of range"));
    EXPECT_TRUE(mentions("no triangles"));
    auto hit = Physics::raycast({2, 0, -2}, {0, -1, 0}, 5);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->sceneObject, m);
    EXPECT_FALSE(Physics::raycast({-2, 0, 2}, {0, -1, 0}, 5)) << "the broken triangle is left out";
}

// Round surfaces met from far off: a 6 cm ball, a thin upright capsule and a
// box's edge, 100 m and more away. The nearest root must not lose its
// precision to the distance (it once came out up to half a metre early).
TEST_F(QueryTest, FarQueriesMeetSmallRoundSurfacesWhereTheyAre) {
    const float r = 0.06f;
    sphere("Ball", {0, 0, 0}, r);
    auto* cap = SceneObject::create("Capsule");
    cap->transform().setPosition({5, 10, 0});  // each at its own height: no line meets two
    cap->addComponent<CapsuleCollider>(r, 2.0f);
    box("Crate", {10, 20, 0}, {1, 1, 1});
    Random::seed(11);
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        const int target = i % 3;
        // A direction in the horizontal plane (the capsule and the edge stand upright)
        // and an offset of the line beside the point it is aimed at.
        const double a = Random::range(0.0f, 6.2831853f);
        const double dx = std::cos(a), dz = std::sin(a);
        const double far = Random::range(100.0f, 160.0f);
        const double sweep = i % 2 ? 0.0 : 0.03;  // rays, and thin sphere casts
        double cx = target == 0 ? 0 : target == 1 ? 5 : 10.5, cz = target == 2 ? 0.5 : 0;
        double reach = target == 2 ? sweep : r + sweep;
        if (target == 2) {
            // Aim at the edge at (10.5, 0.5) from within the quarter its rounding faces.
            const double q = Random::range(0.1f, 1.47f);
            const double ux = std::cos(q), uz = std::sin(q);
            if (sweep == 0) continue;  // a bare ray at an edge meets a face
            const double s = Random::range(-0.6f, 0.6f) * reach * std::min(std::sin(q), std::cos(q));
            const Vector3 origin{static_cast<float>(cx + ux * far - uz * s), 20,
                                 static_cast<float>(cz + uz * far + ux * s)};
            const Vector3 dir{static_cast<float>(-ux), 0, static_cast<float>(-uz)};
            auto hit = Physics::sphereCast(origin, static_cast<float>(sweep), dir, 200);
            ASSERT_TRUE(hit);
            EXPECT_EQ(hit->sceneObject->name(), "Crate");
            EXPECT_NEAR(hit->distance, far - std::sqrt(reach * reach - s * s), 2e-3);
            ++hits;
            continue;
        }
        const double s = Random::range(-1.3f, 1.3f) * reach;
        const double lift = 0.1 * (i % 5);
        const double across = target == 0 ? std::sqrt(s * s + lift * lift) : std::fabs(s);
        if (std::fabs(across - reach) < 2e-3) continue;  // grazing: either answer will do
        const Vector3 origin{static_cast<float>(cx + dx * far - dz * s),
                             static_cast<float>(target * 10 + 0.1 * (i % 5)),
                             static_cast<float>(cz + dz * far + dx * s)};
        const Vector3 dir{static_cast<float>(-dx), 0, static_cast<float>(-dz)};
        auto hit = sweep > 0 ? Physics::sphereCast(origin, static_cast<float>(sweep), dir, 200)
                             : Physics::raycast(origin, dir, 200);
        if (across > reach) {
            EXPECT_FALSE(hit) << "passes beside it, " << across - reach << " m clear";
            continue;
        }
        ASSERT_TRUE(hit) << "passes " << reach - across << " m inside its reach";
        EXPECT_EQ(hit->sceneObject->name(), target == 0 ? "Ball" : "Capsule");
        EXPECT_NEAR(hit->distance, far - std::sqrt(reach * reach - across * across), 2e-3);
        ++hits;
    }
    EXPECT_GT(hits, 60);
}

}  // namespace
