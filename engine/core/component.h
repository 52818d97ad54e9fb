#pragma once
// A behaviour attached to a scene object. The engine calls, in this order:
//   onCreate   once, when the object first becomes active in the hierarchy
//   onEnable   each time the component becomes active and enabled
//   onStart    once, before its first onFrame
//   onFixedStep / onFrame / onLateFrame   while active and enabled
//   onDisable  each time it stops being active and enabled
//   onDestroy  once, when destroyed (only if onCreate ran)
// and onAncestorDestroying when an object above its own is about to be
// destroyed: a pooled object parked under it may move out and survive.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/inspect.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng {

class SceneObject;
class Transform;
class Collider;
struct Collision;

// Old-to-new object map handed to copies after an instantiation.
class CloneMap {
public:
    void add(const Object* from, Object* to) { map_[from] = to; }
    Object* lookup(const Object* from) const {
        auto it = map_.find(from);
        return it == map_.end() ? nullptr : it->second;
    }
    // Points a handle that referred into the copied tree at the copy.
    template <class T>
    void remap(Ref<T>& ref) const {
        // An unset handle stays unset: its old address may be reused by an object in the tree.
        if (!ref) return;
        if (Object* o = lookup(ref.rawPointer())) ref = Ref<T>(static_cast<T*>(o));
    }
    template <class T>
    void remap(std::vector<Ref<T>>& refs) const {
        for (auto& r : refs) remap(r);
    }

private:
    std::unordered_map<const Object*, Object*> map_;
};

class Component : public Object {
public:
    Component() = default;
    Component(const Component& o);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    virtual const char* typeName() const = 0;
    // A copy with the same field values, for instantiation.
    virtual std::unique_ptr<Component> clone() const = 0;
    // Called on every copy after the whole tree was copied.
    virtual void onCloned(const CloneMap&) {}
    // Fields shown to the driver and debug views.
    virtual void inspect(Inspector&) {}

    SceneObject* gameObject() const { return owner_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isActiveAndEnabled() const;

    // Timed routines.
    RoutineHandle startRoutine(Routine r);
    void stopRoutine(RoutineHandle& h);
    void stopAllRoutines();

    // Calls a registered method by name after a delay in game seconds.
    void invoke(const std::string& method, float delay);
    void invokeRepeating(const std::string& method, float delay, float rate);
    void cancelInvoke();
    void cancelInvoke(const std::string& method);
    bool isInvoking() const;
    bool isInvoking(const std::string& method) const;

    // Lifecycle hooks.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    virtual void onFixedStep() {}
    virtual void onFrame() {}
    virtual void onLateFrame() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // An ancestor of this component's object is being destroyed (before any of
    // the tree is touched); re-parenting the object elsewhere keeps it alive.
    virtual void onAncestorDestroying() {}

    // Physics callbacks (raised by the physics module after a fixed step).
    virtual void onContactEnter(const Collision&) {}
    virtual void onContactStay(const Collision&) {}
    virtual void onContactExit(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}

    // Which hooks the concrete class overrides: onFixedStep, onFrame,
    // onLateFrame as bits 1, 2, 4 (the frame loops skip the others), any
    // contact callback (kContactHooks) and any trigger callback
    // (kTriggerHooks), which the physics module skips the same way.
    // VS_COMPONENT answers for its class; a class without it gets every hook.
    static constexpr uint8_t kContactHooks = 8, kTriggerHooks = 16, kAllHooks = 31;
    virtual uint8_t frameHooks() const { return kAllHooks; }

    // Engine bookkeeping.
    bool created() const { return created_; }
    bool started() const { return started_; }

    // One byte a module may use to remember what kind of component this is
    // for its own type tests (the interface layout does: it looks at every
    // component of every interface object each frame). 0 until set.
    uint8_t kindTag() const { return kindTag_; }
    void setKindTag(uint8_t tag) const { kindTag_ = tag; }

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable ran without a matching onDisable
    bool destroying_ = false;
    int liveIndex_ = -1;
    mutable uint8_t kindTag_ = 0;
};

namespace detail {
// Bits of the hooks declared below Component (given each hook's "still
// Component's own" answer; contacts and triggers as groups of three).
constexpr uint8_t frameHookBits(bool fixedIsBase, bool frameIsBase, bool lateIsBase, bool contactsAreBase,
                                bool triggersAreBase) {
    return static_cast<uint8_t>((fixedIsBase ? 0 : 1) | (frameIsBase ? 0 : 2) | (lateIsBase ? 0 : 4) |
                                (contactsAreBase ? 0 : 8) | (triggersAreBase ? 0 : 16));
}

template <class T>
std::unique_ptr<Component> cloneComponent(const T& c) {
    if constexpr (std::is_copy_constructible_v<T>) {
        return std::make_unique<T>(c);
    } else {
        return nullptr;
    }
}
}  // namespace detail

}  // namespace eng

// Put at the top of every concrete component class.
#define VS_COMPONENT(T)                                                                         \
public:                                                                                         \
    [[maybe_unused]] static constexpr const char* kTypeName = #T;                               \
    const char* typeName() const override { return #T; }                                        \
    std::unique_ptr<::eng::Component> clone() const override { return ::eng::detail::cloneComponent<T>(*this); } \
    ::std::uint8_t frameHooks() const override {                                                \
        if (typeid(*this) != typeid(T)) return kAllHooks; /* a subclass without its own VS_COMPONENT */ \
        using Hit = void (::eng::Component::*)(const ::eng::Collision&);                        \
        using Touch = void (::eng::Component::*)(::eng::Collider&);                             \
        return ::eng::detail::frameHookBits(                                                    \
            std::is_same_v<decltype(&T::onFixedStep), void (::eng::Component::*)()>,            \
            std::is_same_v<decltype(&T::onFrame), void (::eng::Component::*)()>,                \
            std::is_same_v<decltype(&T::onLateFrame), void (::eng::Component::*)()>,            \
            std::is_same_v<decltype(&T::onContactEnter), Hit> &&                                \
                std::is_same_v<decltype(&T::onContactStay), Hit> &&                             \
                std::is_same_v<decltype(&T::onContactExit), Hit>,                               \
            std::is_same_v<decltype(&T::onTriggerEnter), Touch> &&                              \
                std::is_same_v<decltype(&T::onTriggerStay), Touch> &&                           \
                std::is_same_v<decltype(&T::onTriggerExit), Touch>);                            \
    }
