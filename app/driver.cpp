/*
 * Serves a line protocol: each request is one line of JSON, run as a command against the engine
 * and answered with one line of JSON before the next is read. Of the commands handled here, only
 * frames, advance and load_scene step the engine, so a client that injects a touch or a key must
 * then ask for frames to let the game run. Errors are thrown wherever they are found and become
 * answers in one place, so a bad request does not end the session.
 */
#include "app/driver.h"

#include <cmath>
#include <map>
#include <istream>
#include <ostream>

#include "engine/core/driver_commands.h"
#include "engine/core/engine.h"
#include "engine/core/inspect.h"
#include "engine/core/json_record.h"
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

// The first segment must name a root object and the rest is searched below it: "A/B/C" looks for a
// root "A" and asks it for "B/C". When several roots share the name, the search goes on past those
// without that child. Roots waiting to be destroyed are skipped, and null means nothing matched.
eng::SceneObject* resolvePath(const std::string& path) {
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    // Without a slash, find gives npos and substr then takes the whole path.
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

// The reference points into the request, so it is valid only while the request lives. A member
// that is present but null counts as given.
const json& need(const json& req, const char* key) {
    auto it = req.find(key);
    if (it == req.end()) throw eng::DriverError(std::string("missing \"") + key + "\"");
    return *it;
}

// A screen coordinate: a finite number well inside the float range.
float pixel(const json& req, const char* key) {
    const json& v = need(req, key);
    // The comparison is negated so that a NaN, which fails every comparison, is refused too.
    if (!v.is_number() || !(std::abs(v.get<double>()) <= 1e7))
        throw eng::DriverError(std::string("\"") + key + "\" must be a number of pixels");
    return v.get<float>();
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

// Reading and writing share one list of properties. A null value makes an inspector that reads the
// named field, any other makes one that writes it, and each property call below offers a name with
// its getter and setter. The outcome is left in the inspector, so it must be checked after the
// list has been walked. A write answers true, not the new value.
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
        // Offered here for any component, so it can be read and set without the component's own
        // inspect naming it.
        in.property("enabled", [&] { return c->enabled(); }, [&](bool b) { c->setEnabled(b); });
        c->inspect(in);
    }
    // An unknown name is reported first; after that, an error concerns a field that does exist.
    if (!in.found()) throw eng::DriverError("no field " + field + " on " + component);
    if (!in.error().empty()) throw eng::DriverError(in.error());
    return value ? json(true) : in.value();
}

// Runs the same inspect as get and set do, but to collect names. The "enabled" property that
// inspectField adds is not added here.
json fieldNames(eng::Component* c) {
    eng::Inspector in = eng::Inspector::lister();
    c->inspect(in);
    return in.names();
}
}  // namespace

