#pragma once
// The base of every behaviour. Life-cycle hooks are public virtuals named as the game calls them; the
// engine only schedules Update, FixedUpdate and LateUpdate for classes that override them.
#include "platform/engine/Arg.hpp"
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"
#include "platform/engine/Routine.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace qn {

class GameObject;
class Transform;
class Collider;
struct Collision;
class App;

class Component : public Object {
 public:
    Component() = default;
    ~Component() override;

    GameObject* game_object() const { return game_object_; }
    Transform* transform() const;
    std::string object_name() const override;
    const ClassInfo* class_info() const { return class_info_; }

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    bool is_active_and_enabled() const { return active_enabled_; }

    // Life cycle.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Contacts (delivered also to disabled components, not to inactive objects).
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerStay(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    // Animation and rendering callbacks.
    virtual void OnAnimatorMove() {}
    virtual void OnAnimatorIK(int /*layer*/) {}
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
    // Whether the animator should hand root motion to OnAnimatorMove instead of applying it.
    virtual bool handles_animator_move() const { return false; }

    // Lookups on the owner object.
    template <class T>
    T* get_component() const;
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const;
    template <class T>
    T* get_component_in_parent() const;
    template <class T>
    std::vector<T*> get_components() const;
    template <class T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const;

    void send_message(std::string_view name, const Arg& arg = {}, SendMode mode = SendMode::Required) const;

    // Routines.
    RoutineHandle start_routine(Routine r);
    // Starts the bound operation `name` (which returns a routine), with one argument or none.
    RoutineHandle start_routine(std::string_view name, const Arg& arg = {});
    void stop_routine(const RoutineHandle& h);
    void stop_routine(std::string_view name);
    void stop_all_routines();

    // Delayed calls of bound operations by name, in game time.
    void invoke(std::string_view name, float delay);
    void invoke_repeating(std::string_view name, float delay, float rate);
    void cancel_invoke();
    void cancel_invoke(std::string_view name);
    bool is_invoking() const;
    bool is_invoking(std::string_view name) const;

 private:
    friend class GameObject;
    friend class App;
    friend class RoutineScheduler;

    GameObject* game_object_ = nullptr;
    const ClassInfo* class_info_ = nullptr;
    uint64_t creation_seq_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool active_enabled_ = false;  // OnEnable ran and OnDisable has not
    bool started_ = false;
    bool start_queued_ = false;
    bool destroyed_ = false;
    bool update_ready_ = false;  // started, enabled, active: what the frame loop tests
    // The class's operation filter (IdMap::filter), kept beside the flags a send reads so that a send
    // skips most components without reaching their class; a class's operations are fixed once bound.
    uint64_t op_filter_ = 0;
    int routine_count_ = 0;
    // Where this component sits in the frame loop's lists (bucket, slot), -1 when absent.
    int list_bucket_[3] = {-1, -1, -1};
    int list_slot_[3] = {-1, -1, -1};
};

template <class T>
uint32_t component_hooks() {
    uint32_t h = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) h |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) h |= kHookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) h |= kHookLateUpdate;
    using OnTrigger = void (Component::*)(Collider*);
    using OnCollision = void (Component::*)(const Collision&);
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), OnTrigger>) h |= kHookTriggerEnter;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), OnTrigger>) h |= kHookTriggerStay;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerExit), OnTrigger>) h |= kHookTriggerExit;
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), OnCollision>) h |= kHookCollisionEnter;
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionStay), OnCollision>) h |= kHookCollisionStay;
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionExit), OnCollision>) h |= kHookCollisionExit;
    return h;
}

}  // namespace qn
