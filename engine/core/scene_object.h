#pragma once
// A scene object: a name, tag, layer, activation, a transform, children and
// components. Objects are created in the active scene (or under a parent) and
// destroyed at the end of the frame.
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace eng {

class Scene;

namespace detail {
// dynamic_cast<T*> of a component, remembered per the component's own class:
// every object of one class has the same layout, so whether it is a T and
// where its T part sits are the same for all of them. Per T (and thread) a
// table of 32 pairs keeps the classes met most recently (an object's dozen
// classes fit without pushing each other out); a class not kept is cast as usual.
template <class T>
T* componentAs(Component* c) {
    if (!c) return nullptr;
    struct Seen {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool is = false;
    };
    static thread_local Seen seen[32][2];
    const std::type_info& type = typeid(*c);
    const auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&type));
    Seen* pair = seen[(key * 0x9E3779B97F4A7C15ull) >> 59];
    for (int way = 0; way < 2; ++way)
        if (pair[way].type == &type) {
            const Seen& e = pair[way];
            return e.is ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + e.offset) : nullptr;
        }
    T* t = dynamic_cast<T*>(c);
    pair[1] = pair[0];  // the newest class first, the one before it kept beside it
    pair[0].type = &type;
    pair[0].is = t != nullptr;
    pair[0].offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : 0;
    return t;
}
}  // namespace detail

class SceneObject : public Object {
public:
    // A new active object under `parent`, or a root of the active scene.
    static SceneObject* create(const std::string& name, SceneObject* parent = nullptr);
    // Grows whenever an object is created, destroyed, renamed, moved in the
    // hierarchy or (de)activated, or a component is added, removed, enabled or
    // disabled.
    // With Transform::changeStamp it tells mirrors of the scene (the interface
    // layout) that nothing they depend on changed.
    static uint64_t structureStamp() { return structureStamp_; }
    static void noteStructureChange() { ++structureStamp_; }
    // A new object in the template store: never active, never updated, only copied.
    static SceneObject* createTemplate(const std::string& name);

    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string n) {
        if (n != name_) noteStructureChange();  // a lookup by path may find another object
        name_ = std::move(n);
    }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) {
        if (l != layer_) noteLayerChange();
        layer_ = l;
    }
    // Grows whenever any object's layer changes (systems that keep layers aside check it).
    static uint64_t layerStamp();
    static void noteLayerChange();
    // Sets the layer of this object and all its descendants.
    void setLayerRecursively(int l);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    bool isTemplate() const { return template_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    SceneObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    // A descendant by name or path "a/b/c" (inactive ones included).
    SceneObject* findChild(std::string_view path) const;
    Scene* scene() const { return scene_; }

    template <class T, class... A>
    T* addComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    Component* addComponentCopy(const Component& source);

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = detail::componentAs<T>(c.get()); t && !c->destroying_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = detail::componentAs<T>(c.get()); t && !c->destroying_) out.push_back(t);
        return out;
    }
    // Self first, then descendants depth-first in child order.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !template_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    // Self first, then each ancestor.
    template <class T>
    T* getComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* getComponentByTypeName(std::string_view typeName) const;

    // Destroys the object at the end of the frame (after `delay` game seconds if given).
    void destroy(float delay = 0.0f);
    // Destroys the object and its subtree now.
    void destroyImmediate();
    bool destroyPending() const { return destroyPending_; }

    // First active object with that name (or path "a/b"), in any loaded scene.
    static SceneObject* find(std::string_view nameOrPath);
    static SceneObject* findWithTag(std::string_view tag);
    static std::vector<SceneObject*> findAllWithTag(std::string_view tag);

    // A copy of `source` and its subtree, placed under `parent` (or at the root
    // of the active scene, where the source is in the world). Templates are copied active.
    static SceneObject* instantiate(const SceneObject* source, SceneObject* parent = nullptr,
                                    bool worldPositionStays = false);
    static SceneObject* instantiate(const SceneObject* source, const Vector3& position, const Quaternion& rotation,
                                    SceneObject* parent = nullptr);

private:
    static inline uint64_t structureStamp_ = 0;
    friend class Transform;
    friend class Engine;
    friend class Scene;
    friend class SceneManager;
    explicit SceneObject(std::string name);

    void attach(std::unique_ptr<Component> c);
    void updateActiveInHierarchy(bool parentActive);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_ && !template_) return;
        for (auto& c : components_)
            if (auto* t = detail::componentAs<T>(c.get()); t && !c->destroying_) out.push_back(t);
        for (auto& ch : children_) ch->collectInChildren<T>(out, includeInactive);
    }
    // Detaches from parent or scene and returns ownership.
    std::unique_ptr<SceneObject> detach();
    void adopt(std::unique_ptr<SceneObject> child, int index = -1);
    void setSceneRecursive(Scene* s);
    static SceneObject* cloneTree(const SceneObject& src, CloneMap& map, std::vector<SceneObject*>& made);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool template_ = false;
    bool destroyPending_ = false;
    bool destroying_ = false;
    Transform transform_{this};
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Convenience for components.
inline void destroy(SceneObject* o, float delay = 0.0f) {
    if (o) o->destroy(delay);
}
void destroy(Component* c);

}  // namespace eng
