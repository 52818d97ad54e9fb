/*
 * Serves two kinds of resource by string key: scene object templates, built on first request by a
 * registered builder, and type-erased assets, made by factories and then cached. Clearing drops
 * the built results but keeps builders and factories, so a later load makes them again.
 */
#include "engine/core/resources.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace eng {
namespace {
// The handle is weak, so it reads as unset once the template object is destroyed. builtBy is only
// compared, never dereferenced.
struct TemplateSlot {
    Resources::TemplateBuilder builder;
    Ref<SceneObject> built;
    Engine* builtBy = nullptr;
};
std::map<std::string, TemplateSlot>& templates() {
    static std::map<std::string, TemplateSlot> t;
    return t;
}
}  // namespace

std::unordered_map<std::string, std::shared_ptr<void>>& Resources::assets() {
    static std::unordered_map<std::string, std::shared_ptr<void>> a;
    return a;
}

std::unordered_map<std::string, std::function<std::shared_ptr<void>()>>& Resources::factories() {
    static std::unordered_map<std::string, std::function<std::shared_ptr<void>()>> f;
    return f;
}

void Resources::registerTemplate(const std::string& path, TemplateBuilder builder) {
    auto& slot = templates()[path];
    slot.builder = std::move(builder);
    // Makes the next load run the new builder; the object built earlier is not destroyed here.
    slot.built.reset();
}

bool Resources::hasTemplate(const std::string& path) { return templates().count(path) != 0; }

SceneObject* Resources::loadTemplate(const std::string& path) {
    auto it = templates().find(path);
    if (it == templates().end()) {
        log::error("no resource at ", path);
        return nullptr;
    }
    TemplateSlot& slot = it->second;
    Engine* e = Engine::current();
    // Templates live in the engine's template store; a new engine builds them anew.
    if (!slot.built || slot.builtBy != e) {
        size_t slash = path.find_last_of('/');
        // The root is named after the last path segment: "ui/Panel" gives "Panel", and a path
        // without a slash is used whole.
        SceneObject* root = SceneObject::createTemplate(slash == std::string::npos ? path : path.substr(slash + 1));
        if (slot.builder) slot.builder(root);
        slot.built = root;
        slot.builtBy = e;
    }
    return slot.built.get();
}

std::shared_ptr<void> Resources::loadAny(const std::string& k) {
    auto it = assets().find(k);
    if (it != assets().end()) return it->second;
    auto f = factories().find(k);
    if (f == factories().end()) {
        // Logs what follows the first '|'. Without one, npos + 1 wraps to 0 and the whole key is
        // shown.
        log::error("no resource at ", k.substr(k.find('|') + 1));
        return nullptr;
    }
    auto made = f->second();
    // A null result is cached as well, so the factory is not asked again until the cache is
    // cleared.
    assets()[k] = made;
    return made;
}

void Resources::clearCache() {
    for (auto& [p, slot] : templates()) slot.built.reset();
    // Keep directly added assets; drop only what factories made.
    for (auto& [k, f] : factories()) assets().erase(k);
}

// Comes out sorted by path, since the slots sit in an ordered map.
std::vector<std::string> Resources::templatePaths() {
    std::vector<std::string> out;
    for (auto& [p, slot] : templates()) out.push_back(p);
    return out;
}

}  // namespace eng
