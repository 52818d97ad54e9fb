#pragma once
// Assets by resource path ("Prefab/Drop/DropItemM", "Shader/Flowlight", ...).
// Content code registers object templates (built on first load) and any other
// asset kind (sprites, sounds, settings records) as shared objects.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace eng {

class SceneObject;

class Resources {
public:
    using TemplateBuilder = std::function<void(SceneObject* root)>;

    // A template is built into the template store the first time it is loaded.
    static void registerTemplate(const std::string& path, TemplateBuilder builder);
    // The template's root (never active; copy it with SceneObject::instantiate),
    // or nullptr with a logged error when the path is unknown.
    static SceneObject* loadTemplate(const std::string& path);
    static bool hasTemplate(const std::string& path);

    template <class T>
    static void add(const std::string& path, std::shared_ptr<T> asset) {
        assets()[key<T>(path)] = std::move(asset);
    }
    template <class T>
    static void addFactory(const std::string& path, std::function<std::shared_ptr<T>()> make) {
        factories()[key<T>(path)] = [make = std::move(make)]() -> std::shared_ptr<void> { return make(); };
    }
    template <class T>
    static std::shared_ptr<T> load(const std::string& path) {
        return std::static_pointer_cast<T>(loadAny(key<T>(path)));
    }
    template <class T>
    static bool has(const std::string& path) {
        auto k = key<T>(path);
        return assets().count(k) || factories().count(k);
    }
    // Forgets built templates and cached assets (factories stay registered).
    static void clearCache();
    // Paths of registered templates, for validators.
    static std::vector<std::string> templatePaths();

private:
    static std::string key(std::type_index t, const std::string& path) { return std::string(t.name()) + "|" + path; }
    template <class T>
    static std::string key(const std::string& path) {
        return key(typeid(T), path);
    }
    static std::shared_ptr<void> loadAny(const std::string& k);
    static std::unordered_map<std::string, std::shared_ptr<void>>& assets();
    static std::unordered_map<std::string, std::function<std::shared_ptr<void>()>>& factories();
};

}  // namespace eng
