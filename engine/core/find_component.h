#pragma once
// The component of a child found by name or path ("a/b"), or null with an
// error logged in the caller's name ("settlement: no Text at \"KillNum\"") when
// the child or its component is missing.
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace eng {

template <class T>
T* findComponent(const SceneObject* from, const char* path, const char* who) {
    SceneObject* child = from ? from->findChild(path) : nullptr;
    T* component = child ? child->getComponent<T>() : nullptr;
    if (!component) log::error(who, ": no ", T::kTypeName, " at \"", path, "\"");
    return component;
}

}  // namespace eng
