#pragma once
// An engine module that takes part in the frame (physics, navigation,
// animation, tweens, interface, rendering...). Systems are created on first
// use through Engine::system<T>() and live as long as the engine.
namespace eng {

class Engine;
class SceneObject;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Lower runs first within each stage.
    virtual int order() const { return 0; }
    virtual void onInput() {}
    // After the components' fixed step, once per fixed step.
    virtual void onFixedStep(float /*dt*/) {}
    // After the components' frame callbacks.
    virtual void onFrame() {}
    // After the routines and the late frame callbacks.
    virtual void onLateFrame() {}
    virtual void onInterface() {}
    virtual void onRender() {}
    // Before a scene's objects are destroyed for a load, and after the new one is built.
    virtual void onSceneUnloading() {}
    virtual void onSceneLoaded() {}
};

}  // namespace eng