// Runs one command and returns its bare result; handleLine wraps it with the id. Each branch
// returns or throws, so the order matters only at the end, where registered commands are looked
// up: a name handled above hides a registered one.
json Driver::dispatch(const std::string& cmd, const json& req) {
    eng::TimeState& t = engine_.time();
    if (cmd == "hello") {
        return {{"protocol", kProtocolVersion},
                {"scene", {{"index", engine_.scenes().activeSceneIndex()}, {"name", engine_.scenes().activeSceneName()}}},
                {"frame", t.frameCount},
                {"time", t.time}};
    }
    if (cmd == "frames") {
        const long long n = eng::intArg(req, "n", 0, kMaxFramesPerRequest);
        // A quit request ends the loop early, so the frame number in the answer tells how far it
        // got. With n at 0 the answer is just the present time.
        for (long long i = 0; i < n && !engine_.quitRequested(); ++i) engine_.step(dt_);
        return timeAnswer(t);
    }
    if (cmd == "advance") {
        const json& sv = need(req, "seconds");
        if (!sv.is_number()) throw eng::DriverError("\"seconds\" must be a number");
        const double s = sv.get<double>();
        const bool real = req.value("real", false);
        if (!(s >= 0)) throw eng::DriverError("seconds must be >= 0");
        // Refused before running anything: at most an hour of frames per request.
        const double perFrame = real ? dt_ : dt_ * t.timeScale;
        // Game time is taken to move by the frame step times the time scale. At scale 0 the target
        // would never be reached, and the division below would be by zero.
        if (!real && !(t.timeScale > 0))
            throw eng::DriverError("game time cannot advance (time scale " + std::to_string(t.timeScale) + ")");
        // With a step of 1/60 s and a scale of 0.5, a frame adds 1/120 s, so 1800 s of game time
        // is 216000 frames, the most that passes.
        if (!(s / perFrame - 1e-9 <= static_cast<double>(kMaxFramesPerRequest)))
            throw eng::DriverError("\"seconds\" is more than one request may run (" +
                                   std::to_string(kMaxFramesPerRequest) + " frames)");
        if (real) {
            // Part of a frame counts as a whole one, so 3.2 runs 4 frames. The small allowance
            // keeps rounding noise from adding another: 3.0000000001 still runs 3.
            const long long n = static_cast<long long>(std::ceil(s / dt_ - 1e-9));
            for (long long i = 0; i < n && !engine_.quitRequested(); ++i) engine_.step(dt_);
        } else {
            // The clock is read again after each step, because the time scale may change while the
            // frames run. It can end past the target: if frames add 0.04 s, a request for 0.1 s
            // takes three and ends at 0.12.
            double until = t.time + s - 1e-9;
            long long n = 0;
            while (t.time < until && !engine_.quitRequested()) {
                // The estimate above used the time scale at the start. If the game pauses or slows
                // itself on the way, this count is what ends the loop. The frames already run are
                // not undone.
                if (++n > kMaxFramesPerRequest)
                    throw eng::DriverError("game time did not advance (time scale " + std::to_string(t.timeScale) + ")");
                engine_.step(dt_);
            }
        }
        return timeAnswer(t);
    }
    if (cmd == "find") {
        eng::SceneObject* o = resolvePath(need(req, "path").get<std::string>());
        // A missing object is a normal answer here, while get, set and press treat it as an error,
        // so a client can poll with find until something appears.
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
            // Keyed by type name, so two components of one type share a single entry.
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
        // The address of the value is passed, so a JSON null is still a write and is not mistaken
        // for a read.
        return inspectField(o, comp, field, &need(req, "value"));
    }
    if (cmd == "prefs_get") {
        std::string key = need(req, "key").get<std::string>();
        // Null tells a key that was never stored from one that holds 0.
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
        const int x = static_cast<int>(eng::intArg(req, "value", INT32_MIN, INT32_MAX));
        if (!eng::Prefs::setInt(key, x)) throw eng::DriverError("prefs: " + key + " was not saved: " + eng::Prefs::lastError());
        return true;
    }
    if (cmd == "prefs_delete_all") {
        if (!eng::Prefs::deleteAll()) throw eng::DriverError("prefs: the deletion was not saved: " + eng::Prefs::lastError());
        return true;
    }
    if (cmd == "seed") {
        const json& v = need(req, "value");
        // Looks at how the number is stored, not only at its value: 7 passes, while -7, 7.0 and
        // "7" are refused.
        if (!v.is_number_unsigned()) throw eng::DriverError("\"value\" must be a whole number from 0");
        eng::Random::seed(v.get<unsigned long long>());
        return true;
    }
    if (cmd == "load_scene") {
        const int index = static_cast<int>(eng::intArg(req, "index", INT32_MIN, INT32_MAX));
        if (!engine_.scenes().hasScene(index)) throw eng::DriverError("no scene " + std::to_string(index));
        engine_.scenes().loadScene(index);
        engine_.step(dt_);  // loads apply at the end of a frame
        // Read after the step above; before it, the active scene would still be the old one.
        return {{"index", engine_.scenes().activeSceneIndex()}, {"name", engine_.scenes().activeSceneName()}};
    }
    if (cmd == "touch") {
        static const std::map<std::string, eng::TouchPhase> phases = {
            {"began", eng::TouchPhase::Began},         {"moved", eng::TouchPhase::Moved},
            {"stationary", eng::TouchPhase::Stationary}, {"ended", eng::TouchPhase::Ended},
            {"canceled", eng::TouchPhase::Canceled}};
        auto ph = phases.find(need(req, "phase").get<std::string>());
        if (ph == phases.end()) throw eng::DriverError("phase is began, moved, stationary, ended or canceled");
        const int finger = static_cast<int>(eng::intArg(req, "finger", 0, 9, 0));
        // Both coordinates are checked before the call is made, so a refused touch injects
        // nothing.
        eng::Input::injectTouch(finger, ph->second, pixel(req, "x"), pixel(req, "y"));
        return true;
    }
    if (cmd == "key") {
        // A wrong type throws from the JSON library before the key is injected, and handleLine
        // turns that into an error answer.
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
        // A press that hits nothing is still a successful command: the client must look at "hit",
        // not only at "ok". The coordinates show where it was aimed.
        return {{"hit", hit}, {"x", at.x}, {"y", at.y}};
    }
    if (cmd == "quit") {
        // Only sets the flag. This request still gets its answer, and serve stops before reading
        // another line.
        quit_ = true;
        return true;
    }
    if (const auto* h = eng::DriverCommands::find(cmd)) return (*h)(req);
    throw eng::DriverError("unknown command " + cmd);
}

