/*
 * Runs coroutines and delayed calls against the clocks and counters of the current App. A started
 * routine has one shared record, and awaiting a wait stores in it the suspended innermost frame
 * and the condition to resume on. The scheduler's passes test that condition and resume the stored
 * frame, which runs on to its next wait or its end. Ended and cancelled entries are only flagged
 * while a pass loops, and are erased after it.
 */
#include "platform/engine/App.hpp"
#include "platform/engine/RoutineScheduler.hpp"
#include "platform/log/Log.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
    // The child borrows the parent's record, so a wait inside it parks the whole chain and the
    // scheduler resumes the child directly.
    child.promise().state = parent.promise().state;
    child.promise().continuation = parent;
    return child;
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    // A nested routine passes control back to the parent awaiting it. Only the root marks the
    // record finished; the no-op handle then returns to resume(), which frees the frame.
    if (p.continuation) return p.continuation;
    if (p.state) p.state->finished = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    // The exception ends here: the routine finishes as if it had returned, and a parent awaiting
    // it carries on.
    try {
        throw;
    } catch (const std::exception& e) {
        log_error("Routine failed: {}", e.what());
    } catch (...) {
        log_error("Routine failed with an unknown exception");
    }
}

bool RoutineHandle::is_running() const { return state_ && !state_->finished; }

namespace {
RoutineState* state_of(Routine::Handle h) { return h.promise().state; }

// Stores the counter that the matching pass compares with. A next-frame wait set in frame 10 gets
// mark 10 and is due from frame 11.
void set_wait(Routine::Handle h, WaitKind kind, double until = 0) {
    RoutineState* s = state_of(h);
    App& app = App::current();
    s->leaf = h;
    s->wait = kind;
    s->until = until;
    switch (kind) {
        case WaitKind::FixedStep: s->set_mark = app.fixed_steps_done(); break;
        case WaitKind::EndOfFrame: s->set_mark = app.end_of_frame_passes(); break;
        default: s->set_mark = app.frame_count(); break;
    }
}
}  // namespace

namespace {
// A wait that is not a number would never end: the routine would hang without a word.
float checked_wait(float seconds) {
    if (!std::isnan(seconds)) return seconds;
    log_error("Routine wait of a time that is not a number; resuming at the next frame");
    return 0;
}
}  // namespace

void WaitSeconds::await_suspend(Routine::Handle h) {
    // At time 5 a wait of 2 seconds gives until 7: the routine resumes in the first later frame
    // whose time is at least 7.
    set_wait(h, WaitKind::GameTime, App::current().time() + checked_wait(seconds));
}
void WaitRealtime::await_suspend(Routine::Handle h) {
    set_wait(h, WaitKind::RealTime, App::current().real_time() + checked_wait(seconds));
}
void WaitNextFrame::await_suspend(Routine::Handle h) { set_wait(h, WaitKind::NextFrame); }
void WaitEndOfFrame::await_suspend(Routine::Handle h) { set_wait(h, WaitKind::EndOfFrame); }
void WaitFixedStep::await_suspend(Routine::Handle h) { set_wait(h, WaitKind::FixedStep); }
void WaitUntil::await_suspend(Routine::Handle h) {
    set_wait(h, WaitKind::Until);
    state_of(h)->predicate = std::move(predicate);
}
void WaitRoutine::await_suspend(Routine::Handle h) {
    set_wait(h, WaitKind::Other);
    state_of(h)->other = other.state();
}

// --- scheduler ---------------------------------------------------------------------------------

RoutineHandle RoutineScheduler::start(Component* owner, Routine r, MessageId name) {
    if (!r.valid()) return {};
    auto s = std::allocate_shared<RoutineState>(RoutinePoolAllocator<RoutineState>{});
    s->owner = owner;
    s->owner_ptr = owner;
    s->name = name;
    s->root = std::move(r);
    // Waits reach the record through the promise, so this must be set before the first resume. The
    // raw pointer holds because the record owns the root frame.
    s->root.handle().promise().state = s.get();
    s->leaf = s->root.handle();
    ++owner->routine_count_;
    // Listed before it first runs, so that stop_owner() called from inside the routine finds it.
    states_.push_back(s);
    resume(s);
    return RoutineHandle(s);
}

void RoutineScheduler::finish(RoutineState& s) {
    // Set before the frames are freed: destructors of their locals may call stop() again, and the
    // owner's count must drop once.
    if (s.released) return;
    s.released = true;
    s.finished = true;
    if (Component* c = s.owner.get()) --c->routine_count_;
    s.predicate = nullptr;
    s.other.reset();
    s.leaf = {};
    s.root = Routine();  // frees the frames
}

void RoutineScheduler::resume(const std::shared_ptr<RoutineState>& s) {
    if (s->released || !s->leaf) return;
    // The old wait is cleared before resuming, because the routine may store its next one during
    // the call.
    s->wait = WaitKind::None;
    s->predicate = nullptr;
    s->other.reset();
    s->running = true;
    s->leaf.resume();
    s->running = false;
    // A stop requested while the routine ran takes effect here, even if it has just suspended on a
    // new wait.
    if (s->finished || s->stop_requested) finish(*s);
}

