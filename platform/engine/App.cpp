/*
 * Owns the objects, services and preferences of a running game and drives them frame by frame
 * through step. Components enter the frame lists when attached, are woken and enabled, wait in a
 * queue for Start, and only then get their updates. Since hooks may create or destroy nearly
 * anything, walks that call them go by handle or by index, list removals leave holes for compact
 * to close, and ordinary destruction waits for the end of the frame. Objects sit in a table by
 * index, with separate lists of roots and of tagged objects that must be kept in step with it.
 */
#include "platform/engine/App.hpp"

#include "platform/engine/RoutineScheduler.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Random.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/prefs/PrefsStore.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace qn {

namespace {

// A Start that creates components that start at once, round after round, stops here for the frame.
constexpr int kStartRounds = 64;
// The catch-up of a slow frame; past it the game time owed is dropped.
constexpr int kMaxFixedSteps = 100;
App* g_current = nullptr;
// Indexes into lists_ and into each component's bucket and slot arrays; the loops that run to 3
// cover these same lists.
constexpr int kUpdate = 0, kFixed = 1, kLate = 2;
}  // namespace

void register_engine_classes() {
    ClassRegistry::instance().add<Transform>("Transform");
}

App::App(AppOptions options) : options_(options) {
    // Apps may nest: the newest is current, and its destructor puts the one before back, so they
    // have to be destroyed in reverse order.
    previous_ = g_current;
    g_current = this;
    log_capture::set_echo(options.echo_log);
    register_engine_classes();
    // Class statics outlive an App, so they are put back before any object of this one exists.
    ClassRegistry::instance().run_static_resets();
    uint32_t seed = options.seed;
    // Seed 0 asks for a different run each time; another value makes the random numbers
    // repeatable.
    if (seed == 0) seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    random::seed(seed);
    routines_ = std::make_unique<RoutineScheduler>();
    prefs_ = PrefsStore::open_memory();
    Prefs::install(prefs_.get());
}

App::~App() {
    // Objects go first, while services, routines and preferences still exist for their hooks.
    // Services then go newest first, and this App stays current until the end so that App::current
    // works throughout.
    destroy_all_objects();
    routines_->clear();
    while (!services_.empty()) services_.pop_back();
    service_index_.clear();
    ++services_serial_;
    // Prefs is pointed back at the outer App's store before this one is freed.
    Prefs::install(previous_ ? &previous_->prefs() : nullptr);
    prefs_.reset();
    g_current = previous_;
}

App& App::current() {
    if (!g_current) {
        log_error("No App is running");
        std::abort();
    }
    return *g_current;
}

App* App::current_or_null() { return g_current; }

void App::set_prefs(std::unique_ptr<PrefsStore> store) {
    if (!store) return;
    prefs_ = std::move(store);
    Prefs::install(prefs_.get());
}

void App::add_service(std::type_index type, std::unique_ptr<Service> s) {
    // The index only points at the service; services_ owns it and keeps the order of creation,
    // which is also the order of the frame calls.
    service_index_[type] = s.get();
    services_.push_back(std::move(s));
    ++services_serial_;
}

size_t App::next_service_slot_id() {
    static size_t next = 0;
    return next++;
}

// --- objects -------------------------------------------------------------------------------------

GameObject* App::create_object(std::string name, Transform* parent) {
    return create_object_with_transform(std::move(name), ClassRegistry::of<Transform>(), parent);
}

