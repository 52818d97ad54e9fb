/*
 * Hands out copies of a template and takes them back for reuse. take supplies an object from the
 * queue or a new copy, the Get methods record it in out_, and Remove strikes it off and queues or
 * destroys it.
 */
#include "game/battle/game_object_pool.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace game {

void GameObjectPool::Init(const std::string& name, eng::Transform* root) {
    poolName = name;
    rootPool = root ? root->owner() : nullptr;
}

eng::SceneObject* GameObjectPool::take() {
    // Objects destroyed while queued (a scene unload) are skipped.
    while (!queue.empty()) {
        eng::SceneObject* o = queue.front().get();
        queue.pop_front();
        if (o && !o->destroyPending()) return o;
    }
    eng::SceneObject* tpl = prefab.get();
    if (!tpl) {
        eng::log::error("pool \"", poolName, "\": no template to copy");
        return nullptr;
    }
    eng::SceneObject* o = eng::SceneObject::instantiate(tpl, rootPool.get());
    // New copies start inactive like queued ones, so Get with bSetTrue false returns an inactive
    // object either way.
    o->setActive(false);
    return o;
}

int GameObjectPool::GetLiveCount() {
    // Objects destroyed without passing through Remove are dropped here, so they do not count as
    // live.
    std::erase_if(out_, [](const eng::Ref<eng::SceneObject>& r) { return !r || r->destroyPending(); });
    return static_cast<int>(out_.size());
}

eng::SceneObject* GameObjectPool::Get(const eng::Vector3& position, bool bSetTrue) {
    eng::SceneObject* o = take();
    if (!o) return nullptr;
    out_.emplace_back(o);
    // Placed before activation, so code that runs on activation sees the new position.
    o->transform().setPosition(position);
    if (bSetTrue) o->setActive(true);
    return o;
}

eng::SceneObject* GameObjectPool::GetToVec2(const eng::Vector2& position) {
    eng::SceneObject* o = take();
    if (!o) return nullptr;
    out_.emplace_back(o);
    o->transform().setLocalScale({1, 1, 1});
    eng::RectTransform::of(o)->setAnchoredPosition(position);
    o->setActive(true);
    return o;
}

void GameObjectPool::Remove(eng::SceneObject* obj, bool bDestroy) {
    if (!obj) return;
    std::erase_if(out_, [obj](const eng::Ref<eng::SceneObject>& r) { return r.get() == obj; });
    if (bDestroy) {
        obj->destroy();
    } else {
        // A second Remove of the same object must not queue it twice, or two later callers would
        // be given the same object.
        bool queued =
            std::any_of(queue.begin(), queue.end(), [obj](const auto& r) { return r.get() == obj; });
        if (!queued) {
            if (static_cast<int>(queue.size()) > maxCount) {
                obj->destroy();
                return;
            }
            queue.emplace_back(obj);
        }
    }
    obj->setActive(false);
}

}  // namespace game
