#pragma once
// Named pools, each with its own parent object under this component's object.
#include <map>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/battle/game_object_pool.h"

namespace game {

class GameObjectPoolManager : public eng::Component {
    VS_COMPONENT(GameObjectPoolManager)
  public:
    GameObjectPoolManager() = default;
    // A copy starts without pools (they hold objects of the original's tree).
    GameObjectPoolManager(const GameObjectPoolManager&) : eng::Component() {}

    std::map<std::string, std::unique_ptr<GameObjectPool>> poolDic;
    eng::Ref<eng::SceneObject> root;  // this component's object

    // The pool of that name (created under rootParent, or under root when
    // none is given). An existing pool of another kind gives null (logged).
    template <class T = GameObjectPool>
    T* CreatGameObjectPool(const std::string& poolName, eng::SceneObject* tpl,
                           eng::Transform* rootParent = nullptr) {
        if (auto it = poolDic.find(poolName); it != poolDic.end()) {
            T* p = dynamic_cast<T*>(it->second.get());
            if (!p) eng::log::error("pool \"", poolName, "\" exists with another kind");
            return p;
        }
        eng::Transform* parent = rootParent ? rootParent : rootTransform();
        eng::SceneObject* holder = eng::SceneObject::create(poolName, parent ? parent->owner() : nullptr);
        holder->transform().setLocalPosition({});
        holder->transform().setLocalEulerAngles({});
        holder->transform().setLocalScale({1, 1, 1});
        auto pool = std::make_unique<T>();
        T* raw = pool.get();
        raw->Init(poolName, &holder->transform());
        raw->SetPrefab(tpl);
        poolDic[poolName] = std::move(pool);
        return raw;
    }
    GameObjectPool* pool(const std::string& poolName) const;

    eng::SceneObject* GetGameObject(const std::string& poolName, const eng::Vector3& position, bool bSetTrue);
    eng::SceneObject* GetGameObjectVector2(const std::string& poolName, const eng::Vector2& position);
    void Remove(const std::string& poolName, eng::SceneObject* obj, bool bDestroy);
    int GetPoolCount(const std::string& poolName) const;
    // Forgets every pool and destroys root with everything under it.
    void Destroy();

    void onCreate() override;
    void onStart() override;
    void inspect(eng::Inspector& in) override;

  private:
    eng::Transform* rootTransform();
};

}  // namespace game