GameObject* App::create_object_with_transform(std::string name, const ClassInfo& transform_class, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject* go = owned.get();
    // The object remembers its place in the table so that delete_object can take it out without a
    // search.
    go->index_in_app_ = objects_.size();
    objects_.push_back(std::move(owned));
    const ClassInfo* tclass = &transform_class;
    std::unique_ptr<Component> t = transform_class.create ? transform_class.create() : nullptr;
    // A class that cannot be created, or that makes something other than a Transform, is replaced
    // by the plain Transform: the rest of the engine relies on each object having one.
    if (!t || !dynamic_cast<Transform*>(t.get())) {
        tclass = &ClassRegistry::of<Transform>();
        t = tclass->create();
    }
    Transform* tr = static_cast<Transform*>(t.get());
    go->attach(std::move(t), const_cast<ClassInfo*>(tclass));
    // Under a destroyed parent the new object would be missed by a deletion already under way, so
    // it becomes a root instead.
    if (parent && parent->game_object()->destroyed_) parent = nullptr;
    if (parent) {
        tr->parent_ = parent;
        parent->children_.push_back(tr);
        go->active_in_hierarchy_ = parent->game_object()->active_in_hierarchy_;
    } else {
        roots_.push_back(tr);
    }
    return go;
}

void App::begin_build() { ++build_depth_; }

// Builds nest, and only the outermost end wakes what was attached: with depth 2 the first call
// just lowers it to 1. That way Awake sees the whole finished structure and not a part of it.
void App::end_build() {
    if (build_depth_ == 0) return;
    if (--build_depth_ > 0) return;
    std::vector<Component*> built;
    built.reserve(building_.size());
    for (const Ref<Component>& r : building_)
        if (Component* c = r.get()) built.push_back(c);
    // Emptied before the hooks run, because a hook may open a build of its own and fill this list
    // again.
    building_.clear();
    awake_and_enable(built);
}

void App::on_component_attached(Component* c) {
    c->creation_seq_ = next_seq_++;
    if (c == c->game_object_->transform_) {
        // The transform has no life cycle of its own.
        c->awoken_ = c->started_ = c->active_enabled_ = true;
        return;
    }
    if (c->game_object_->destroyed_) {
        // Added from a hook of the object's own destruction: it goes with the object, never woken, so
        // that no frame list keeps it past the deletion.
        c->destroyed_ = true;
        log_error("Component {} added to '{}' while it is being destroyed; it is not woken",
                  c->class_info_ ? c->class_info_->name : "?", c->game_object_->name());
        return;
    }
    const uint32_t hooks = c->class_info_ ? c->class_info_->hooks : 0;
    // Listed from the moment of attachment, even while inactive; run_list passes over the
    // component until update_ready_ is set.
    if (hooks & kHookUpdate) list_add(kUpdate, c);
    if (hooks & kHookFixedUpdate) list_add(kFixed, c);
    if (hooks & kHookLateUpdate) list_add(kLate, c);
    if (build_depth_ > 0) {
        building_.emplace_back(c);
        return;
    }
    // On an inactive object the component stays asleep until activation_changed wakes it.
    if (c->game_object_->active_in_hierarchy_) awake_and_enable({c});
}

// Runs in two passes, so that every Awake of the batch comes before its first OnEnable and a
// component may rely on its neighbours having been woken. Handles are used because either hook may
// delete components further down the list.
void App::awake_and_enable(const std::vector<Component*>& comps) {
    auto refs = component_walk_.of(comps);
    auto order = [](const Ref<Component>& r) {
        const Component* c = r.get();
        return c && c->class_info_ ? c->class_info_->execution_order : 0;
    };
    // Mostly every class runs in the default order: then there is nothing to sort (and no sort buffer).
    if (std::adjacent_find(refs.begin(), refs.end(), [&](const auto& a, const auto& b) { return order(a) > order(b); }) !=
        refs.end()) {
        std::stable_sort(refs.begin(), refs.end(), [&](const auto& a, const auto& b) { return order(a) < order(b); });
    }
    for (const Ref<Component>& r : refs) {
        Component* c = r.get();
        // Checked again for each one, since an earlier Awake may have woken, destroyed or
        // deactivated it.
        if (!c || c->awoken_ || c->destroyed_ || !c->game_object_->active_in_hierarchy_) continue;
        c->awoken_ = true;
        c->Awake();
    }
    for (const Ref<Component>& r : refs) {
        if (Component* c = r.get()) refresh_enabled(c);
    }
}

