/*
 * Owns the active, persistent and template scenes and swaps the active one on request. Synchronous
 * and asynchronous requests both end up in pendingLoad_, which applyPendingLoad later hands to
 * doLoad; loadSceneImmediate goes to doLoad directly. The swap empties the old scene, installs a
 * new one and then runs its registered builder.
 */
#include "engine/core/scene.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace eng {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
Scene::~Scene() = default;

SceneManager::SceneManager()
    : active_(std::make_unique<Scene>("Untitled", -1)),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)),
      templates_(std::make_unique<Scene>("Templates", -1)) {}

SceneManager::~SceneManager() = default;

// The scene pointers are null afterwards, so activeSceneIndex and activeSceneName must not be
// called any more.
void SceneManager::clearAll() {
    active_.reset();
    persistent_.reset();
    templates_.reset();
    async_.clear();
}

void SceneManager::registerScene(int buildIndex, std::string name, Builder builder) {
    builds_[buildIndex] = Build{std::move(name), std::move(builder)};
}

int SceneManager::activeSceneIndex() const { return active_->buildIndex(); }
std::string SceneManager::activeSceneName() const { return active_->name(); }

std::vector<Scene*> SceneManager::loadedScenes() const {
    std::vector<Scene*> out;
    if (active_) out.push_back(active_.get());
    if (persistent_) out.push_back(persistent_.get());
    return out;
}

void SceneManager::loadScene(int buildIndex) {
    if (!hasScene(buildIndex)) {
        log::error("scene ", buildIndex, " is not in the build list");
        return;
    }
    // There is one slot: a second request before the load is applied replaces the first.
    pendingLoad_ = buildIndex;
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncLoad>();
    op->buildIndex = buildIndex;
    if (!hasScene(buildIndex)) {
        log::error("scene ", buildIndex, " is not in the build list");
        // Handed back as already done, so code waiting on isDone does not wait forever.
        op->isDone = true;
        op->progress = 1;
        return op;
    }
    async_.push_back(op);
    return op;
}

void SceneManager::loadSceneImmediate(int buildIndex) {
    if (!hasScene(buildIndex)) {
        log::error("scene ", buildIndex, " is not in the build list");
        return;
    }
    doLoad(buildIndex);
}

void SceneManager::advanceAsync() {
    // Loading "work" takes a few frames; then the load waits for permission.
    for (auto& op : async_) {
        if (op->isDone) continue;
        // Progress goes 0.3, 0.6, 0.9, so an allowed load can be requested on the third call.
        if (op->progress < 0.9f) op->progress = std::min(0.9f, op->progress + 0.3f);
        // Waits for a free slot, so a ready load does not overwrite a request already pending.
        if (op->progress >= 0.9f && op->allowSceneActivation && pendingLoad_ < 0) pendingLoad_ = op->buildIndex;
    }
}

void SceneManager::applyPendingLoad() {
    if (pendingLoad_ < 0) return;
    int index = pendingLoad_;
    // Cleared before loading so that a load requested by the builder or a callback is kept for the
    // next call.
    pendingLoad_ = -1;
    doLoad(index);
    for (auto& op : async_) {
        // One load completes each operation for this index that has reached 0.9, including when
        // loadScene asked for it.
        if (op->buildIndex == index && op->progress >= 0.9f) {
            op->progress = 1;
            op->isDone = true;
        }
    }
    std::erase_if(async_, [](const std::shared_ptr<AsyncLoad>& op) { return op->isDone; });
}

void SceneManager::doLoad(int buildIndex) {
    Engine& e = Engine::get();
    auto it = builds_.find(buildIndex);
    if (it == builds_.end()) return;
    e.forEachSystem([](EngineSystem& s) { s.onSceneUnloading(); });
    // Destroy callbacks may create objects in the scene going away: those go too.
    for (int pass = 0; pass < 4 && !active_->roots().empty(); ++pass) {
        // Handles instead of raw pointers, because destroying one root may also destroy another in
        // the list.
        std::vector<Ref<SceneObject>> roots;
        for (auto& r : active_->roots()) roots.emplace_back(r.get());
        for (auto& r : roots)
            if (SceneObject* o = r.get()) e.destroyNow(o);
    }
    // Must come before the builder runs, since SceneObject::create puts new roots into the active
    // scene.
    active_ = std::make_unique<Scene>(it->second.name, buildIndex);
    e.beginConstruction();
    if (it->second.builder) it->second.builder();
    e.endConstruction();
    e.forEachSystem([](EngineSystem& s) { s.onSceneLoaded(); });
}

// Climbs to the topmost ancestor first, so passing a child moves its whole tree.
void SceneManager::dontDestroyOnLoad(SceneObject* o) {
    if (!o) return;
    while (o->parent()) o = o->parent();
    if (o->scene() == persistent_.get()) return;
    std::unique_ptr<SceneObject> owned = o->detach();
    if (!owned) return;
    o->setSceneRecursive(persistent_.get());
    persistent_->roots_.push_back(std::move(owned));
}

}  // namespace eng
