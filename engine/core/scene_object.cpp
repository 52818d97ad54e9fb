/*
 * Implements the object tree: ownership, activation, lookup and copying. Each object is owned by
 * its parent's child list or, for a root, by its scene's root list, and moves between them through
 * detach and adopt. Activation flows downwards: updateActiveInHierarchy combines the parent's
 * state with the object's own flags, tells the engine about its components and then recurses.
 * Copying first builds a complete inactive tree, then remaps references, and activates it last.
 * Changes to the tree raise structureStamp_ so that dependants can notice them.
 */
#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace eng {

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

SceneObject::~SceneObject() {
    // Children and components go with us; mark them dead first so handles read unset.
    markDead();
    components_.clear();
    children_.clear();
}

namespace {
uint64_t g_layerStamp = 0;
}  // namespace
uint64_t SceneObject::layerStamp() { return g_layerStamp; }
void SceneObject::noteLayerChange() { ++g_layerStamp; }

SceneObject* SceneObject::create(const std::string& name, SceneObject* parent) {
    ++structureStamp_;
    std::unique_ptr<SceneObject> o(new SceneObject(name));
    SceneObject* raw = o.get();
    if (parent) {
        parent->adopt(std::move(o));
    } else {
        Scene* s = Engine::get().scenes().activeScene();
        raw->scene_ = s;
        s->roots_.push_back(std::move(o));
        // Set directly rather than through updateActiveInHierarchy, as a new object has no
        // components or children to notify.
        raw->activeInHierarchy_ = true;
    }
    return raw;
}

SceneObject* SceneObject::createTemplate(const std::string& name) {
    std::unique_ptr<SceneObject> o(new SceneObject(name));
    SceneObject* raw = o.get();
    raw->template_ = true;
    Scene* s = Engine::get().scenes().templateStore();
    raw->scene_ = s;
    s->roots_.push_back(std::move(o));
    return raw;
}

void SceneObject::setLayerRecursively(int l) {
    setLayer(l);
    for (auto& c : children_) c->setLayerRecursively(l);
}

// Under an inactive parent this changes just activeSelf_; the object wakes later, when the parent
// becomes active and passes its state down.
void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : !template_;
    updateActiveInHierarchy(parentActive);
}

void SceneObject::updateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_ && !template_ && !destroying_;
    // An unchanged result ends the walk here. For example, turning on a parent does nothing below
    // a child whose own activeSelf_ is false.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    ++structureStamp_;
    Engine& e = Engine::get();
    // Callbacks may add or remove components and children: walk copies.
    std::vector<Ref<Component>> comps;
    comps.reserve(components_.size());
    for (auto& c : components_) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.get();
        // An earlier callback may have destroyed this component or taken it off the object.
        if (!c || c->owner_ != this) continue;
        if (now) {
            e.activate(c);
        } else {
            e.deactivate(c);
            e.stopRoutinesOf(c);
        }
        // The nested call has already brought the components and children to the newer state;
        // carrying on would apply the outdated one to the rest.
        if (activeInHierarchy_ != now) return;  // a callback flipped us again
    }
    std::vector<Ref<SceneObject>> kids;
    kids.reserve(children_.size());
    for (auto& ch : children_) kids.emplace_back(ch.get());
    // Passes the current member, not the local value, because a child's callback may change this
    // object's state during the loop.
    for (auto& r : kids)
        if (SceneObject* ch = r.get(); ch && ch->parent_ == this) ch->updateActiveInHierarchy(activeInHierarchy_);
}

// Activation comes last, when the owner is set and the component is in the list, so its callbacks
// can find it through the object. On an inactive object it waits for updateActiveInHierarchy.
void SceneObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    ++structureStamp_;
    if (template_ || !activeInHierarchy_) return;
    Engine::get().activate(raw);
}

Component* SceneObject::addComponentCopy(const Component& source) {
    std::unique_ptr<Component> c = source.clone();
    if (!c) {
        log::error("component ", source.typeName(), " cannot be copied");
        return nullptr;
    }
    Component* raw = c.get();
    attach(std::move(c));
    return raw;
}

Component* SceneObject::getComponentByTypeName(std::string_view typeName) const {
    for (auto& c : components_)
        if (!c->destroying_ && typeName == c->typeName()) return c.get();
    return nullptr;
}

