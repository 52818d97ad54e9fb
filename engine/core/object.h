#pragma once
// Base of everything that lives in a scene (scene objects and components) and
// the weak handle that reads as "not set" once its target is destroyed.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace eng {

class Object;

// Shared between an object and every handle to it; cleared on destruction.
struct LifeToken {
    Object* target = nullptr;
};

class Object {
public:
    Object() : token_(std::make_shared<LifeToken>(LifeToken{this})) {}
    // A copy is a new object with a life of its own.
    Object(const Object&) : token_(std::make_shared<LifeToken>(LifeToken{this})) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { token_->target = nullptr; }

    const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }
    // False once the object is destroyed (or destruction has begun).
    bool alive() const { return token_->target != nullptr; }

protected:
    friend class Engine;
    // Makes every handle read as unset; called when destruction begins.
    void markDead() { token_->target = nullptr; }

private:
    std::shared_ptr<LifeToken> token_;
};

// Weak handle to a scene object or component.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : token_(p ? p->lifeToken() : nullptr), ptr_(p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const { return token_ && token_->target ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        token_.reset();
        ptr_ = nullptr;
    }
    // The raw target even after destruction, for remapping copies; never dereference it.
    T* rawPointer() const { return ptr_; }

private:
    std::shared_ptr<LifeToken> token_;
    T* ptr_ = nullptr;
};

}  // namespace eng
