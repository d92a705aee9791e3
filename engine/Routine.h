#pragma once

// Timed routines: C++20 coroutines owned by a component.
//
//   Routine Blink(float seconds) {            // a member function of a component
//       for (int i = 0; i < 3; ++i) {
//           icon->setActive(!icon->activeSelf());
//           co_await waitSeconds(seconds);      // scaled game time
//       }
//       co_await nextFrame();
//       co_await endOfFrame();                  // after this frame has been drawn
//       co_await physicsStep();                 // the next fixed physics step
//       co_await waitUntil([this] { return ready; });
//       co_await Other();                       // another Routine, run to its end as a part
//   }
//   ...
//   RoutineHandle h = startRoutine(Blink(0.5f));
//
// A Routine is move-only and has a single resumer (the runtime). Stopping it, destroying its
// component or making its object inactive destroys the coroutine frame and its locals at once
// (a routine that stops itself ends at its next wait). Every wait resumes at the earliest in the
// next pass of its kind, so waiting never resumes twice in the same pass.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

enum class WaitKind {
    None,        // not waiting (running, or just started)
    Seconds,     // scaled game time
    Realtime,    // unscaled time
    Frame,       // the next frame
    EndOfFrame,  // the end of this frame, after drawing
    PhysicsStep, // the next fixed physics step
    Condition,   // the first routine pass in which the condition holds
};

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0;
    std::function<bool()> condition;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept {
                auto& p = h.promise();
                if (p.parent) {
                    p.root->leaf = p.parent;
                    return p.parent;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        promise_type* root = this; // the outermost routine of a chain
        Handle parent;             // the routine awaiting this one
        Handle leaf;               // (root only) the innermost routine, where it waits
        WaitRequest wait;          // (root only) what the chain waits for
        std::exception_ptr error;
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }

    // Awaiting a Routine runs it inside the awaiting one, to its end.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    template <class P> std::coroutine_handle<> await_suspend(std::coroutine_handle<P> caller) {
        static_assert(std::is_same_v<P, promise_type>, "a Routine awaits inside a Routine only");
        auto& child = handle_.promise();
        auto& parent = caller.promise();
        child.parent = caller;
        child.root = parent.root;
        parent.root->leaf = handle_;
        return handle_;
    }
    void await_resume() {
        if (handle_ && handle_.promise().error)
            std::rethrow_exception(handle_.promise().error);
    }

    // For the scheduler: resumes the innermost routine of the chain; returns when it waits or
    // the chain ends. Rethrows an exception that escaped the routine.
    void resume();
    WaitRequest& pendingWait() { return handle_.promise().wait; }

private:
    void reset() {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// A handle to a started routine, for stopping it. Empty when the routine was not started.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().root->wait = std::move(request); }
    void await_resume() const noexcept {}
};
} // namespace detail

inline detail::WaitAwaiter waitSeconds(double seconds) {
    return {{WaitKind::Seconds, seconds, {}}};
}
inline detail::WaitAwaiter waitRealtime(double seconds) {
    return {{WaitKind::Realtime, seconds, {}}};
}
inline detail::WaitAwaiter nextFrame() {
    return {{WaitKind::Frame, 0, {}}};
}
inline detail::WaitAwaiter endOfFrame() {
    return {{WaitKind::EndOfFrame, 0, {}}};
}
inline detail::WaitAwaiter physicsStep() {
    return {{WaitKind::PhysicsStep, 0, {}}};
}
// The condition is checked in every routine pass until it holds. Capture by reference (or a
// plain pointer): GCC 12 destroys a temporary closure in a co_await operand twice, so a closure
// that owns something (a shared_ptr captured by value) releases it twice. Polling in a loop
// (`while (!done()) co_await nextFrame();`) needs no closure at all.
inline detail::WaitAwaiter waitUntil(std::function<bool()> condition) {
    return {{WaitKind::Condition, 0, std::move(condition)}};
}
inline detail::WaitAwaiter waitWhile(std::function<bool()> condition) {
    return {{WaitKind::Condition, 0, [c = std::move(condition)] { return !c(); }}};
}

} // namespace engine
