#pragma once
// Resumable routines on C++20 coroutines. A routine is started on a component, runs at once up to its
// first wait, and ends with its owner's destruction or its object's deactivation. A routine never
// resumes in the frame in which it suspended, except at end-of-frame and fixed-step waits.
#include "platform/engine/RoutinePool.hpp"

#include <coroutine>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace qn {

class Component;
struct RoutineState;

class Routine {
 public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() { destroy(); }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle handle() const { return handle_; }

    // `co_await other_routine()` runs the other routine inside this one and continues when it ends.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() & { return {handle_}; }
    ChildAwaiter operator co_await() && { return {handle_}; }

 private:
    void destroy() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

struct Routine::promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;

    static void* operator new(std::size_t bytes) { return RoutinePool::take(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { RoutinePool::give(p, bytes); }

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
};

// What a started routine is; the scheduler keeps it while it runs, the handle keeps it while held.
class RoutineHandle {
 public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    // Set (whether or not it still runs), as a stored reference reads; clear it with reset().
    explicit operator bool() const { return static_cast<bool>(state_); }
    bool is_running() const;
    void reset() { state_.reset(); }
    bool operator==(const RoutineHandle& o) const { return state_ == o.state_; }
    const std::shared_ptr<RoutineState>& state() const { return state_; }

 private:
    std::shared_ptr<RoutineState> state_;
};

// --- waits -------------------------------------------------------------------------------------

struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};

// Game time: stalls while the time scale is 0.
struct WaitSeconds : WaitBase {
    float seconds;
    void await_suspend(Routine::Handle h);
};
// Real time; 0 means the next frame.
struct WaitRealtime : WaitBase {
    float seconds;
    void await_suspend(Routine::Handle h);
};
struct WaitNextFrame : WaitBase {
    void await_suspend(Routine::Handle h);
};
struct WaitEndOfFrame : WaitBase {
    void await_suspend(Routine::Handle h);
};
struct WaitFixedStep : WaitBase {
    void await_suspend(Routine::Handle h);
};
struct WaitUntil : WaitBase {
    std::function<bool()> predicate;
    void await_suspend(Routine::Handle h);
};
// Waits for a routine started elsewhere to end.
struct WaitRoutine : WaitBase {
    RoutineHandle other;
    bool await_ready() const noexcept { return !other.is_running(); }
    void await_suspend(Routine::Handle h);
};

inline WaitSeconds wait_seconds(float s) { return {{}, s}; }
inline WaitRealtime wait_realtime(float s) { return {{}, s}; }
inline WaitNextFrame next_frame() { return {}; }
inline WaitEndOfFrame end_of_frame() { return {}; }
inline WaitFixedStep wait_fixed_step() { return {}; }
inline WaitUntil wait_until(std::function<bool()> p) { return {{}, std::move(p)}; }
inline WaitRoutine wait_routine(RoutineHandle h) { return {{}, std::move(h)}; }

}  // namespace qn
