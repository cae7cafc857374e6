/*
 * Start sets the clock in timer and draws add_time, then each Update whose clock has run out
 * passes one group index to Action_place and moves id_obj_gen on, until the last group disables
 * the component. Generate_positions and ReGenerate_Objects take no part in that frame loop. They
 * are operations registered in bind that work on the same groups, turning temp_obj entries into
 * place entries and the reverse.
 */
#include "city/people/object_placer.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Random.hpp"
#include "platform/scene/Instantiate.hpp"

namespace qn {

void object_placer::Place::bind(RecordBinder<Place>& b) {
    b.field("position", &Place::position);
    b.field("rotation", &Place::rotation);
}

void object_placer::Object_place::bind(RecordBinder<Object_place>& b) {
    b.field("name", &Object_place::name);
    b.field("target_obj", &Object_place::target_obj);
    b.field("place", &Object_place::place);
    b.field("temp_obj", &Object_place::temp_obj);
}

void object_placer::bind(Binder<object_placer>& b) {
    b.field("obj_place", &object_placer::obj_place);
    b.field("timer", &object_placer::timer);
    b.field("add_time", &object_placer::add_time);
    b.field("id_obj_gen", &object_placer::id_obj_gen);
    b.op("Action_place", &object_placer::Action_place);
    b.op("Generate_positions", &object_placer::Generate_positions);
    b.op("ReGenerate_Objects", &object_placer::ReGenerate_Objects);
}

void object_placer::Start() {
    timer = Time::time();
    // The interval is drawn once here, so all groups of this placer follow one another at the same
    // pace.
    add_time = random_float(1, 2.5f);
}

void object_placer::Update() {
    if (obj_place.empty()) {
        set_enabled(false);
        return;
    }
    // Start sets timer to the current time, so the first group is placed as soon as the clock has
    // moved past it, not a full interval later.
    if (Time::time() <= timer) return;
    timer = Time::time() + add_time;
    Action_place(id_obj_gen);
    // With three groups the indexes run 0, 1, 2; at 2 the test 2 >= 2 holds and the component
    // stops instead of stepping past the end.
    if (id_obj_gen >= static_cast<int>(obj_place.size()) - 1) set_enabled(false);
    else ++id_obj_gen;
}

void object_placer::Action_place(int id) {
    if (id < 0 || id >= static_cast<int>(obj_place.size())) return;
    Object_place& group = obj_place[static_cast<size_t>(id)];
    Transform* t = group.target_obj.get();
    // A group without poses or without its object is skipped with a warning; Update still
    // advances, so the groups after it get their turn.
    if (group.place.empty() || !t) {
        log_warning("object_placer on '{}': group {} ('{}') has {}", game_object()->name(), id, group.name,
                    t ? "no pose" : "no object");
        return;
    }
    const Place& p = group.place[static_cast<size_t>(random_index(static_cast<int>(group.place.size())))];
    t->set_local_position(p.position);
    t->set_local_rotation(p.rotation);
}

void object_placer::Generate_positions() {
    for (Object_place& group : obj_place) {
        bool first = true;
        for (Ref<Transform>& copy : group.temp_obj) {
            Transform* c = copy.get();
            if (!c) continue;
            // Poses are local and are appended to what the group already holds. The first live
            // copy stays in the scene as the group's object, the others are destroyed once their
            // pose is recorded.
            group.place.push_back({c->local_position(), c->local_rotation()});
            if (first) {
                group.target_obj = c;
                first = false;
            } else {
                destroy_immediate(c->game_object());
            }
        }
    }
}

void object_placer::ReGenerate_Objects() {
    for (Object_place& group : obj_place) {
        Transform* t = group.target_obj.get();
        if (!t) continue;
        if (group.temp_obj.size() < group.place.size()) group.temp_obj.resize(group.place.size());
        // Counting starts at 1 because the group's own object stands in for one of the poses, so n
        // poses need n - 1 copies.
        for (size_t i = 1; i < group.place.size(); ++i) {
            GameObject* copy = instantiate(t->game_object(), t->parent());
            if (!copy) continue;
            group.temp_obj[i] = copy->transform();
            t->set_local_position(group.place[i].position);
            t->set_local_rotation(group.place[i].rotation);
        }
        group.place.clear();
    }
}

}  // namespace qn