// Compares what the state should be with what it is and calls a hook only on a change, so repeated
// calls do nothing. Code that alters enabled_, the awake state or the activity of the object needs
// to call this afterwards.
void App::refresh_enabled(Component* c) {
    const bool should = c->enabled_ && c->awoken_ && !c->destroyed_ && c->game_object_->active_in_hierarchy_;
    if (should && !c->active_enabled_) {
        // Set before OnEnable, so that a nested call from the hook does not enable the component a
        // second time.
        c->active_enabled_ = true;
        // A component enabled again after its Start updates at once; a new one waits for
        // run_pending_starts.
        c->update_ready_ = c->started_;
        if (!c->started_ && !c->start_queued_) {
            c->start_queued_ = true;
            pending_start_.emplace_back(c);
        }
        c->OnEnable();
    } else if (!should && c->active_enabled_) {
        c->active_enabled_ = false;
        c->update_ready_ = false;
        c->OnDisable();
    }
}

// Stable: within one execution order, creation order stands.
void App::sort_by_execution_order(std::vector<Ref<Component>>& comps) {
    auto before = [](const Ref<Component>& a, const Ref<Component>& b) {
        const Component* x = a.get();
        const Component* y = b.get();
        int ox = x && x->class_info_ ? x->class_info_->execution_order : 0;
        int oy = y && y->class_info_ ? y->class_info_->execution_order : 0;
        return ox < oy;
    };
    // A stable sort takes a buffer from the heap even for a list already in order (one component).
    if (!std::is_sorted(comps.begin(), comps.end(), before)) std::stable_sort(comps.begin(), comps.end(), before);
}

// Works in rounds: components enabled by a Start land in the queue and are started in the next
// round of the same frame, up to 64 rounds.
void App::run_pending_starts() {
    for (int round = 0; round < kStartRounds && !pending_start_.empty(); ++round) {
        // The queue gets the storage of the batch before, so that a component enabled for the first time
        // in a warm frame costs no heap call. Storage only: the kept vector is always empty.
        static thread_local std::vector<Ref<Component>> spare;
        std::vector<Ref<Component>> batch;
        batch.swap(spare);
        // Takes the whole queue and leaves it empty, so that hooks can add to it while the batch
        // is walked.
        batch.swap(pending_start_);
        sort_by_execution_order(batch);
        for (const Ref<Component>& r : batch) {
            Component* c = r.get();
            if (!c) continue;
            // Cleared even if the start is skipped below; otherwise refresh_enabled would not
            // queue the component again.
            c->start_queued_ = false;
            if (c->started_ || !c->active_enabled_ || c->destroyed_) continue;  // re-queued when enabled
            c->started_ = true;
            c->Start();
            // Start may have deleted the component, so the handle is asked first; it may also have
            // disabled it, in which case no update may follow.
            if (r) c->update_ready_ = c->active_enabled_;
        }
        batch.clear();
        // Keeps the larger of the two buffers, after clearing, so that no handles linger in it.
        if (batch.capacity() > spare.capacity()) spare.swap(batch);
    }
    if (!pending_start_.empty())
        log_warning(
            "Start: {} components still waiting after {} rounds of starts creating components; they start next frame",
            pending_start_.size(), kStartRounds);
}

