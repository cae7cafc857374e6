#pragma once
// A list of calls configured in scene data (target object, optional component type, operation by name,
// optional fixed argument) plus listeners added by code; buttons, toggles and relays raise them.
#include "platform/engine/Arg.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qn {

class GameObject;

struct SceneEventCall {
    Ref<GameObject> target;
    // Class name; empty: every component of the target that binds the operation; "GameObject": the
    // object itself, which takes "SetActive" with a flag.
    std::string component;
    std::string operation;
    std::optional<Arg> arg;  // none: the value the event is raised with (if any) is passed
};

class SceneEvent {
 public:
    std::vector<SceneEventCall> calls;

    void add_listener(std::function<void(const Arg&)> f) { listeners_.push_back(std::move(f)); }
    void add_listener(std::function<void()> f) {
        listeners_.push_back([f = std::move(f)](const Arg&) { f(); });
    }
    void remove_all_listeners() { listeners_.clear(); }
    size_t listener_count() const { return listeners_.size(); }

    // Calls go straight to the components, also on inactive objects; a call whose target is gone or
    // binds no such operation logs an error and the others still run.
    void invoke(const Arg& value = {}) const;

 private:
    std::vector<std::function<void(const Arg&)>> listeners_;
};

}  // namespace qn
