#include "app/driver.h"

#include <cmath>
#include <map>
#include <istream>
#include <ostream>

#include "engine/core/driver_commands.h"
#include "engine/core/engine.h"
#include "engine/core/inspect.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"

using nlohmann::json;

namespace app {
namespace {
constexpr int kProtocolVersion = 1;
// Upper bound for one "frames"/"advance" request (an hour at 60 fps).
constexpr long long kMaxFramesPerRequest = 216000;

eng::SceneObject* resolvePath(const std::string& path) {
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (eng::Scene* s : eng::Engine::get().scenes().loadedScenes()) {
        for (auto& r : s->roots()) {
            if (r->name() != head || r->destroyPending()) continue;
            if (slash == std::string::npos) return r.get();
            if (eng::SceneObject* f = r->findChild(path.substr(slash + 1))) return f;
        }
    }
    return nullptr;
}

json timeAnswer(const eng::TimeState& t) {
    return {{"frame", t.frameCount},
            {"time", t.time},
            {"unscaledTime", t.unscaledTime},
            {"timeScale", t.timeScale}};
}

const json& need(const json& req, const char* key) {
    auto it = req.find(key);
    if (it == req.end()) throw eng::DriverError(std::string("missing \"") + key + "\"");
    return *it;
}

// Inspection of the transform, which every object has.
void inspectTransform(eng::Transform& t, eng::Inspector& in) {
    in.property("position", [&] { return t.position(); }, [&](eng::Vector3 v) { t.setPosition(v); });
    in.property("localPosition", [&] { return t.localPosition(); }, [&](eng::Vector3 v) { t.setLocalPosition(v); });
    in.property("eulerAngles", [&] { return t.eulerAngles(); }, [&](eng::Vector3 v) { t.setEulerAngles(v); });
    in.property("localEulerAngles", [&] { return t.localEulerAngles(); },
                [&](eng::Vector3 v) { t.setLocalEulerAngles(v); });
    in.property("localScale", [&] { return t.localScale(); }, [&](eng::Vector3 v) { t.setLocalScale(v); });
    in.readOnly("childCount", t.childCount());
}

json inspectField(eng::SceneObject* o, const std::string& component, const std::string& field, const json* value) {
    eng::Inspector in = value ? eng::Inspector::setter(field, *value) : eng::Inspector::getter(field);
    if (component == "Transform") {
        inspectTransform(o->transform(), in);
    } else if (component == "SceneObject" || component == "GameObject") {
        in.property("active", [&] { return o->activeSelf(); }, [&](bool b) { o->setActive(b); });
        in.readOnly("activeInHierarchy", o->activeInHierarchy());
        in.property("name", [&] { return o->name(); }, [&](std::string s) { o->setName(s); });
        in.property("tag", [&] { return o->tag(); }, [&](std::string s) { o->setTag(s); });
        in.property("layer", [&] { return o->layer(); }, [&](int l) { o->setLayer(l); });
    } else {
        eng::Component* c = o->getComponentByTypeName(component);
        if (!c) throw eng::DriverError("no component " + component + " on " + o->name());
        in.property("enabled", [&] { return c->enabled(); }, [&](bool b) { c->setEnabled(b); });
        c->inspect(in);
    }
    if (!in.found()) throw eng::DriverError("no field " + field + " on " + component);
    if (!in.error().empty()) throw eng::DriverError(in.error());
    return value ? json(true) : in.value();
}

json fieldNames(eng::Component* c) {
    eng::Inspector in = eng::Inspector::lister();
    c->inspect(in);
    return in.names();
}
}  // namespace

json Driver::dispatch(const std::string& cmd, const json& req) {
    eng::TimeState& t = engine_.time();
    if (cmd == "hello") {
        return {{"protocol", kProtocolVersion},
                {"scene", {{"index", engine_.scenes().activeSceneIndex()}, {"name", engine_.scenes().activeSceneName()}}},
                {"frame", t.frameCount},
                {"time", t.time}};
    }
    if (cmd == "frames") {
        long long n = need(req, "n").get<long long>();
        if (n < 0 || n > kMaxFramesPerRequest) throw eng::DriverError("n must be 0.." + std::to_string(kMaxFramesPerRequest));
        for (long long i = 0; i < n && !engine_.quitRequested(); ++i) engine_.step(dt_);
        return timeAnswer(t);
    }
    if (cmd == "advance") {
        double s = need(req, "seconds").get<double>();
        bool real = req.value("real", false);
        if (!(s >= 0)) throw eng::DriverError("seconds must be >= 0");
        if (real) {
            long long n = static_cast<long long>(std::ceil(s / dt_ - 1e-9));
            if (n > kMaxFramesPerRequest) throw eng::DriverError("too many seconds for one request");
            for (long long i = 0; i < n && !engine_.quitRequested(); ++i) engine_.step(dt_);
        } else {
            double until = t.time + s - 1e-9;
            long long n = 0;
            while (t.time < until && !engine_.quitRequested()) {
                if (++n > kMaxFramesPerRequest)
                    throw eng::DriverError("game time did not advance (time scale " + std::to_string(t.timeScale) + ")");
                engine_.step(dt_);
            }
        }
        return timeAnswer(t);
    }
    if (cmd == "find") {
        eng::SceneObject* o = resolvePath(need(req, "path").get<std::string>());
        if (!o) return {{"exists", false}};
        json comps = json::array();
        for (auto& c : o->components()) comps.push_back(c->typeName());
        json out = {{"exists", true},
                    {"activeSelf", o->activeSelf()},
                    {"activeInHierarchy", o->activeInHierarchy()},
                    {"position", o->transform().position()},
                    {"components", comps}};
        if (req.value("fields", false)) {
            json f = json::object();
            for (auto& c : o->components()) f[c->typeName()] = fieldNames(c.get());
            out["fields"] = f;
        }
        return out;
    }
    if (cmd == "get" || cmd == "set") {
        std::string path = need(req, "path").get<std::string>();
        eng::SceneObject* o = resolvePath(path);
        if (!o) throw eng::DriverError("no object at " + path);
        std::string comp = need(req, "component").get<std::string>();
        std::string field = need(req, "field").get<std::string>();
        if (cmd == "get") return inspectField(o, comp, field, nullptr);
        return inspectField(o, comp, field, &need(req, "value"));
    }
    if (cmd == "prefs_get") {
        std::string key = need(req, "key").get<std::string>();
        if (!eng::Prefs::hasKey(key)) return nullptr;
        return eng::Prefs::getInt(key);
    }
    if (cmd == "prefs_all") {
        json out = json::object();
        for (auto& [k, v] : eng::Prefs::all()) out[k] = v;
        return out;
    }
    if (cmd == "prefs_set") {
        std::string key = need(req, "key").get<std::string>();
        const json& v = need(req, "value");
        if (!v.is_number_integer()) throw eng::DriverError("value must be an integer");
        long long x = v.get<long long>();
        if (x < INT32_MIN || x > INT32_MAX) throw eng::DriverError("value must fit in 32 bits");
        eng::Prefs::setInt(key, static_cast<int>(x));
        return true;
    }
    if (cmd == "prefs_delete_all") {
        eng::Prefs::deleteAll();
        return true;
    }
    if (cmd == "seed") {
        eng::Random::seed(need(req, "value").get<unsigned long long>());
        return true;
    }
    if (cmd == "load_scene") {
        int index = need(req, "index").get<int>();
        if (!engine_.scenes().hasScene(index)) throw eng::DriverError("no scene " + std::to_string(index));
        engine_.scenes().loadScene(index);
        engine_.step(dt_);  // loads apply at the end of a frame
        return {{"index", engine_.scenes().activeSceneIndex()}, {"name", engine_.scenes().activeSceneName()}};
    }
    if (cmd == "touch") {
        static const std::map<std::string, eng::TouchPhase> phases = {
            {"began", eng::TouchPhase::Began},         {"moved", eng::TouchPhase::Moved},
            {"stationary", eng::TouchPhase::Stationary}, {"ended", eng::TouchPhase::Ended},
            {"canceled", eng::TouchPhase::Canceled}};
        auto ph = phases.find(need(req, "phase").get<std::string>());
        if (ph == phases.end()) throw eng::DriverError("phase is began, moved, stationary, ended or canceled");
        int finger = req.value("finger", 0);
        if (finger < 0 || finger > 9) throw eng::DriverError("finger must be 0..9");
        eng::Input::injectTouch(finger, ph->second, need(req, "x").get<float>(), need(req, "y").get<float>());
        return true;
    }
    if (cmd == "key") {
        eng::Input::injectKey(need(req, "name").get<std::string>(), need(req, "down").get<bool>());
        return true;
    }
    if (cmd == "press") {
        std::string path = need(req, "path").get<std::string>();
        eng::SceneObject* o = resolvePath(path);
        if (!o) throw eng::DriverError("no object at " + path);
        if (!o->activeInHierarchy()) throw eng::DriverError(path + " is not active");
        eng::RectTransform* rt = eng::RectTransform::of(o);
        if (!rt) throw eng::DriverError(path + " is not an interface element");
        eng::Vector2 at = eng::UiEventSystem::screenCenterOf(*rt);
        bool hit = eng::UiEventSystem::get().pressAt(at);
        return {{"hit", hit}, {"x", at.x}, {"y", at.y}};
    }
    if (cmd == "quit") {
        quit_ = true;
        return true;
    }
    if (const auto* h = eng::DriverCommands::find(cmd)) return (*h)(req);
    throw eng::DriverError("unknown command " + cmd);
}

json Driver::handleLine(const std::string& line) {
    json req;
    json id = nullptr;
    try {
        req = json::parse(line);
    } catch (const std::exception& e) {
        return {{"id", nullptr}, {"ok", false}, {"error", std::string("malformed request: ") + e.what()}};
    }
    if (!req.is_object()) return {{"id", nullptr}, {"ok", false}, {"error", "a request is a JSON object"}};
    if (req.contains("id")) id = req["id"];
    try {
        auto it = req.find("cmd");
        if (it == req.end() || !it->is_string()) throw eng::DriverError("missing \"cmd\"");
        json result = dispatch(it->get<std::string>(), req);
        return {{"id", id}, {"ok", true}, {"result", result}};
    } catch (const std::exception& e) {
        return {{"id", id}, {"ok", false}, {"error", e.what()}};
    }
}

int Driver::serve(std::istream& in, std::ostream& out) {
    std::string line;
    while (!quit_ && !engine_.quitRequested() && std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        out << handleLine(line).dump() << '\n';
        out.flush();
    }
    return 0;
}

}  // namespace app