// Updates the flags of the whole affected subtree first and calls hooks afterwards, so that a hook
// sees a consistent hierarchy. Waking goes through awake_and_enable or the open build; going
// inactive disables each component and stops its routines.
void App::activation_changed(GameObject* root) {
    auto changed_held = changed_walk_.empty();
    std::vector<GameObject*>& changed = changed_held.items();
    // Objects whose active-in-hierarchy flips; an unchanged object means an unchanged subtree.
    auto walk = [&](auto&& self, GameObject* go) -> void {
        Transform* p = go->transform_->parent_;
        // An object with its own flag on under an inactive parent still counts as inactive.
        const bool now = go->active_self_ && (!p || p->game_object()->active_in_hierarchy_);
        if (now == go->active_in_hierarchy_) return;
        go->active_in_hierarchy_ = now;
        changed.push_back(go);
        for (Transform* c : go->transform_->children_) self(self, c->game_object());
    };
    walk(walk, root);
    if (changed.empty()) return;
    const bool active = root->active_in_hierarchy_;
    auto objs = object_walk_.of(changed);
    if (active) {
        auto comps_held = component_ptr_walk_.empty();
        std::vector<Component*>& comps = comps_held.items();
        for (GameObject* go : changed)
            for (auto& c : go->components_) comps.push_back(c.get());
        if (build_depth_ > 0) {
            // Still being built: hooks run when the build ends.
            for (Component* c : comps)
                if (std::find(building_.begin(), building_.end(), c) == building_.end()) building_.emplace_back(c);
        } else {
            awake_and_enable(comps);
        }
    } else {
        // By handle: a disable hook may remove components at once, itself included.
        auto comps = component_walk_.empty();
        for (GameObject* go : changed)
            for (auto& c : go->components_) comps.items().emplace_back(c.get());
        for (const Ref<Component>& r : comps) {
            if (Component* c = r.get()) refresh_enabled(c);
            // The handle is read again because OnDisable may have deleted the component.
            // refresh_enabled does not stop routines, so disabling a component alone leaves them
            // running.
            if (Component* c = r.get(); c && c->routine_count_ > 0) routines_->stop_owner(c);
        }
    }
    for (const Ref<GameObject>& r : objs)
        if (GameObject* go = r.get())
            for (size_t si = 0; si < services_.size(); ++si) services_[si]->object_activation_changed(go, active);
}

// Called with the new tag already in place. Untagged objects are kept out of the index, so a
// search for that tag finds nothing.
void App::tag_changed(GameObject* go, const std::string& old_tag) {
    if (old_tag != "Untagged") {
        auto it = tagged_.find(old_tag);
        if (it != tagged_.end()) std::erase(it->second, go);
    }
    if (go->tag_ != "Untagged") tagged_[go->tag_].push_back(go);
}

GameObject* App::find_with_tag(std::string_view tag) const {
    auto it = tagged_.find(std::string(tag));
    if (it == tagged_.end()) return nullptr;
    // With several matches, the one that has carried the tag longest wins.
    for (GameObject* go : it->second)
        if (go->active_in_hierarchy_ && !go->destroyed_) return go;
    return nullptr;
}

std::vector<GameObject*> App::find_all_with_tag(std::string_view tag) const {
    std::vector<GameObject*> out;
    auto it = tagged_.find(std::string(tag));
    if (it == tagged_.end()) return out;
    for (GameObject* go : it->second)
        if (go->active_in_hierarchy_ && !go->destroyed_) out.push_back(go);
    return out;
}

GameObject* App::find_by_path(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // A path of A/B/C gives the root name A and the rest B/C. Roots may share a name, so the
    // search goes on to the next one if the rest is not found below the first.
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (Transform* r : roots_) {
        if (r->game_object()->name() != first || r->game_object()->destroyed_) continue;
        if (Transform* t = r->find(rest)) return t->game_object();
    }
    return nullptr;
}

GameObject* App::find(std::string_view name) const {
    if (name.find('/') != std::string_view::npos) {
        GameObject* go = find_by_path(name);
        // find_by_path also returns inactive objects; a search by name does not.
        return go && go->active_in_hierarchy_ ? go : nullptr;
    }
    GameObject* found = nullptr;
    visit_objects([&](const GameObject* go) {
        if (found || !go->active_in_hierarchy_) return false;
        if (go->name() == name && !go->destroyed_) found = const_cast<GameObject*>(go);
        return !found;
    });
    return found;
}

