/*
 * Reuses scene objects through one process-wide map of switched-off copies, listed by number.
 * recycle() adds to the end of a list and spawn() takes from the front, making a new copy only
 * when the list is empty.
 */
#include "kit/object_pool.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace kit {

namespace {
std::map<int, std::vector<eng::Ref<eng::SceneObject>>>& parkedCopies() {
    static std::map<int, std::vector<eng::Ref<eng::SceneObject>>> m;
    return m;
}
// A reference may still be set while its object is waiting to be destroyed, so both cases are
// dropped.
void prune(std::vector<eng::Ref<eng::SceneObject>>& v) {
    std::erase_if(v, [](const eng::Ref<eng::SceneObject>& r) { return !r || r->destroyPending(); });
}
}  // namespace

eng::SceneObject* ObjectPool::spawn(int index, const eng::SceneObject* prefab, const eng::Vector3& position,
                                    const eng::Quaternion& rotation) {
    if (index != 0) {
        auto& v = parkedCopies()[index];
        prune(v);
        if (!v.empty()) {
            eng::SceneObject* o = v.front().get();
            v.erase(v.begin());
            // Placed before it is activated, so code that runs on enabling sees the new pose.
            o->transform().setPosition(position);
            o->transform().setRotation(rotation);
            o->setActive(true);
            return o;
        }
    }
    // The prefab is needed only here; a parked copy is handed out even when it is null.
    if (!prefab) return nullptr;
    return eng::SceneObject::instantiate(prefab, position, rotation);
}

void ObjectPool::recycle(int index, eng::SceneObject* o) {
    if (!o || o->destroyPending()) return;
    if (index == 0) {
        o->destroy();
        return;
    }
    o->setActive(false);
    auto& v = parkedCopies()[index];
    prune(v);
    // An object recycled twice is parked once; otherwise two spawns could hand out the same one.
    if (std::none_of(v.begin(), v.end(), [o](const auto& r) { return r.get() == o; })) v.emplace_back(o);
}

int ObjectPool::parked(int index) {
    // Uses find, as operator[] would add an empty list for an unknown index.
    auto it = parkedCopies().find(index);
    if (it == parkedCopies().end()) return 0;
    prune(it->second);
    return static_cast<int>(it->second.size());
}

void ObjectPool::clear() {
    parkedCopies().clear();
}

}  // namespace kit
