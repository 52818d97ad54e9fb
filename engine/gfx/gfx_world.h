#pragma once
// The enabled cameras, renderers, lights, particle systems and blob shadows of
// the running engine. Components add themselves when enabled and leave when
// disabled, so the renderer never walks the whole scene.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/system.h"

namespace eng {

class Camera;
class MeshRenderer;
class Light;
class ParticleSystem;
class BlobShadow;

// An unordered list with O(1) removal through a slot kept in the item.
template <class T>
class GfxList {
  public:
    const std::vector<T*>& items() const { return items_; }
    size_t size() const { return items_.size(); }
    void add(T* t) {
        if (contains(t)) return;
        t->gfxSlot_ = static_cast<int>(items_.size());
        items_.push_back(t);
    }
    void remove(T* t) {
        if (!contains(t)) return;
        int i = t->gfxSlot_;
        items_[i] = items_.back();
        items_[i]->gfxSlot_ = i;
        items_.pop_back();
        t->gfxSlot_ = -1;
    }
    bool contains(const T* t) const {
        return t->gfxSlot_ >= 0 && t->gfxSlot_ < static_cast<int>(items_.size()) && items_[t->gfxSlot_] == t;
    }

  private:
    std::vector<T*> items_;
};

class GfxWorld : public EngineSystem {
  public:
    // The running engine's world (created on first use), or null with no engine.
    static GfxWorld* current();

    // Cameras in the order they were enabled (Camera::main() takes the first tagged one).
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<MeshRenderer*>& meshRenderers() const { return renderers_.items(); }
    const std::vector<Light*>& lights() const { return lights_.items(); }
    const std::vector<ParticleSystem*>& particleSystems() const { return particles_.items(); }
    const std::vector<BlobShadow*>& blobShadows() const { return shadows_.items(); }

    // Changes whenever the set of static renderers (or their meshes or
    // materials) changes, so the renderer knows to rebuild its static batches.
    uint64_t staticVersion() const { return staticVersion_; }
    void markStaticDirty() { ++staticVersion_; }

    void add(Camera* c);
    void remove(Camera* c);
    void add(MeshRenderer* r);
    void remove(MeshRenderer* r);
    void add(Light* l);
    void remove(Light* l);
    void add(ParticleSystem* p);
    void remove(ParticleSystem* p);
    void add(BlobShadow* s);
    void remove(BlobShadow* s);

  private:
    std::vector<Camera*> cameras_;
    GfxList<MeshRenderer> renderers_;
    GfxList<Light> lights_;
    GfxList<ParticleSystem> particles_;
    GfxList<BlobShadow> shadows_;
    uint64_t staticVersion_ = 1;
};

}  // namespace eng