Component* App::find_first_component(const ClassInfo& info, bool include_inactive) const {
    Component* found = nullptr;
    visit_objects([&](const GameObject* go) {
        if (found) return false;
        if (!include_inactive && !go->active_in_hierarchy_) return false;
        if (!go->destroyed_) found = go->get_component(info);
        return !found;
    });
    return found;
}

// --- destruction -------------------------------------------------------------------------------

void App::destroy(Object* o, float delay) {
    if (!o) return;
    // A NaN due time would fail each comparison in run_destructions, and the object would stay
    // forever.
    if (std::isnan(delay)) {
        log_error("Destroy '{}': the delay is not a number; it goes at the end of the frame", o->object_name());
        delay = 0;
    }
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        if (go->destroyed_) return;
        // Marks the object at once, though it lives on until the end of the frame; a delayed
        // destruction does not set the mark.
        if (delay <= 0) go->destroying_ = true;
    } else if (auto* c = dynamic_cast<Component*>(o)) {
        if (c->destroyed_) return;
    } else {
        log_warning("Destroy: '{}' is not an object or component; ignored", o->object_name());
        return;
    }
    // The delay counts in game time: 2 s asked for at 10 s falls due at 12 s, and it does not run
    // down while time stands still. Negative delays count as 0.
    pending_destroy_.push_back({Ref<Object>(o), game_time_ + std::max(delay, 0.0f)});
}

void App::destroy_immediate(Object* o) {
    if (!o) return;
    if (auto* go = dynamic_cast<GameObject*>(o)) destroy_object_now(go);
    else if (auto* c = dynamic_cast<Component*>(o)) destroy_component_now(c);
}

void App::run_destructions() {
    // Destroy hooks may ask for further destructions; up to 16 rounds let those go in the same
    // frame.
    for (int round = 0; round < 16 && !pending_destroy_.empty(); ++round) {
        std::vector<Ref<Object>> due;
        for (size_t i = 0; i < pending_destroy_.size();) {
            if (pending_destroy_[i].due <= game_time_) {
                due.push_back(pending_destroy_[i].target);
                // The last entry fills the gap, so i stays where it is to test that entry too.
                pending_destroy_[i] = pending_destroy_.back();
                pending_destroy_.pop_back();
            } else {
                ++i;
            }
        }
        if (due.empty()) break;
        // Entries are collected before the first hook runs, as hooks may grow pending_destroy_. A
        // target that is already gone gives null, which destroy_immediate accepts.
        for (const Ref<Object>& r : due) destroy_immediate(r.get());
    }
}

void App::collect_subtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* c : go->transform_->children_) collect_subtree(c->game_object(), out);
}

// Goes through the subtree in phases: mark all objects, disable all components, call OnDestroy,
// detach from routines and frame lists, tell the services, and only then free memory. Hooks can
// thus still reach the other objects of the subtree.
void App::destroy_object_now(GameObject* go) {
    if (!go || go->destroyed_) return;
    std::vector<GameObject*> raw;
    collect_subtree(go, raw);
    // Marked before any hook runs, so that a nested destruction of one of them returns at once and
    // components added meanwhile are not woken.
    for (GameObject* o : raw) {
        o->destroyed_ = true;
        o->destroying_ = true;
    }
    std::vector<Ref<Component>> comps;
    for (GameObject* o : raw)
        for (auto& c : o->components_) comps.emplace_back(c.get());
    std::vector<Ref<GameObject>> objs(raw.begin(), raw.end());
    for (const Ref<Component>& r : comps) {
        Component* c = r.get();
        if (c && c->active_enabled_) {
            c->active_enabled_ = false;
            c->update_ready_ = false;
            c->OnDisable();
        }
    }
    for (const Ref<Component>& r : comps) {
        Component* c = r.get();
        if (!c || c->destroyed_) continue;
        c->destroyed_ = true;
        // A component that was never woken gets no OnDestroy.
        if (c->awoken_) c->OnDestroy();
    }
    for (const Ref<Component>& r : comps) {
        if (Component* c = r.get()) {
            if (c->routine_count_ > 0) routines_->stop_owner(c);
            routines_->cancel_invoke(c, 0);
            for (int w = 0; w < 3; ++w) list_remove(w, c);
        }
    }
    for (const Ref<GameObject>& r : objs)
        if (GameObject* o = r.get())
            for (size_t si = 0; si < services_.size(); ++si) services_[si]->object_destroying(o);
    if (!go) return;
    GameObject* top = objs.front().get();
    if (!top) return;  // a hook already took it
    Transform* t = top->transform_;
    auto& list = t->parent_ ? t->parent_->children_ : roots_;
    // Only the top of the subtree has to leave a list that survives; the links further down go
    // with their objects.
    std::erase(list, t);
    t->parent_ = nullptr;
    // Delete the children before their parents so no transform outlives its parent.
    for (auto it = objs.rbegin(); it != objs.rend(); ++it)
        if (GameObject* o = it->get()) delete_object(o);
}

