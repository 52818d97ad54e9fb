/*
 * Pickups are spawned by index through one shared manager, which registers itself in m_this. The
 * static drop() goes through ensure(), which reuses the registered manager or instantiates its
 * template, and Generate() then clones the chosen entry of objs. Failures are logged and come back
 * as null, so callers must be ready for a null pickup.
 */
#include "game/enemies/drop_item_m.h"

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody.h"

namespace game {

void dropItemM::onCreate() {
    m_this = this;
    if (!root) root = gameObject()->findChild("root");
    if (!root) eng::log::warning("dropItemM: no child \"root\"; pickups go under the manager itself");
}

void dropItemM::onDestroy() {
    // A manager that has already been replaced must not clear the reference to its successor.
    if (m_this.get() == this) m_this.reset();
}

dropItemM* dropItemM::ensure() {
    // A manager waiting to be destroyed counts as absent, so new pickups do not land under an
    // object that is about to go.
    if (dropItemM* m = m_this.get(); m && !m->gameObject()->destroyPending()) return m;
    eng::SceneObject* tpl = eng::Resources::loadTemplate(kResourcePath);
    if (!tpl) {
        eng::log::error("dropItemM: no template \"", kResourcePath, "\"; nothing drops");
        return nullptr;
    }
    eng::SceneObject* o = eng::SceneObject::instantiate(tpl);
    dropItemM* m = o->getComponent<dropItemM>();
    if (!m) {
        eng::log::error("dropItemM: \"", kResourcePath, "\" has no drop manager; nothing drops");
        o->destroy();
        return nullptr;
    }
    m_this = m;
    return m;
}

eng::SceneObject* dropItemM::drop(int index, const eng::Vector3& position) {
    dropItemM* m = ensure();
    return m ? m->Generate(index, position) : nullptr;
}

eng::SceneObject* dropItemM::Generate(int index, const eng::Vector3& position) {
    // This covers a negative index, an index past the end and an empty slot in objs.
    if (index < 0 || index >= static_cast<int>(objs.size()) || !objs[static_cast<size_t>(index)]) {
        eng::log::warning("dropItemM: no pickup template for kind ", index, "; nothing dropped");
        return nullptr;
    }
    eng::SceneObject* parent = root ? root.get() : gameObject();
    eng::SceneObject* o = eng::SceneObject::instantiate(objs[static_cast<size_t>(index)].get(), position,
                                                        eng::Quaternion::identity(), parent);
    if (auto* rb = o->getComponent<eng::Rigidbody>())
        rb->setUseGravity(false);
    else
        eng::log::warning("dropItemM: pickup kind ", index, " has no rigid body; it floats where it is");
    return o;
}

// Pickups already marked for destruction are left out. The pointers do not own their objects, so
// use them at once and do not store them.
std::vector<eng::SceneObject*> dropItemM::pickups() const {
    std::vector<eng::SceneObject*> out;
    eng::SceneObject* parent = root ? root.get() : gameObject();
    for (auto& c : parent->children())
        if (c && !c->destroyPending() && c.get() != root.get()) out.push_back(c.get());
    return out;
}

void dropItemM::onCloned(const eng::CloneMap& map) {
    // Without this the copy would keep pointing at the original's root.
    map.remap(root);
}

void dropItemM::inspect(eng::Inspector& in) {
    int count = static_cast<int>(objs.size());
    in.readOnly("objs", count);
}

}  // namespace game
