/*
 * Checks the world bounds of a mesh renderer, its shared and private materials, and its
 * registration in GfxWorld. The bounds combine the mesh of the MeshFilter on the same object with
 * the transform. Enabled renderers on active objects are listed in GfxWorld, whose static version
 * rises when a static renderer appears, disappears or changes its mesh or material.
 */
#include "engine/gfx/mesh_renderer.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/gfx/gfx_world.h"
#include "engine/gfx/mesh_filter.h"

using namespace eng;

namespace {
// Eight corners at ±0.5 around the origin. One triangle is enough for the indices, because the
// bounds depend on the positions.
MeshPtr unitCube() {
    auto m = std::make_shared<Mesh>();
    for (float x : {-0.5f, 0.5f})
        for (float y : {-0.5f, 0.5f})
            for (float z : {-0.5f, 0.5f}) m->positions.push_back({x, y, z});
    m->indices = {0, 1, 2};
    return m;
}

class MeshRendererTest : public ::testing::Test {
  protected:
    MeshRenderer* make(const char* name, MaterialPtr mat = nullptr) {
        SceneObject* o = SceneObject::create(name);
        o->addComponent<MeshFilter>(unitCube());
        return o->addComponent<MeshRenderer>(std::move(mat));
    }
    Engine engine;
};

TEST_F(MeshRendererTest, BoundsFollowTheTransform) {
    MeshRenderer* r = make("box");
    r->transform().setPosition({10, 1, -2});
    r->transform().setLocalScale({2, 4, 1});
    Bounds b = r->bounds();
    EXPECT_NEAR(b.center.x, 10, 1e-5);
    // Extents are half sizes: 0.5 x scale gives 1, 2 and 0.5 for the scale (2, 4, 1).
    EXPECT_NEAR(b.extents.x, 1, 1e-5);
    EXPECT_NEAR(b.extents.y, 2, 1e-5);
    EXPECT_NEAR(b.extents.z, 0.5, 1e-5);
    // A quarter turn about y swaps the x and z extents.
    r->transform().setEulerAngles({0, 90, 0});
    b = r->bounds();
    EXPECT_NEAR(b.extents.x, 0.5, 1e-5);
    EXPECT_NEAR(b.extents.z, 1, 1e-5);
    // A 45 degree turn grows the box around the rotated cube.
    r->transform().setLocalScale({1, 1, 1});
    r->transform().setEulerAngles({0, 45, 0});
    // The box stays axis aligned, so its half width is 0.5 x cos(45°) + 0.5 x sin(45°), about
    // 0.707.
    EXPECT_NEAR(r->bounds().extents.x, std::sqrt(0.5f), 1e-5);

    // Without a mesh the box is a point at the object.
    SceneObject* bare = SceneObject::create("bare");
    bare->transform().setPosition({1, 2, 3});
    Bounds none = bare->addComponent<MeshRenderer>()->bounds();
    EXPECT_EQ(none.center, (Vector3{1, 2, 3}));
    EXPECT_EQ(none.extents, Vector3::zero());
}

TEST_F(MeshRendererTest, MaterialInstanceLeavesTheSharedOneAlone) {
    auto shared = Material::create("Standard", Color::red(), "skin");
    MeshRenderer* a = make("a", shared);
    MeshRenderer* b = make("b", shared);
    // The first call to material() clones the shared material and puts the clone in its place on
    // this renderer. That is why sharedMaterial() below returns the clone for a, while b keeps the
    // original.
    a->material().setColor(Color::blue());
    EXPECT_EQ(shared->color(), Color::red());
    EXPECT_EQ(b->sharedMaterial(), shared);
    EXPECT_NE(a->sharedMaterial(), shared);
    EXPECT_EQ(a->sharedMaterial()->name(), "skin");
    // The instance is made once.
    Material* inst = &a->material();
    EXPECT_EQ(&a->material(), inst);
    // Assigning a shared material drops the instance.
    a->setSharedMaterial(shared);
    EXPECT_EQ(a->sharedMaterial(), shared);
    // With the old instance gone, material() clones again and doesn't hand out the shared object
    // for writing.
    EXPECT_NE(&a->material(), shared.get());
}

TEST_F(MeshRendererTest, RegistryFollowsActivationAndStaticChangesAreSignalled) {
    GfxWorld& w = engine.system<GfxWorld>();
    MeshRenderer* map = make("map");
    map->setStatic(true);
    MeshRenderer* prop = make("prop");
    EXPECT_EQ(w.meshRenderers().size(), 2u);

    // The version is read again before each further change, so that each one has to raise it by
    // itself.
    uint64_t v = w.staticVersion();
    map->gameObject()->setActive(false);
    EXPECT_EQ(w.meshRenderers().size(), 1u);
    EXPECT_GT(w.staticVersion(), v);
    v = w.staticVersion();
    prop->setEnabled(false);  // not static: no rebuild needed
    EXPECT_EQ(w.staticVersion(), v);
    EXPECT_TRUE(w.meshRenderers().empty());
    map->gameObject()->setActive(true);
    EXPECT_GT(w.staticVersion(), v);
    v = w.staticVersion();
    // The mesh is changed on the filter, yet the change must still be signalled for the static
    // renderer beside it.
    map->gameObject()->getComponent<MeshFilter>()->setSharedMesh(unitCube());
    EXPECT_GT(w.staticVersion(), v);
    v = w.staticVersion();
    map->setSharedMaterial(Material::create("Standard"));
    EXPECT_GT(w.staticVersion(), v);

    // Copies register on their own; destroying removes.
    SceneObject* copy = SceneObject::instantiate(map->gameObject());
    // These are the map and its copy; the prop is still disabled and doesn't count.
    EXPECT_EQ(w.meshRenderers().size(), 2u);
    // The static flag is copied along with the component.
    EXPECT_TRUE(copy->getComponent<MeshRenderer>()->isStatic());
    copy->destroyImmediate();
    map->gameObject()->destroyImmediate();
    EXPECT_TRUE(w.meshRenderers().empty());
}

}  // namespace