void App::delete_object(GameObject* go) {
    if (go->tag_ != "Untagged") {
        auto it = tagged_.find(go->tag_);
        if (it != tagged_.end()) std::erase(it->second, go);
    }
    size_t i = go->index_in_app_;
    std::unique_ptr<GameObject> owned = std::move(objects_[i]);
    // The last object moves into the freed place: removing index 1 of 5 puts the object from index
    // 4 there. Its stored index has to follow, or its own removal would take out another object.
    if (i + 1 != objects_.size()) {
        objects_[i] = std::move(objects_.back());
        objects_[i]->index_in_app_ = i;
    }
    objects_.pop_back();
    // Freed last, when the table is whole again, because component destructors run here.
    owned.reset();
}

void App::destroy_component_now(Component* c) {
    if (!c || c->destroyed_) return;
    GameObject* go = c->game_object_;
    if (c == go->transform_) {
        log_error("Cannot destroy the transform of '{}'; destroy the object instead", go->name());
        return;
    }
    // Either hook below may remove this component itself; the handle tells whether c may still be
    // used.
    Ref<Component> r(c);
    if (c->active_enabled_) {
        c->active_enabled_ = false;
        c->update_ready_ = false;
        c->OnDisable();
    }
    if (!r || c->destroyed_) return;
    c->destroyed_ = true;
    if (c->awoken_) c->OnDestroy();
    if (!r) return;
    if (c->routine_count_ > 0) routines_->stop_owner(c);
    routines_->cancel_invoke(c, 0);
    for (int w = 0; w < 3; ++w) list_remove(w, c);
    auto& list = go->components_;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == c) {
            // Ownership is taken before the erase, so that the destructor runs at the end of this
            // block with the list already closed up.
            auto owned = std::move(list[i]);
            list.erase(list.begin() + static_cast<long>(i));
            break;
        }
    }
}

void App::destroy_all_objects() {
    // Services hear of it while the scene's objects still exist.
    for (size_t si = 0; si < services_.size(); ++si) services_[si]->scene_unloading();
    pending_destroy_.clear();
    // Destroy hooks may create new root objects; further rounds clear those, with a limit of 8 in
    // case they keep coming.
    for (int round = 0; round < 8 && !roots_.empty(); ++round) {
        std::vector<Ref<GameObject>> roots;
        for (Transform* t : roots_) roots.emplace_back(t->game_object());
        for (const Ref<GameObject>& r : roots) destroy_object_now(r.get());
    }
    pending_start_.clear();
    building_.clear();
    pending_destroy_.clear();
    for (int w = 0; w < 3; ++w) compact(w);
    // Leaving a scene is a safe moment: what its objects saved on their way out is in the store.
    prefs_->request_backup();
    last_backup_time_ = game_time_;
}

void App::request_scene_load(std::function<void()> loader, std::function<bool()> ready) {
    // A second request in the same frame replaces the first; step carries it out at the end.
    pending_scene_ = std::move(loader);
    pending_scene_ready_ = std::move(ready);
}

