#pragma once
// Scenes by build index, loaded synchronously (at the end of the frame) or
// asynchronously with held activation; objects marked persistent survive loads.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class SceneObject;

class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

private:
    friend class SceneObject;
    friend class SceneManager;
    friend class Engine;
    friend class Transform;
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

// Progress of an asynchronous load. Progress stops at 0.9 until activation is allowed.
struct AsyncLoad {
    int buildIndex = -1;
    float progress = 0;
    bool allowSceneActivation = true;
    bool isDone = false;
};

class SceneManager {
public:
    using Builder = std::function<void()>;

    SceneManager();
    ~SceneManager();

    // The build list: content code registers a builder per index.
    void registerScene(int buildIndex, std::string name, Builder builder);
    int sceneCountInBuildSettings() const { return static_cast<int>(builds_.size()); }
    bool hasScene(int buildIndex) const { return builds_.count(buildIndex) != 0; }

    // Replaces the active scene at the end of this frame.
    void loadScene(int buildIndex);
    // Loads over a few frames; activates once allowed and done.
    std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);
    // Loads now (for start-up and tests; not from inside a callback).
    void loadSceneImmediate(int buildIndex);

    Scene* activeScene() const { return active_.get(); }
    int activeSceneIndex() const;
    std::string activeSceneName() const;
    Scene* persistentScene() const { return persistent_.get(); }
    Scene* templateStore() const { return templates_.get(); }
    // Active and persistent scenes, the ones lookups search.
    std::vector<Scene*> loadedScenes() const;

    // Moves a root object into the persistent scene.
    void dontDestroyOnLoad(SceneObject* o);

    // Frees every scene without lifecycle calls (engine shutdown).
    void clearAll();

    // Engine hooks.
    void advanceAsync();
    void applyPendingLoad();
    bool loadPending() const { return pendingLoad_ >= 0; }

private:
    void doLoad(int buildIndex);

    struct Build {
        std::string name;
        Builder builder;
    };
    std::map<int, Build> builds_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> templates_;
    int pendingLoad_ = -1;
    std::vector<std::shared_ptr<AsyncLoad>> async_;
};

}  // namespace eng
