/*
 * Finds pools by name in a map and passes takes, returns and counts on to them; the pools are made
 * by the header's template. A name without a pool is harmless: takes give null, returns do nothing
 * and the count is 0.
 */
#include "game/battle/game_object_pool_manager.h"

namespace game {

eng::Transform* GameObjectPoolManager::rootTransform() {
    // Filled on first need, so a pool created before onCreate has run still finds its default
    // parent.
    if (!root && gameObject()) root = gameObject();
    return root ? &root->transform() : nullptr;
}

void GameObjectPoolManager::onCreate() {
    rootTransform();
}
void GameObjectPoolManager::onStart() {
    rootTransform();
}

GameObjectPool* GameObjectPoolManager::pool(const std::string& poolName) const {
    auto it = poolDic.find(poolName);
    return it == poolDic.end() ? nullptr : it->second.get();
}

eng::SceneObject* GameObjectPoolManager::GetGameObject(const std::string& poolName,
                                                       const eng::Vector3& position, bool bSetTrue) {
    GameObjectPool* p = pool(poolName);
    return p ? p->Get(position, bSetTrue) : nullptr;
}

eng::SceneObject* GameObjectPoolManager::GetGameObjectVector2(const std::string& poolName,
                                                              const eng::Vector2& position) {
    GameObjectPool* p = pool(poolName);
    return p ? p->GetToVec2(position) : nullptr;
}

void GameObjectPoolManager::Remove(const std::string& poolName, eng::SceneObject* obj, bool bDestroy) {
    if (GameObjectPool* p = pool(poolName)) p->Remove(obj, bDestroy);
}

int GameObjectPoolManager::GetPoolCount(const std::string& poolName) const {
    GameObjectPool* p = pool(poolName);
    return p ? p->GetQueueCount() : 0;
}

void GameObjectPoolManager::Destroy() {
    // Clearing the map frees the pools, so a pointer kept from pool() or CreatGameObjectPool
    // dangles from here on.
    poolDic.clear();
    if (eng::SceneObject* r = root.get()) r->destroy();
}

void GameObjectPoolManager::inspect(eng::Inspector& in) {
    for (auto& [name, p] : poolDic) in.readOnly(("queue:" + name).c_str(), p->GetQueueCount());
}

}  // namespace game
