#pragma once
// The application: owns the objects of the scene, the clocks, routines and delayed calls, the services
// and the save store, and runs the frame in a fixed order. Tests make one, step it by hand, and drop it.
#include "platform/engine/Component.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Service.hpp"
#include "platform/engine/WalkCopy.hpp"
#include "platform/engine/Transform.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace qn {

class PrefsStore;
class RoutineScheduler;

struct AppOptions {
    uint32_t seed = 0;  // 0: seed from the clock
    bool echo_log = true;
};

class App {
 public:
    explicit App(AppOptions options = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    static App& current();
    static App* current_or_null();

    // One frame with this much real time.
    void step(float real_dt = 1.0f / 60.0f);
    void run_frames(int n, float real_dt = 1.0f / 60.0f);
    // Steps whole frames until at least this much game time passed (real time when the scale is 0).
    void run_game_seconds(float seconds, float real_dt = 1.0f / 60.0f);

    // --- objects --------------------------------------------------------------------------------
    GameObject* create_object(std::string name = "New Game Object", Transform* parent = nullptr);
    // The object's transform is of class `transform_class` (a RectTransform, say).
    GameObject* create_object_with_transform(std::string name, const ClassInfo& transform_class,
                                             Transform* parent = nullptr);
    // Between begin_build and end_build, creation hooks wait; end_build runs Awake for every component
    // built, in order, then OnEnable. Nested builds run their hooks when the outermost ends.
    void begin_build();
    void end_build();
    // Whether a build is open: a component added now waits for its end to wake.
    bool build_open() const { return build_depth_ > 0; }

    // Takes effect at the end of the frame, or `delay` seconds of game time later.
    void destroy(Object* o, float delay = 0);
    void destroy_immediate(Object* o);
    // Destroys every object now, running their hooks (a scene change).
    void destroy_all_objects();

    const std::vector<Transform*>& roots() const { return roots_; }
    // Depth first over every object of the scene, roots in order.
    template <class F>
    void visit_objects(F&& f) const {
        for (size_t i = 0; i < roots_.size(); ++i) roots_[i]->game_object()->visit_depth_first(f);
    }
    // The first active object of that name; a path "A/B" (or "/A/B") names it from a root.
    GameObject* find(std::string_view name) const;
    GameObject* find_with_tag(std::string_view tag) const;
    std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
    // The first active object tagged "MainCamera", or none.
    GameObject* main_camera_object() const { return find_with_tag("MainCamera"); }
    // By path from a root; inactive objects too.
    GameObject* find_by_path(std::string_view path) const;
    // The first active object, in scene order, carrying a component of that class (and the component).
    Component* find_first_component(const ClassInfo& info, bool include_inactive = false) const;
    template <class T>
    T* find_object_of_type(bool include_inactive = false) const {
        return static_cast<T*>(find_first_component(ClassRegistry::of<T>(), include_inactive));
    }
    size_t object_count() const { return objects_.size(); }

    // --- services -------------------------------------------------------------------------------
    template <class T>
    T& service() {
        if (T* s = find_service<T>()) return *s;
        auto s = std::make_unique<T>();
        T* raw = s.get();
        add_service(std::type_index(typeid(T)), std::move(s));
        return *raw;
    }
    // Input, pointer and camera code asks for its service many times a frame: each service class has
    // a slot, refilled from the index only after a service was added.
    template <class T>
    T* find_service() const {
        ServiceSlot& slot = service_slot(service_slot_id<T>());
        if (slot.serial != services_serial_) {
            auto it = service_index_.find(std::type_index(typeid(T)));
            slot = {it == service_index_.end() ? nullptr : it->second, services_serial_};
        }
        return static_cast<T*>(slot.service);
    }
    void add_service(std::type_index type, std::unique_ptr<Service> s);

    // --- save store -----------------------------------------------------------------------------
    // In-memory until a file store is installed.
    PrefsStore& prefs() { return *prefs_; }
    void set_prefs(std::unique_ptr<PrefsStore> store);

    // --- scenes ---------------------------------------------------------------------------------
    // Runs at the very end of the frame, after every object of the old scene was destroyed. `ready`, when
    // given, runs just before the old scene goes: false keeps the old scene and drops the load.
    void request_scene_load(std::function<void()> loader, std::function<bool()> ready = {});
    bool scene_load_pending() const { return static_cast<bool>(pending_scene_); }

    // --- time -----------------------------------------------------------------------------------
    float delta_time() const { return in_fixed_ ? fixed_dt_ : dt_; }
    float unscaled_delta_time() const { return real_dt_; }
    double time() const { return game_time_; }
    double real_time() const { return real_time_; }
    float time_scale() const { return time_scale_; }
    void set_time_scale(float s) { time_scale_ = s < 0 ? 0 : s; }
    float fixed_delta_time() const { return fixed_dt_; }
    void set_fixed_delta_time(float s) { fixed_dt_ = s > 1e-4f ? s : 1e-4f; }
    float maximum_delta_time() const { return max_dt_; }
    int64_t frame_count() const { return frame_; }
    bool in_fixed_step() const { return in_fixed_; }
    int64_t fixed_steps_done() const { return fixed_steps_; }
    int64_t end_of_frame_passes() const { return eof_passes_; }
    int target_frame_rate = -1;

    RoutineScheduler& routines() { return *routines_; }

    // --- engine internals used by objects and components ---------------------------------------
    void on_component_attached(Component* c);
    void refresh_enabled(Component* c);
    void activation_changed(GameObject* root_of_change);
    void tag_changed(GameObject* go, const std::string& old_tag);
    void root_order_changed() {}
    std::vector<Transform*>& root_list() { return roots_; }

 private:
    struct UpdateBucket {
        int order = 0;
        std::vector<Component*> items;
    };
    struct UpdateList {
        std::vector<std::unique_ptr<UpdateBucket>> buckets;
        bool has_holes = false;
    };
    struct PendingDestroy {
        Ref<Object> target;
        double due;
    };

    void list_add(int which, Component* c);
    void list_remove(int which, Component* c);
    void compact(int which);
    template <class F>
    void run_list(int which, F&& call);

    void run_pending_starts();
    void run_fixed_steps();
    void run_destructions();
    void destroy_object_now(GameObject* go);
    void destroy_component_now(Component* c);
    void collect_subtree(GameObject* go, std::vector<GameObject*>& out);
    static void sort_by_execution_order(std::vector<Ref<Component>>& comps);
    void awake_and_enable(const std::vector<Component*>& comps);
    void delete_object(GameObject* go);

    AppOptions options_;
    App* previous_ = nullptr;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    std::unordered_map<std::string, std::vector<GameObject*>> tagged_;
    uint64_t next_seq_ = 1;

    UpdateList lists_[3];  // Update, FixedUpdate, LateUpdate
    std::vector<Ref<Component>> pending_start_;
    int build_depth_ = 0;
    std::vector<Ref<Component>> building_;  // Refs: a build may destroy what it made
    std::vector<PendingDestroy> pending_destroy_;
    std::function<void()> pending_scene_;
    std::function<bool()> pending_scene_ready_;

    std::vector<std::unique_ptr<Service>> services_;
    std::unordered_map<std::type_index, Service*> service_index_;
    struct ServiceSlot {
        Service* service = nullptr;
        uint64_t serial = 0;  // services_serial_ when filled
    };
    static size_t next_service_slot_id();
    template <class T>
    static size_t service_slot_id() {
        static const size_t id = next_service_slot_id();
        return id;
    }
    ServiceSlot& service_slot(size_t id) const {
        if (id >= service_slots_.size()) service_slots_.resize(id + 16);
        return service_slots_[id];
    }
    mutable std::vector<ServiceSlot> service_slots_;
    // Storage for the walks of activation changes, kept from frame to frame.
    WalkCopy<GameObject*> changed_walk_;
    WalkCopy<Ref<GameObject>> object_walk_;
    WalkCopy<Component*> component_ptr_walk_;
    WalkCopy<Ref<Component>> component_walk_;
    uint64_t services_serial_ = 1;
    std::unique_ptr<PrefsStore> prefs_;
    std::unique_ptr<RoutineScheduler> routines_;

    // The save is copied to its backup this often, in seconds of game time (and on leaving a scene).
    static constexpr double kBackupEvery = 180;
    double last_backup_time_ = 0;
    double game_time_ = 0;
    double real_time_ = 0;
    double fixed_accum_ = 0;
    float dt_ = 0;
    float real_dt_ = 0;
    float time_scale_ = 1;
    float fixed_dt_ = 0.02f;
    float max_dt_ = 1.0f / 3.0f;
    int64_t frame_ = 0;
    int64_t fixed_steps_ = 0;
    int64_t eof_passes_ = 0;
    bool in_fixed_ = false;
    bool in_frame_ = false;
};

// Shorthands on the current App, as game code calls them.
inline void destroy(Object* o, float delay = 0) { App::current().destroy(o, delay); }
inline void destroy_immediate(Object* o) { App::current().destroy_immediate(o); }
inline GameObject* find_object(std::string_view name) { return App::current().find(name); }
inline GameObject* main_camera_object() { return App::current().main_camera_object(); }

}  // namespace qn