// Matches one path part per level: "a/b/c" looks for a child "a", then searches it for "b/c".
// Siblings may share a name, so if the rest is not found under one "a", the next is tried.
SceneObject* SceneObject::findChild(std::string_view path) const {
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto& ch : children_) {
        if (ch->name_ != head || ch->destroying_) continue;
        if (slash == std::string_view::npos) return ch.get();
        if (SceneObject* found = ch->findChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void SceneObject::destroy(float delay) { Engine::get().requestDestroy(this, delay); }
void SceneObject::destroyImmediate() { Engine::get().destroyNow(this); }

void destroy(Component* c) {
    if (c) Engine::get().requestDestroy(c);
}

namespace {
SceneObject* findByName(const std::vector<std::unique_ptr<SceneObject>>& list, std::string_view name) {
    for (auto& o : list) {
        // Skips the whole subtree too, because nothing below an inactive object is active in the
        // hierarchy.
        if (!o->activeInHierarchy() || o->destroyPending()) continue;
        if (o->name() == name) return o.get();
        if (SceneObject* f = findByName(o->children(), name)) return f;
    }
    return nullptr;
}
// Walks depth-first, each object before its children. With firstOnly set, `out` must be empty on
// entry, since a non-empty list is taken as a match and ends the search.
void collectTag(const std::vector<std::unique_ptr<SceneObject>>& list, std::string_view tag,
                std::vector<SceneObject*>& out, bool firstOnly) {
    for (auto& o : list) {
        if (!o->activeInHierarchy() || o->destroyPending()) continue;
        if (o->tag() == tag) {
            out.push_back(o.get());
            if (firstOnly) return;
        }
        collectTag(o->children(), tag, out, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}
}  // namespace

// A plain name is searched at any depth, but the first part of a path must name a root: "a/b" does
// not find an "a" that is itself a child. An inactive result is passed over and the next root
// tried.
SceneObject* SceneObject::find(std::string_view nameOrPath) {
    auto scenes = Engine::get().scenes().loadedScenes();
    size_t slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        for (Scene* s : scenes)
            if (SceneObject* f = findByName(s->roots(), nameOrPath)) return f;
        return nullptr;
    }
    std::string_view head = nameOrPath.substr(0, slash), rest = nameOrPath.substr(slash + 1);
    for (Scene* s : scenes)
        for (auto& r : s->roots()) {
            if (r->name() != head || !r->activeInHierarchy()) continue;
            SceneObject* f = r->findChild(rest);
            if (f && f->activeInHierarchy()) return f;
        }
    return nullptr;
}

SceneObject* SceneObject::findWithTag(std::string_view tag) {
    std::vector<SceneObject*> out;
    for (Scene* s : Engine::get().scenes().loadedScenes()) {
        collectTag(s->roots(), tag, out, true);
        if (!out.empty()) return out.front();
    }
    return nullptr;
}

std::vector<SceneObject*> SceneObject::findAllWithTag(std::string_view tag) {
    std::vector<SceneObject*> out;
    for (Scene* s : Engine::get().scenes().loadedScenes()) collectTag(s->roots(), tag, out, false);
    return out;
}

// Hands ownership to the caller, who must put the object into another list or it is destroyed.
// scene_ and the active state are left as they were, so the new home has to update them. Returns
// nullptr if no list holds the object.
std::unique_ptr<SceneObject> SceneObject::detach() {
    ++structureStamp_;
    std::vector<std::unique_ptr<SceneObject>>* list = nullptr;
    // The parent is checked first: a child also has scene_ set, but it is not in the scene's root
    // list.
    if (parent_) list = &parent_->children_;
    else if (scene_) list = &scene_->roots_;
    if (!list) return nullptr;
    for (auto it = list->begin(); it != list->end(); ++it) {
        if (it->get() == this) {
            std::unique_ptr<SceneObject> self = std::move(*it);
            list->erase(it);
            parent_ = nullptr;
            transform_.chainChanged();
            return self;
        }
    }
    return nullptr;
}

void SceneObject::setSceneRecursive(Scene* s) {
    scene_ = s;
    for (auto& c : children_) c->setSceneRecursive(s);
}

// Takes ownership and brings scene, transform and activation in line with the new parent. With
// three children, index 1 inserts before the second, while -1 or 3 appends.
void SceneObject::adopt(std::unique_ptr<SceneObject> child, int index) {
    SceneObject* raw = child.get();
    raw->parent_ = this;
    ++structureStamp_;
    if (raw->scene_ != scene_) raw->setSceneRecursive(scene_);
    bool wasTemplate = raw->template_;
    if (index < 0 || index >= static_cast<int>(children_.size()))
        children_.push_back(std::move(child));
    else
        children_.insert(children_.begin() + index, std::move(child));
    raw->transform_.chainChanged();
    raw->transform_.invalidate();
    // Children of templates are templates; a template copied under a live
    // parent is made live by instantiate, never by adoption.
    if (template_ && !wasTemplate) raw->template_ = true;
    // Under an object being destroyed it goes too, and never wakes.
    if (destroying_) raw->destroying_ = true;
    // Must follow the flag changes above, which it reads. A live child moved under an inactive
    // parent is deactivated here.
    raw->updateActiveInHierarchy(activeInHierarchy_);
}

// Builds the copy without waking anything: lists are filled directly instead of through attach and
// adopt, and scene_ stays null until the caller places the tree. The map pairs each source object
// and component with its copy, and `made` lists the new objects. The template flag is not copied,
// so a template's copy can become active. The caller owns the returned root.
SceneObject* SceneObject::cloneTree(const SceneObject& src, CloneMap& map, std::vector<SceneObject*>& made) {
    auto* o = new SceneObject(src.name_);
    made.push_back(o);
    o->tag_ = src.tag_;
    o->layer_ = src.layer_;
    o->activeSelf_ = src.activeSelf_;
    o->transform_.copyLocal(src.transform_);
    map.add(&src, o);
    for (auto& c : src.components_) {
        if (c->destroying_) continue;
        std::unique_ptr<Component> copy = c->clone();
        if (!copy) {
            log::error("component ", c->typeName(), " on ", src.name_, " cannot be copied");
            // A component that cannot be copied is left out, and the rest of the object is still
            // copied.
            continue;
        }
        copy->owner_ = o;
        map.add(c.get(), copy.get());
        o->components_.push_back(std::move(copy));
    }
    for (auto& ch : src.children_) {
        if (ch->destroying_) continue;
        SceneObject* cc = cloneTree(*ch, map, made);
        cc->parent_ = o;
        o->children_.emplace_back(cc);
    }
    return o;
}

SceneObject* SceneObject::instantiate(const SceneObject* source, SceneObject* parent, bool worldPositionStays) {
    if (!source || !source->alive()) {
        log::error("instantiate: the source object is not set");
        return nullptr;
    }
    Engine& e = Engine::get();
    // Has to be paired with endConstruction, so the early return for an unset source comes before
    // it.
    e.beginConstruction();
    CloneMap map;
    std::vector<SceneObject*> made;
    SceneObject* root = cloneTree(*source, map, made);
    // Applies to the root alone; descendants keep the activeSelf_ they have in the template.
    if (source->template_) root->activeSelf_ = true;
    // Runs after the whole tree is copied, so a component can look up the copy of an object that
    // comes later in the tree.
    for (SceneObject* o : made)
        for (auto& c : o->components_) c->onCloned(map);
    std::unique_ptr<SceneObject> owned(root);
    Vector3 wp = source->transform_.position();
    Quaternion wr = source->transform_.rotation();
    if (parent) {
        parent->adopt(std::move(owned));
    } else {
        Scene* s = e.scenes().activeScene();
        root->setSceneRecursive(s);
        s->roots_.push_back(std::move(owned));
        // The copy starts inactive, so this call activates it, unless its copied activeSelf_ is
        // false.
        root->updateActiveInHierarchy(true);
    }
    // A copy at the root keeps the source's world placement (the same as its local one for templates).
    if ((worldPositionStays || !parent) && !source->template_) root->transform_.setPositionAndRotation(wp, wr);
    e.endConstruction();
    return root;
}

SceneObject* SceneObject::instantiate(const SceneObject* source, const Vector3& position, const Quaternion& rotation,
                                      SceneObject* parent) {
    Engine& e = Engine::get();
    e.beginConstruction();  // place it before anything wakes up
    SceneObject* o = instantiate(source, parent, false);
    // A failed copy skips the placement but still reaches endConstruction, which keeps the pair
    // balanced.
    if (o) o->transform_.setPositionAndRotation(position, rotation);
    e.endConstruction();
    return o;
}

}  // namespace eng