// Turns one line into one answer, whatever the command does. The id is copied before the command
// runs, so a failure can be matched to its request too: an unknown command with id 7 answers with
// id 7 and "ok" false. A line that is not a JSON object has no id to return and answers with null.
json Driver::handleLine(const std::string& line) {
    json req;
    json id = nullptr;
    std::string why;
    if (!eng::json::parse(line, req, why))
        return {{"id", nullptr}, {"ok", false}, {"error", "malformed request: " + why}};
    if (!req.is_object()) return {{"id", nullptr}, {"ok", false}, {"error", "a request is a JSON object"}};
    if (req.contains("id")) id = req["id"];
    try {
        auto it = req.find("cmd");
        if (it == req.end() || !it->is_string()) throw eng::DriverError("missing \"cmd\"");
        json result = dispatch(it->get<std::string>(), req);
        return {{"id", id}, {"ok", true}, {"result", result}};
    } catch (const std::exception& e) {
        // Catches the JSON library's own exceptions as well, such as a number given where a string
        // is needed.
        return {{"id", id}, {"ok", false}, {"error", e.what()}};
    } catch (...) {
        return {{"id", id}, {"ok", false}, {"error", "the command failed"}};
    }
}

std::string Driver::answerText(const json& answer) {
    try {
        // Text from the request (an id, a path in an error) may hold bytes
        // that are not UTF-8: they are replaced, so every answer is valid JSON.
        return answer.dump(-1, ' ', false, json::error_handler_t::replace);
    } catch (const std::exception& e) {
        return json{{"id", nullptr}, {"ok", false}, {"error", std::string("answer not writable: ") + e.what()}}.dump();
    }
}

// Handles requests strictly in order, one at a time. Both quit flags are tested before getline, so
// that after a quit the loop does not block waiting for input. The end of the input and a quit
// both return 0.
int Driver::serve(std::istream& in, std::ostream& out) {
    std::string line;
    while (!quit_ && !engine_.quitRequested() && std::getline(in, line)) {
        // Blank lines get no answer, so a client that counts answers must not count them. The
        // carriage return covers lines that end in CRLF.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        out << answerText(handleLine(line)) << '\n';
        // A client that waits for each answer before it writes again would hang if the text stayed
        // in the buffer.
        out.flush();
    }
    return 0;
}

}  // namespace app
