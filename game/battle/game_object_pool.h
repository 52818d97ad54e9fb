#pragma once
// A queue of inactive copies of one object template. Objects leave the queue
// in the order they entered it; a queued object is never active and is never
// queued twice; at most maxCount + 1 objects wait (surplus returns are destroyed).
#include <deque>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class SceneObject;
class Transform;
}  // namespace eng

namespace game {

class GameObjectPool {
  public:
    GameObjectPool() = default;
    virtual ~GameObjectPool() = default;
    GameObjectPool(const GameObjectPool&) = delete;
    GameObjectPool& operator=(const GameObjectPool&) = delete;

    eng::Ref<eng::SceneObject> prefab;    // what the pool copies when its queue is empty
    eng::Ref<eng::SceneObject> rootPool;  // parent of every object the pool creates
    std::deque<eng::Ref<eng::SceneObject>> queue;
    std::string poolName;
    int maxCount = 10;

    void Init(const std::string& name, eng::Transform* root);
    void SetPrefab(eng::SceneObject* tpl) { prefab = tpl; }
    void SetMaxCount(int count) { maxCount = count; }

    // Takes the oldest queued object (or a new copy under rootPool), puts it
    // at the 2D anchored position with scale 1 and activates it.
    virtual eng::SceneObject* GetToVec2(const eng::Vector2& position);
    // Takes the oldest queued object (or a new inactive copy under rootPool),
    // puts it at the world position and activates it when bSetTrue.
    virtual eng::SceneObject* Get(const eng::Vector3& position, bool bSetTrue);
    // Destroys obj (bDestroy, or a full queue) or queues it; deactivates it.
    virtual void Remove(eng::SceneObject* obj, bool bDestroy);

    int GetQueueCount() const { return static_cast<int>(queue.size()); }
    // Objects handed out by Get/GetToVec2 and not yet given back or destroyed.
    int GetLiveCount();
    // Forgets the queue (the objects are left alone).
    void Destory() { queue.clear(); }

  private:
    eng::SceneObject* take();
    std::vector<eng::Ref<eng::SceneObject>> out_;  // handed out
};

}  // namespace game
