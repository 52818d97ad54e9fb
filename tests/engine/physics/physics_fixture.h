/*
 * Builds small physics scenes, steps them in frames of 1/60 second and keeps what happened for the
 * test to check. The fixture's helpers create objects with colliders and, on request, a body;
 * seconds() then advances the engine. During those frames a Recorder on an object turns callbacks
 * into strings and can pass them on to a hook. Log messages above or below Info are gathered from
 * SetUp until TearDown, which must run to detach the listener from the fixture.
 */
#pragma once
// Shared set-up for the physics tests: an engine, a few shape builders and a
// component that records the callbacks it receives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace physics_test {

// Records every contact and trigger callback as "<kind>:<other object name>".
class Recorder : public eng::Component {
    VS_COMPONENT(Recorder)
  public:
    std::vector<std::string> events;
    // Filled by the contact callbacks alone. Trigger events add nothing here, so an index into
    // events does not fit this list once both kinds have arrived.
    std::vector<eng::Collision> contacts;
    std::function<void(const std::string& kind, eng::SceneObject* other)> react;

    // Compares the whole string, as in "contactEnter:Floor"; a kind without a name matches
    // nothing.
    int count(const std::string& e) const {
        int n = 0;
        for (auto& x : events) n += x == e;
        return n;
    }

    void onContactEnter(const eng::Collision& c) override { note("contactEnter", c); }
    void onContactStay(const eng::Collision& c) override { note("contactStay", c); }
    void onContactExit(const eng::Collision& c) override { note("contactExit", c); }
    void onTriggerEnter(eng::Collider& o) override { note("triggerEnter", o.gameObject()); }
    void onTriggerStay(eng::Collider& o) override { note("triggerStay", o.gameObject()); }
    void onTriggerExit(eng::Collider& o) override { note("triggerExit", o.gameObject()); }

  private:
    // Keeps the collision before the shared overload runs, so a react hook already finds it in
    // contacts. The other object must exist, as its name is read.
    void note(const std::string& kind, const eng::Collision& c) {
        contacts.push_back(c);
        note(kind, c.otherObject);
    }
    void note(const std::string& kind, eng::SceneObject* other) {
        events.push_back(kind + ":" + other->name());
        // The hook comes last, after the event is stored, and runs inside the physics callback. It
        // may be left empty.
        if (react) react(kind, other);
    }
};

// A few layers beyond the engine's own, named in SetUp as a game names its
// table at start-up.
namespace GameLayers {
// These are layer indexes, not mask bits: they go to nameLayer in SetUp and to setLayer through
// box() and sphere().
inline constexpr int Gun = 8;
inline constexpr int Ragdoll = 10;
inline constexpr int Player = 11;
inline constexpr int Enemy = 13;
inline constexpr int Triggers = 14;
inline constexpr int Environment = 16;
}  // namespace GameLayers

class PhysicsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The lambda holds this fixture, and logged is destroyed before engine because members go
        // in reverse order. Without the removal in TearDown, a message from the engine's shutdown
        // would write to a dead vector.
        listener = eng::log::addListener([this](eng::LogLevel l, const std::string& m) {
            if (l != eng::LogLevel::Info) logged.push_back(m);
        });
        // Keeps expected warnings off the console; the listener still collects them in logged.
        eng::log::setStderrLevel(eng::LogLevel::Error);
        // The list needs elements of one type. std::pair deduces const char* from each literal, so
        // names of different lengths still give the same pair type.
        for (auto [layer, name] : {std::pair{GameLayers::Gun, "Gun"}, std::pair{GameLayers::Ragdoll, "Ragdoll"},
                                   std::pair{GameLayers::Player, "Player"}, std::pair{GameLayers::Enemy, "Enemy"},
                                   std::pair{GameLayers::Triggers, "Triggers"},
                                   std::pair{GameLayers::Environment, "Environment"}})
            eng::LayerMask::nameLayer(layer, name);
    }
    void TearDown() override {
        eng::log::removeListener(listener);
        eng::log::setStderrLevel(eng::LogLevel::Info);
    }

    eng::SceneObject* box(const std::string& name, const eng::Vector3& pos, const eng::Vector3& size,
                          int layer = 0, eng::SceneObject* parent = nullptr) {
        // The size is the full edge length about pos: a height of 1 at y = -0.5 puts the top at 0,
        // as floor() uses it.
        auto* o = eng::SceneObject::create(name, parent);
        o->transform().setPosition(pos);
        o->setLayer(layer);
        o->addComponent<eng::BoxCollider>(size);
        return o;
    }
    eng::SceneObject* sphere(const std::string& name, const eng::Vector3& pos, float radius, int layer = 0) {
        auto* o = eng::SceneObject::create(name);
        o->transform().setPosition(pos);
        o->setLayer(layer);
        o->addComponent<eng::SphereCollider>(radius);
        return o;
    }
    // A 40 x 1 x 40 floor whose top is at y = 0.
    eng::SceneObject* floor(const std::string& name = "Floor") {
        return box(name, {0, -0.5f, 0}, {40, 1, 40});
    }
    // Meant to be called once per object, on one that box() or sphere() made.
    eng::Rigidbody* body(eng::SceneObject* o, float mass = 1) {
        auto* rb = o->addComponent<eng::Rigidbody>();
        rb->setMass(mass);
        return rb;
    }
    void seconds(float s) {
        // Adding a half rounds to the nearest frame, so a product just under a whole number does
        // not lose one. 0.01 s gives 0.6 + 0.5 and one frame; 0.005 s gives 0.3 + 0.5 and none.
        int frames = static_cast<int>(s * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) engine.step(1.0f / 60.0f);
    }
    eng::PhysicsWorld& world() { return engine.system<eng::PhysicsWorld>(); }

    eng::Engine engine;
    std::vector<std::string> logged;
    int listener = 0;
};

}  // namespace physics_test
