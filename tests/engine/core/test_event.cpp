/*
 * Checks the order in which an Event calls its listeners and what happens when subscriptions or
 * subscribers change, even during a raise. Each listener belongs to a SceneObject and appends a
 * label to one shared list, so comparing that list proves both who ran and in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/core/scene_object.h"

using namespace eng;

namespace {

struct EventTest : ::testing::Test {
    Engine engine;
    Event<int> event;
    std::vector<std::string> calls;

    SceneObject* listener(const std::string& name) {
        SceneObject* o = SceneObject::create(name);
        // The name is captured by copy, since the listener outlives this call.
        event.subscribe(*o, [this, name](int v) { calls.push_back(name + std::to_string(v)); });
        return o;
    }
};

TEST_F(EventTest, ListenersRunInSubscriptionOrderUntilTheirSubscriberIsDestroyed) {
    SceneObject* a = listener("a");
    listener("b");
    event.raise(1);
    // destroy() takes effect at the end of a frame, so a step must pass before the second raise.
    a->destroy();
    engine.step(1.0f / 60);
    event.raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "b2"}));
    EXPECT_EQ(event.listenerCount(), 1);
}

TEST_F(EventTest, UnsubscribeEndsOnlyThatSubscribersListeners) {
    SceneObject* a = listener("a");
    // One subscriber may hold several listeners; a single unsubscribe ends them all.
    event.subscribe(*a, [this](int) { calls.push_back("a-again"); });
    listener("b");
    event.unsubscribe(*a);
    event.raise(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"b3"}));
}

TEST_F(EventTest, AListenerMayChangeTheListWhileItIsRaised) {
    // a's listener ends b's subscription and adds one of its own: the raise
    // under way calls the listeners it started with, the next sees the change.
    SceneObject* a = SceneObject::create("a");
    SceneObject* b = SceneObject::create("b");
    event.subscribe(*a, [&](int v) {
        calls.push_back("a" + std::to_string(v));
        event.unsubscribe(*b);
        // Added on the first raise only, so "late2" appears once.
        if (v == 1) event.subscribe(*a, [this](int w) { calls.push_back("late" + std::to_string(w)); });
    });
    event.subscribe(*b, [this](int v) { calls.push_back("b" + std::to_string(v)); });
    event.raise(1);
    event.raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2", "late2"}));
}

TEST_F(EventTest, AListenerDestroyedByAnEarlierOneIsNotCalled) {
    SceneObject* b = nullptr;
    SceneObject* a = SceneObject::create("a");
    // b is captured by reference because it is assigned after this subscription.
    event.subscribe(*a, [&](int) { b->destroyImmediate(); });
    b = listener("b");
    event.raise(1);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