// --- frame lists -------------------------------------------------------------------------------

void App::list_add(int which, Component* c) {
    UpdateList& l = lists_[which];
    const int order = c->class_info_ ? c->class_info_->execution_order : 0;
    size_t b = 0;
    while (b < l.buckets.size() && l.buckets[b]->order < order) ++b;
    // Buckets stay sorted by execution order. Adding order 10 between 0 and 100 moves the bucket
    // of 100 from number 1 to 2, and its components must learn that number, as list_remove finds
    // them by it.
    if (b == l.buckets.size() || l.buckets[b]->order != order) {
        auto nb = std::make_unique<UpdateBucket>();
        nb->order = order;
        l.buckets.insert(l.buckets.begin() + static_cast<long>(b), std::move(nb));
        // Bucket numbers after the new one moved up.
        for (size_t k = b + 1; k < l.buckets.size(); ++k)
            for (Component* x : l.buckets[k]->items)
                if (x) x->list_bucket_[which] = static_cast<int>(k);
    }
    c->list_bucket_[which] = static_cast<int>(b);
    c->list_slot_[which] = static_cast<int>(l.buckets[b]->items.size());
    l.buckets[b]->items.push_back(c);
}

void App::list_remove(int which, Component* c) {
    int b = c->list_bucket_[which];
    if (b < 0) return;
    UpdateList& l = lists_[which];
    // Blanked and not erased, because run_list may be walking these items and the slots of the
    // others have to stay valid.
    l.buckets[static_cast<size_t>(b)]->items[static_cast<size_t>(c->list_slot_[which])] = nullptr;
    l.has_holes = true;
    c->list_bucket_[which] = -1;
    c->list_slot_[which] = -1;
}

// Moves the remaining components down over the holes, in order: with the middle of three removed,
// the third goes from slot 2 to 1. Must not run during a run_list pass, whose index would then
// skip some.
void App::compact(int which) {
    UpdateList& l = lists_[which];
    if (!l.has_holes) return;
    for (size_t b = 0; b < l.buckets.size(); ++b) {
        auto& items = l.buckets[b]->items;
        size_t out = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            if (Component* c = items[i]) {
                c->list_slot_[which] = static_cast<int>(out);
                items[out++] = c;
            }
        }
        items.resize(out);
    }
    l.has_holes = false;
}

template <class F>
void App::run_list(int which, F&& call) {
    UpdateList& l = lists_[which];
    for (size_t b = 0; b < l.buckets.size(); ++b) {
        // The bucket is held by its address, which stays the same when buckets_ numbers shift
        // during a hook.
        UpdateBucket* bucket = l.buckets[b].get();
        std::vector<Component*>& items = bucket->items;
        // The size is read anew each turn, since hooks may append; a new component is passed over
        // until its Start has run.
        for (size_t i = 0; i < items.size(); ++i) {
            // Each component is its own allocation: ask for the ones ahead while this one runs.
            if (i + 8 < items.size()) __builtin_prefetch(items[i + 8]);
            Component* c = items[i];
            if (c && c->update_ready_) call(c);
        }
        // A component of a new order made during the pass inserts a bucket before this one; its
        // members have not started, so skip ahead rather than run this bucket again.
        while (l.buckets[b].get() != bucket) ++b;
    }
}

// --- the frame ---------------------------------------------------------------------------------

