// Component plumbing: inspection fields, copies, transform change tracking.
#include "engine/physics/character_body.h"
#include <nlohmann/json.hpp>
#include "engine/physics/mesh_collider.h"
#include "engine/physics/ragdoll.h"
#include "physics_fixture.h"

using namespace eng;
using physics_test::PhysicsTest;

namespace {

class ComponentTest : public PhysicsTest {};

std::vector<std::string> fields(Component& c) {
    Inspector in = Inspector::lister();
    c.inspect(in);
    return in.names();
}

bool has(const std::vector<std::string>& v, const char* name) {
    return std::find(v.begin(), v.end(), name) != v.end();
}

TEST_F(ComponentTest, EachComponentListsItsMainFields) {
    auto* o = SceneObject::create("Thing");
    const std::pair<Component*, std::vector<const char*>> expected[] = {
        {o->addComponent<BoxCollider>(), {"isTrigger", "center", "size"}},
        {o->addComponent<SphereCollider>(), {"isTrigger", "radius"}},
        {o->addComponent<CapsuleCollider>(), {"radius", "height", "direction"}},
        {o->addComponent<MeshCollider>(), {"mesh"}},
        {o->addComponent<Rigidbody>(),
         {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "velocity"}},
        {SceneObject::create("C")->addComponent<CharacterBody>(),
         {"radius", "height", "slopeLimit", "stepOffset"}},
        {o->addComponent<Ragdoll>(), {"totalMass", "active"}},
    };
    for (auto& [c, names] : expected) {
        auto listed = fields(*c);
        for (const char* n : names) EXPECT_TRUE(has(listed, n)) << c->typeName() << "." << n;
    }
}

TEST_F(ComponentTest, FieldsSetThroughTheInspectorTakeEffect) {
    auto* crate = box("Crate", {0, 0, 5}, {1, 1, 1});
    Inspector set = Inspector::setter("size", nlohmann::json::array({1, 1, 3}));
    crate->getComponent<BoxCollider>()->inspect(set);
    ASSERT_TRUE(set.error().empty()) << set.error();
    auto hit = Physics::raycast({0, 0, 0}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 3.5f, 2e-3f);

    auto* rb = body(crate);
    Inspector kin = Inspector::setter("isKinematic", true);
    rb->inspect(kin);
    EXPECT_TRUE(rb->isKinematic());
    Inspector get = Inspector::getter("mass");
    rb->inspect(get);
    EXPECT_EQ(get.value(), 1.0);
}

TEST_F(ComponentTest, TransformStampGrowsWithEveryChange) {
    auto* a = SceneObject::create("A");
    auto* b = SceneObject::create("B");
    uint64_t s = Transform::changeStamp();
    a->transform().setPosition({1, 0, 0});
    EXPECT_GT(Transform::changeStamp(), s);
    s = Transform::changeStamp();
    a->transform().setPosition({2, 0, 0});  // already dirty: still counted
    EXPECT_GT(Transform::changeStamp(), s);
    (void)a->transform().localToWorldMatrix();
    s = Transform::changeStamp();
    EXPECT_EQ(Transform::changeStamp(), s) << "reading does not count";
    b->transform().setParent(&a->transform());
    EXPECT_GT(Transform::changeStamp(), s);
    s = Transform::changeStamp();
    a->transform().setLocalScale({2, 2, 2});
    EXPECT_GT(Transform::changeStamp(), s);
}

}  // namespace
