#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   eng::Routine Blink() {
//       for (;;) { flip(); co_await eng::waitSeconds(0.5f); }
//   }
//   startRoutine(Blink());
//
// A routine runs at once up to its first wait, then resumes in the frame its
// wait ends (after the frame callbacks). It stops when its owner is destroyed
// or deactivated, when stopped by handle, or on stopAllRoutines.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace eng {

struct RoutineEntry;

enum class WaitKind { None, Frame, EndOfFrame, GameSeconds, RealSeconds, Until };

struct Wait {
    WaitKind kind = WaitKind::None;
    double until = 0;  // time at which a timed wait ends
    std::function<bool()> predicate;
};

class Routine {
public:
    struct promise_type {
        RoutineEntry* entry = nullptr;
        std::coroutine_handle<> parent;
        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    bool valid() const { return static_cast<bool>(h_); }
    Handle release() { return std::exchange(h_, {}); }

    // Awaiting a routine runs it as a nested step of the awaiting one.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept;
    void await_resume() const noexcept {}

private:
    Handle h_;
};

// Identifies a started routine; 0 means none.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits in game seconds (scaled by the time scale; a scale of 0 never ends it).
detail::WaitAwaiter waitSeconds(float seconds);
// Waits in real seconds, whatever the time scale.
detail::WaitAwaiter waitRealSeconds(float seconds);
// Resumes in the next frame.
detail::WaitAwaiter nextFrame();
// Resumes at the end of this frame (after the interface is laid out).
detail::WaitAwaiter endOfFrame();
// Resumes in the first frame the predicate is true (checked once a frame).
detail::WaitAwaiter waitUntil(std::function<bool()> predicate);
detail::WaitAwaiter waitWhile(std::function<bool()> predicate);

}  // namespace eng
