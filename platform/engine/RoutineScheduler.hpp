#pragma once
// Runs the routines and delayed calls of one App.
#include "platform/engine/Arg.hpp"
#include "platform/engine/Object.hpp"
#include "platform/engine/Routine.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace qn {

class Component;

enum class WaitKind : uint8_t { None, NextFrame, GameTime, RealTime, EndOfFrame, FixedStep, Until, Other };

struct RoutineState {
    Ref<Component> owner;
    Component* owner_ptr = nullptr;  // identity only, for stopping by owner
    MessageId name = 0;
    Routine root;
    std::coroutine_handle<> leaf;
    WaitKind wait = WaitKind::None;
    double until = 0;
    int64_t set_mark = 0;  // frame, fixed step or end-of-frame pass the wait was set in
    std::function<bool()> predicate;
    std::shared_ptr<RoutineState> other;
    bool finished = false;
    bool running = false;
    bool stop_requested = false;
    bool released = false;
};

class RoutineScheduler {
 public:
    RoutineHandle start(Component* owner, Routine r, MessageId name = 0);
    void stop(const std::shared_ptr<RoutineState>& s);
    void stop_owner(Component* owner, MessageId name = 0);
    int count() const;

    // Frame phases.
    void resume_frame_waits();   // next-frame, game-time, real-time, until, other routine
    void resume_fixed_step();
    void resume_end_of_frame();
    void clear();

    // Delayed calls.
    void invoke(Component* owner, MessageId op, double due, float repeat_rate, bool repeating);
    void cancel_invoke(Component* owner, MessageId op);  // op 0: all of the owner
    bool is_invoking(const Component* owner, MessageId op) const;
    void run_due_invokes();

 private:
    void resume(const std::shared_ptr<RoutineState>& s);
    void finish(RoutineState& s);
    template <class Due>
    void resume_where(Due&& due);

    std::vector<std::shared_ptr<RoutineState>> states_;
    struct Invoke {
        Ref<Component> owner;
        const Component* owner_ptr;
        MessageId op;
        double due;
        float rate;
        bool repeating;
        bool cancelled;
        int64_t set_frame;
    };
    std::vector<Invoke> invokes_;
    bool in_invokes_ = false;
};

}  // namespace qn
