/*
 * Tests an entering collider against the tag list and, for each match, runs one fixed sequence:
 * first message, tag change, switching off, second message. Both messages go to object_taker
 * through deliver, which logs the ones nobody answers.
 */
#include "core/relays/Pointer.hpp"

#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Collider.hpp"

namespace qn {

void Pointer::bind(Binder<Pointer>& b) {
    b.inherit<MessageRelay>();
    b.field("isEnter_Car", &Pointer::isEnter_Car);
    b.field("final_tag", &Pointer::final_tag);
    b.field("obj_tag_renames", &Pointer::obj_tag_renames);
    b.field("isTake_root", &Pointer::isTake_root);
    b.field("isSend_root_obj", &Pointer::isSend_root_obj);
    b.field("isDontDeactive", &Pointer::isDontDeactive);
    b.field("name_additional_taker", &Pointer::name_additional_taker);
    b.field("int_additional_message", &Pointer::int_additional_message);
}

void Pointer::OnTriggerEnter(Collider* other) {
    if (!other) return;
    GameObject* entering = other->game_object();
    // Only the direct parent is examined, so a collider nested deeper under a traffic car is not
    // filtered here.
    const Transform* parent = other->transform()->parent();
    // A traffic car's body parts would otherwise fire every relay along its lane.
    if (!isEnter_Car && parent && parent->game_object()->compare_tag("TrafficCar")) return;
    // By index: a tag listed twice fires twice, and a renamed object stops matching the later entries.
    for (size_t i = 0; i < reaction_tags.size(); ++i)
        if (entering->compare_tag(reaction_tags[i])) fire(entering);
}

void Pointer::fire(GameObject* entering) {
    // An empty name, a missing target or transform mode skips just the first message; the steps
    // below still run.
    if (!name_taker.empty()) {
        // The root is stored in the field, not in a local, so the second message and later firings
        // reach the same object.
        if (!object_taker && isTake_root) object_taker = transform()->root()->game_object();
        GameObject* target = object_taker.get();
        if (!target) {
            log_error("Pointer on '{}': no target for '{}'", object_name(), name_taker);
        } else if (Arg arg;
                   argument(isSend_root_obj ? entering->transform()->root()->game_object() : entering, 1, arg)) {
            deliver(target, name_taker, arg);
        }
    }
    if (!final_tag.empty()) {
        if (obj_tag_renames.empty()) {
            entering->set_tag(final_tag);
        } else {
            // With a list given, the entering object keeps its tag unless it is listed too; empty
            // references are passed over.
            for (const Ref<GameObject>& o : obj_tag_renames)
                if (GameObject* g = o.get()) g->set_tag(final_tag);
        }
    }
    // This comes after the first message and before the second, so the relay's object is already
    // inactive when the second one is sent.
    if (!isDontDeactive) game_object()->set_active(false);
    if (!name_additional_taker.empty())
        if (GameObject* target = object_taker.get()) deliver(target, name_additional_taker, int_additional_message);
}

// send_message returns how many receivers answered, and zero is what gets logged.
void Pointer::deliver(GameObject* target, const std::string& name, const Arg& arg) {
    if (target->send_message(name, arg, SendMode::Optional) == 0)
        log_error("Pointer on '{}': '{}' has nothing that answers '{}'", object_name(), target->name(), name);
}

}  // namespace qn