void RoutineScheduler::stop(const std::shared_ptr<RoutineState>& s) {
    if (!s || s->released) return;
    if (s->running) {
        s->stop_requested = true;  // the frame is on the stack: free it when it suspends
        return;
    }
    finish(*s);
}

void RoutineScheduler::stop_owner(Component* owner, MessageId name) {
    for (size_t i = 0; i < states_.size(); ++i) {
        auto s = states_[i];
        if (s->owner_ptr == owner && !s->released && (name == 0 || s->name == name)) stop(s);
    }
}

int RoutineScheduler::count() const {
    int n = 0;
    for (const auto& s : states_) n += s->released ? 0 : 1;
    return n;
}

template <class Due>
void RoutineScheduler::resume_where(Due&& due) {
    // Routines started while this runs are looked at too; their waits are never due in the same pass.
    for (size_t i = 0; i < states_.size(); ++i) {
        // A resumed routine may start others and make states_ reallocate, hence the index and the
        // held copy.
        std::shared_ptr<RoutineState> s = states_[i];
        if (s->released) continue;
        // With its owner gone, the routine is freed without running any further.
        if (!s->owner) {
            finish(*s);
            continue;
        }
        if (due(*s)) resume(s);
    }
    std::erase_if(states_, [](const std::shared_ptr<RoutineState>& s) { return s->released; });
}

void RoutineScheduler::resume_frame_waits() {
    App& app = App::current();
    const int64_t frame = app.frame_count();
    const double t = app.time();
    const double rt = app.real_time();
    resume_where([&](RoutineState& s) {
        // Holds back waits set in this frame, even a zero-second one. Fixed-step and end-of-frame
        // marks come from other counters, but those kinds reach the default false anyway.
        if (s.set_mark >= frame) return false;
        switch (s.wait) {
            case WaitKind::NextFrame: return true;
            case WaitKind::GameTime: return t >= s.until;
            case WaitKind::RealTime: return rt >= s.until;
            case WaitKind::Until: return !s.predicate || s.predicate();
            case WaitKind::Other: return !s.other || s.other->finished;
            default: return false;
        }
    });
}

void RoutineScheduler::resume_fixed_step() {
    const int64_t steps = App::current().fixed_steps_done();
    // A routine that waits for a step again during this pass gets the current count as its mark,
    // so the strict comparison leaves it for a later step.
    resume_where([&](RoutineState& s) { return s.wait == WaitKind::FixedStep && s.set_mark < steps; });
}

void RoutineScheduler::resume_end_of_frame() {
    const int64_t pass = App::current().end_of_frame_passes();
    resume_where([&](RoutineState& s) { return s.wait == WaitKind::EndOfFrame && s.set_mark < pass; });
}

void RoutineScheduler::clear() {
    // A routine that is running now is only flagged; resume() finishes it through the reference
    // its caller holds.
    for (auto& s : states_) stop(s);
    states_.clear();
    invokes_.clear();
}

void RoutineScheduler::invoke(Component* owner, MessageId op, double due, float rate, bool repeating) {
    invokes_.push_back({Ref<Component>(owner), owner, op, due, rate, repeating, false, App::current().frame_count()});
}

void RoutineScheduler::cancel_invoke(Component* owner, MessageId op) {
    // Flags without erasing, so an operation may cancel calls while run_due_invokes() is looping.
    for (Invoke& inv : invokes_)
        if (inv.owner_ptr == owner && (op == 0 || inv.op == op)) inv.cancelled = true;
}

bool RoutineScheduler::is_invoking(const Component* owner, MessageId op) const {
    for (const Invoke& inv : invokes_)
        if (!inv.cancelled && inv.owner_ptr == owner && (op == 0 || inv.op == op) && inv.owner) return true;
    return false;
}

void RoutineScheduler::run_due_invokes() {
    App& app = App::current();
    const double t = app.time();
    const int64_t frame = app.frame_count();
    for (size_t i = 0; i < invokes_.size(); ++i) {
        // A copy, since the called operation may add entries and move the vector. The stored entry
        // is updated before the call for the same reason.
        Invoke inv = invokes_[i];
        if (inv.cancelled) continue;
        Component* c = inv.owner.get();
        if (!c) {
            invokes_[i].cancelled = true;
            continue;
        }
        if (t < inv.due || inv.set_frame >= frame) continue;
        if (inv.repeating) {
            // Counts from the old due time, so lateness does not add up: due 1.0 at rate 0.5, run
            // at 1.2, is next due at 1.5. After a long frame it catches up by one call per frame.
            invokes_[i].due = inv.due + std::max(inv.rate, 0.0f);
            invokes_[i].set_frame = frame;
        } else {
            invokes_[i].cancelled = true;
        }
        const OpInfo* op = c->class_info() ? c->class_info()->find_op(inv.op) : nullptr;
        if (!op || op->arity != 0) {
            log_error("Invoke: {} has no operation {} to call", c->class_info() ? c->class_info()->name : "?",
                      message_name(inv.op));
            // Drops a repeating entry too, so the error is logged once and not at each repeat.
            invokes_[i].cancelled = true;
            continue;
        }
        Routine r = op->call(c, {});
        if (r.valid()) c->start_routine(std::move(r));
    }
    std::erase_if(invokes_, [](const Invoke& inv) { return inv.cancelled; });
}

}  // namespace qn
