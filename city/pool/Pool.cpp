/*
 * Awake fills each entry through initialize, unless isDontCreate_in_Awake leaves that to a later
 * call. A request goes from Instantiate_obj through entry_of to one entry, which hands out an
 * inactive object, remakes a destroyed one, or grows. Each request to a growing entry also raises
 * check_spares_, and Update then prepares at most one spare a frame until no entry is short.
 * created_ and spares_ run parallel to pool by index, and no entry is served before initialize has
 * marked it.
 */
#include "city/pool/Pool.hpp"

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Instantiate.hpp"

namespace qn {

void Pool::bind(Binder<Pool>& b) {
    b.field("isDontCreate_in_Awake", &Pool::isDontCreate_in_Awake);
    b.field("type", &Pool::type);
    b.field("pool", &Pool::pool);
    b.op("initialize", &Pool::initialize);
}

void Pool::Awake() {
    if (!isDontCreate_in_Awake) initialize();
}

GameObject* Pool::make_object(main_pool& entry) {
    return instantiate(entry.template_.get(), Vec3(0), identity_quat(), nullptr);
}

void Pool::initialize() {
    created_.assign(pool.size(), false);
    spares_.assign(pool.size(), {});
    for (size_t i = 0; i < pool.size(); ++i) {
        main_pool& entry = pool[i];
        if (!entry.template_) {
            log_error("Pool on '{}': entry {} has no template", object_name(), i);
            continue;
        }
        entry.objects.clear();
        // A count of 0 or less still makes one object. Exactly 0 also marks the entry as shared:
        // Instantiate_obj hands that one object to each caller and the entry never grows.
        const int count = entry.count_in_pool > 0 ? entry.count_in_pool : 1;
        for (int k = 0; k < count; ++k) {
            GameObject* go = make_object(entry);
            if (!go) break;
            go->set_active(false);
            entry.objects.emplace_back(go);
        }
        // The mark is set even when make_object failed part way, so an entry with too few objects
        // can still grow on request.
        created_[i] = true;
    }
}

int Pool::entry_of(const std::string& name) const {
    // The first entry listing the name, unless a later entry's first name is the name.
    int chosen = -1;
    for (size_t i = 0; i < pool.size(); ++i) {
        const auto& names = pool[i].names;
        // With entries listing {a, b}, {c, b} and {b}, the name b first matches entry 0; entry 1
        // has it in second place and changes nothing, entry 2 has it first and wins.
        if (chosen < 0) {
            for (const std::string& n : names) {
                if (n == name) {
                    chosen = static_cast<int>(i);
                    break;
                }
            }
        } else if (!names.empty() && names[0] == name) {
            chosen = static_cast<int>(i);
        }
    }
    return chosen;
}

bool Pool::has_free_object(const std::string& name) const {
    const int i = entry_of(name);
    if (i < 0 || static_cast<size_t>(i) >= created_.size() || !created_[static_cast<size_t>(i)]) return false;
    const main_pool& entry = pool[static_cast<size_t>(i)];
    if (entry.count_in_pool == 0) return true;  // one shared object, never more
    // An empty slot counts as free here because Instantiate_obj refills it without lengthening the
    // list. has_free, which decides on spares, does not count it, since refilling needs a new
    // object.
    for (const Ref<GameObject>& o : entry.objects)
        if (!o || !o->active_self()) return true;
    return false;
}

GameObject* Pool::Instantiate_obj(const std::string& name) {
    const int chosen = entry_of(name);
    if (chosen < 0) {
        log_error("Please enter pool for this object '{}' in {}/Pool scr/pool", name, object_name());
        return nullptr;
    }
    const size_t ci = static_cast<size_t>(chosen);
    if (ci >= created_.size() || !created_[ci]) return nullptr;  // never made: not served
    main_pool& entry = pool[ci];
    if (entry.count_in_pool == 0) return entry.objects.empty() ? nullptr : entry.objects[0].get();

    // Raised before the search, since whichever way the request ends it may have used up the last
    // free object.
    check_spares_ = true;
    for (Ref<GameObject>& slot : entry.objects) {
        if (!slot) {
            bool was_active = false;
            GameObject* fresh = take_spare(ci, was_active);
            if (!fresh) fresh = make_object(entry);
            if (!fresh) return nullptr;
            // Whether it was a spare or newly made, the object is switched off so that the shared
            // code below activates it and moves it to the origin like a returned one. That is why
            // the spare's was_active goes unused here.
            fresh->set_active(false);
            slot = fresh;
        }
        GameObject* go = slot.get();
        if (!go->active_self()) {
            go->set_active(true);
            go->transform()->set_position(Vec3(0));
            return go;
        }
    }
    bool was_active = true;
    GameObject* grown = take_spare(ci, was_active);
    // A spare was switched off while it waited, so it gets back the active state its template gave
    // it and matches an object made on the spot.
    if (grown) grown->set_active(was_active);
    else grown = make_object(entry);
    if (grown) entry.objects.emplace_back(grown);
    return grown;
}

GameObject* Pool::take_spare(size_t entry, bool& was_active) {
    if (entry >= spares_.size() || !spares_[entry].object) return nullptr;
    GameObject* go = spares_[entry].object.get();
    was_active = spares_[entry].was_active;
    // Clearing the slot hands the object over and lets Update prepare the next spare for this
    // entry.
    spares_[entry].object = nullptr;
    return go;
}

bool Pool::has_free(const main_pool& entry) const {
    for (const Ref<GameObject>& o : entry.objects)
        if (o && !o->active_self()) return true;
    return false;
}

// One spare a frame, for an entry whose objects are all in use.
void Pool::Update() {
    if (!check_spares_) return;
    check_spares_ = false;
    for (size_t i = 0; i < pool.size() && i < spares_.size(); ++i) {
        main_pool& entry = pool[i];
        if (!created_[i] || entry.count_in_pool == 0 || spares_[i].object || has_free(entry)) continue;
        GameObject* go = make_object(entry);
        if (!go) continue;
        spares_[i] = {go, go->active_self()};
        go->set_active(false);
        check_spares_ = true;  // look again next frame: another entry may be short too
        return;
    }
}

}  // namespace qn
