#pragma once
// The scene's one drop manager: creates the pickups killed enemies and
// exploded props leave behind, by drop kind (the index into objs), under its
// child "root". Created from "Prefab/Drop/DropItemM" on first need.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class SceneObject;
}

namespace game {

class dropItemM : public eng::Component {
    VS_COMPONENT(dropItemM)
  public:
    static constexpr const char* kResourcePath = "Prefab/Drop/DropItemM";
    static inline eng::Ref<dropItemM> m_this;

    std::vector<eng::Ref<eng::SceneObject>> objs;  // pickup templates by drop kind
    eng::Ref<eng::SceneObject> root;

    // The drop manager, made from its resource when there is none (null when that fails, logged).
    static dropItemM* ensure();
    // A pickup of kind `index` at `position`, floating (no gravity), unrotated.
    // A kind without a template is logged and nothing is made.
    eng::SceneObject* Generate(int index, const eng::Vector3& position);
    // Generate through the drop manager, made first when there is none.
    static eng::SceneObject* drop(int index, const eng::Vector3& position);
    // Pickups waiting under root.
    std::vector<eng::SceneObject*> pickups() const;

    void onCreate() override;
    void onDestroy() override;
    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;
};

}  // namespace game