void App::run_fixed_steps() {
    // Collects game time and spends it in equal steps: with a step of 0.02 s, a frame of 0.05 s
    // runs two and carries 0.01 s over.
    fixed_accum_ += dt_;
    int guard = 0;
    // The small allowance keeps rounding in the sum from delaying a step that is due by a whole
    // frame.
    while (fixed_accum_ + 1e-7 >= fixed_dt_ && guard++ < kMaxFixedSteps) {
        fixed_accum_ -= fixed_dt_;
        in_fixed_ = true;
        run_list(kFixed, [](Component* c) { c->FixedUpdate(); });
        for (size_t si = 0; si < services_.size(); ++si) services_[si]->fixed_step(fixed_dt_);
        ++fixed_steps_;
        in_fixed_ = false;
        routines_->resume_fixed_step();
    }
    if (guard >= kMaxFixedSteps) {
        if (fixed_accum_ + 1e-7 >= fixed_dt_)
            log_warning("Fixed steps: {} in one frame; {:.3f} s of game time dropped", kMaxFixedSteps, fixed_accum_);
        // At the cap the remainder goes too, so that the next frame does not begin in debt. The
        // warning appears only if at least one more step was owed.
        fixed_accum_ = 0;
    }
}

void App::step(float real_dt) {
    // Catches NaN as well as negative times.
    if (!(real_dt >= 0)) real_dt = 0;
    in_frame_ = true;
    ++frame_;
    real_dt_ = real_dt;
    real_time_ += real_dt;
    // Real time counts in full, while game time is scaled and then capped, so one long stall does
    // not throw the game far ahead.
    dt_ = std::min(real_dt * time_scale_, max_dt_);
    game_time_ += dt_;

    // Services by index throughout: a hook may create another service.
    for (size_t si = 0; si < services_.size(); ++si) services_[si]->begin_frame();
    // Ahead of the fixed steps and updates, so that what was enabled since the last frame gets its
    // first ones now.
    run_pending_starts();
    run_fixed_steps();
    for (size_t si = 0; si < services_.size(); ++si) services_[si]->latch_input();
    run_list(kUpdate, [](Component* c) { c->Update(); });
    routines_->run_due_invokes();
    routines_->resume_frame_waits();
    for (size_t si = 0; si < services_.size(); ++si) services_[si]->animate(dt_);
    run_list(kLate, [](Component* c) { c->LateUpdate(); });
    for (size_t si = 0; si < services_.size(); ++si) services_[si]->render();
    ++eof_passes_;
    routines_->resume_end_of_frame();
    // After rendering and the end-of-frame routines, so objects destroyed during the frame can
    // still be used up to this point.
    run_destructions();
    // No list is being run here, which makes it the place to close the holes.
    for (int w = 0; w < 3; ++w) compact(w);
    for (size_t si = 0; si < services_.size(); ++si) services_[si]->end_frame();
    if (game_time_ - last_backup_time_ >= kBackupEvery) {
        prefs_->request_backup();
        last_backup_time_ = game_time_;
    }
    if (pending_scene_) {
        // Moved out and cleared before either is called, so that a request made by the loader
        // itself is kept for the next frame.
        auto load = std::move(pending_scene_);
        auto ready = std::move(pending_scene_ready_);
        pending_scene_ = nullptr;
        pending_scene_ready_ = nullptr;
        if (!ready || ready()) {
            destroy_all_objects();
            // A pause belongs to the scene that asked for it (an open phone): the new scene starts
            // with time running, and may set its own scale as it starts.
            time_scale_ = 1;
            load();
        }
    }
    in_frame_ = false;
}

void App::run_frames(int n, float real_dt) {
    for (int i = 0; i < n; ++i) step(real_dt);
}

void App::run_game_seconds(float seconds, float real_dt) {
    const double target_game = game_time_ + seconds;
    const double target_real = real_time_ + seconds;
    constexpr int kMaxFrames = 10000000;
    for (int frame = 0;; ++frame) {
        // Chosen anew each frame: while the time scale is 0 game time stands still, so real time
        // decides and a pause cannot keep the loop going.
        if (time_scale_ > 0 ? game_time_ >= target_game - 1e-9 : real_time_ >= target_real - 1e-9) break;
        // A frame time of 0 would reach neither target; the cap ends such a run.
        if (frame == kMaxFrames) {
            log_warning("run_game_seconds: stopped after {} frames short of {} s", kMaxFrames, seconds);
            break;
        }
        step(real_dt);
    }
}

}  // namespace qn
