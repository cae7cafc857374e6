/*
 * Forwards a component's requests through its owner object to the App and its RoutineScheduler.
 * Names become message ids on the way, and an unknown name ends a stop or cancel quietly. Sending,
 * invoking and cancelling everything use the owner without a test, so they need an attached
 * component, while starting and stopping routines also cope with having none.
 */
#include "platform/engine/Component.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/RoutineScheduler.hpp"
#include "platform/log/Log.hpp"

#include <cmath>

namespace qn {

Component::~Component() = default;

Transform* Component::transform() const { return game_object_ ? game_object_->transform() : nullptr; }

std::string Component::object_name() const { return game_object_ ? game_object_->name() : std::string(); }

// The new flag is stored before the app is told, so the refresh finds it in place. Without an
// owner only the flag changes.
void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (game_object_) game_object_->app().refresh_enabled(this);
}

void Component::send_message(std::string_view name, const Arg& arg, SendMode mode) const {
    game_object_->send_message(name, arg, mode);
}

// An invalid routine is dropped without a log entry, an inactive owner with one. The test looks at
// the object and not at enabled_, so a disabled component can still start routines.
RoutineHandle Component::start_routine(Routine r) {
    if (!r.valid()) return {};
    if (!game_object_ || !game_object_->active_in_hierarchy() || destroyed_) {
        log_error("Routine not started: object '{}' is inactive", object_name());
        return {};
    }
    return game_object_->app().routines().start(this, std::move(r));
}

RoutineHandle Component::start_routine(std::string_view name, const Arg& arg) {
    const OpInfo* op = class_info_ ? class_info_->find_op(name) : nullptr;
        // A none argument becomes an empty span, so the operation is matched as a call without
        // parameters.
        std::span<const Arg> args(&arg, arg.is_none() ? 0 : 1);
    if (!op || !op->returns_routine || !op->accepts(args, true)) {
        log_error("Routine '{}' is not an operation of {} taking {}", name, class_info_ ? class_info_->name : "?",
                  arg_kind_name(arg.kind()));
        return {};
    }
    if (!game_object_ || !game_object_->active_in_hierarchy() || destroyed_) {
        log_error("Routine '{}' not started: object '{}' is inactive", name, object_name());
        return {};
    }
    // Called only after the owner test, so a refused start runs nothing of the operation. The
    // scheduler also gets the operation's id, the kind of key stop_routine passes when given a
    // name.
    Routine r = op->call(this, args);
    return game_object_->app().routines().start(this, std::move(r), op->id);
}

void Component::stop_routine(const RoutineHandle& h) {
    if (h && game_object_) game_object_->app().routines().stop(h.state());
}

void Component::stop_routine(std::string_view name) {
    MessageId id = find_message(name);
    if (id && game_object_) game_object_->app().routines().stop_owner(this, id);
}

void Component::stop_all_routines() {
    if (game_object_) game_object_->app().routines().stop_owner(this);
}

namespace {
// A delay that is not a number would never come due: the call would hang without a word.
float checked_delay(std::string_view name, float delay) {
    if (!std::isnan(delay)) return delay;
    log_error("Invoke {}: the delay is not a number; called at the next frame", name);
    return 0;
}
}  // namespace

void Component::invoke(std::string_view name, float delay) {
    App& app = game_object_->app();
    // The scheduler takes a due time, not a delay: at game time 12.5 a delay of 2 gives 14.5.
    app.routines().invoke(this, intern_message(name), app.time() + checked_delay(name, delay), 0, false);
}

void Component::invoke_repeating(std::string_view name, float delay, float rate) {
    App& app = game_object_->app();
    const bool repeating = !std::isnan(rate);
    if (!repeating) log_error("Invoke {}: the repeat rate is not a number; called once", name);
    app.routines().invoke(this, intern_message(name), app.time() + checked_delay(name, delay), repeating ? rate : 0,
                          repeating);
}

// Passes 0 where the named overload passes an id. That overload tests its lookup first, so an
// unknown name cannot turn into this wider call.
void Component::cancel_invoke() { game_object_->app().routines().cancel_invoke(this, 0); }

void Component::cancel_invoke(std::string_view name) {
    MessageId id = find_message(name);
    if (id) game_object_->app().routines().cancel_invoke(this, id);
}

bool Component::is_invoking() const { return game_object_->app().routines().is_invoking(this, 0); }

bool Component::is_invoking(std::string_view name) const {
    MessageId id = find_message(name);
    return id && game_object_->app().routines().is_invoking(this, id);
}

}  // namespace qn
