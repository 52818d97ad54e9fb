/*
 * Links nested timed routines into one chain that shares a single RoutineEntry. Awaiting a routine
 * passes the entry down and makes the child its current handle; when the child finishes, control
 * and the current handle go back to the parent. A wait at any depth is written into that entry,
 * together with the handle to resume.
 */
#include "engine/core/routine.h"

#include <exception>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace eng {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.parent) {
        auto parent = std::coroutine_handle<promise_type>::from_address(p.parent.address());
        if (p.entry) p.entry->current = parent;
        // Returning the handle resumes the parent directly, without a trip through the scheduler.
        return parent;
    }
    return std::noop_coroutine();
}

// The exception stops here, so an awaiting parent resumes as if the child had returned normally.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log::error("a timed routine failed: ", e.what());
    } catch (...) {
        log::error("a timed routine failed");
    }
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept {
    promise_type& child = h_.promise();
    child.entry = awaiting.promise().entry;
    child.parent = awaiting;
    if (child.entry) child.entry->current = h_;
    return h_;
}

namespace detail {
void WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    RoutineEntry* e = h.promise().entry;
    if (!e) return;  // not run by the scheduler: stays suspended
    TimeState& t = Engine::get().time();
    e->wait = wait;
    // Turns a duration into a deadline: at game time 10, a wait of 0.5 ends at 10.5.
    if (wait.kind == WaitKind::GameSeconds) e->wait.until = t.time + wait.until;
    if (wait.kind == WaitKind::RealSeconds) e->wait.until = t.realtimeSinceStartup + wait.until;
    e->suspendedFrame = t.frameCount;
    e->current = h;
}
}  // namespace detail

detail::WaitAwaiter waitSeconds(float s) { return {Wait{WaitKind::GameSeconds, s, {}}}; }
detail::WaitAwaiter waitRealSeconds(float s) { return {Wait{WaitKind::RealSeconds, s, {}}}; }
detail::WaitAwaiter nextFrame() { return {Wait{WaitKind::Frame, 0, {}}}; }
detail::WaitAwaiter endOfFrame() { return {Wait{WaitKind::EndOfFrame, 0, {}}}; }
detail::WaitAwaiter waitUntil(std::function<bool()> p) { return {Wait{WaitKind::Until, 0, std::move(p)}}; }
detail::WaitAwaiter waitWhile(std::function<bool()> p) {
    return {Wait{WaitKind::Until, 0, [p = std::move(p)] { return !p(); }}};
}

}  // namespace eng
