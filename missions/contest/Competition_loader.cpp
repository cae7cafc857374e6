/*
 * Creates copies of templates beside this object in the scene tree: one at start if a path is set,
 * and one when a collider with a listed tag enters. OnTriggerEnter hands tag indices in turn to
 * Compare_, which checks the tag, creates the copy and may switch the object off. Both routes go
 * through create and share one position, rotation and parent.
 */
#include "missions/contest/Competition_loader.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"

namespace qn {

void Competition_loader::bind(Binder<Competition_loader>& b) {
    b.field("reaction_tags", &Competition_loader::reaction_tags);
    b.field("path_competition", &Competition_loader::path_competition);
    b.field("pos_creation", &Competition_loader::pos_creation);
    b.field("rot_creation", &Competition_loader::rot_creation);
    b.field("isDontDeactive", &Competition_loader::isDontDeactive);
    b.field("temp_create_obj", &Competition_loader::temp_create_obj);
    b.field("temp_start_create_obj", &Competition_loader::temp_start_create_obj);
    b.field("path_start_creation", &Competition_loader::path_start_creation);
    b.op("Compare_", &Competition_loader::Compare_);
}

GameObject* Competition_loader::create(const std::string& path) {
    Template* t = Resources::load_template(path);
    if (!t) {
        log_error("Competition_loader on '{}': no template '{}'", object_name(), path);
        return nullptr;
    }
    // Passing this object's own parent keeps the copy outside it, so switching this object off
    // does not switch the copy off too.
    return instantiate(t, pos_creation, euler(rot_creation), transform()->parent());
}

void Competition_loader::Start() {
    if (!path_start_creation.empty()) temp_start_create_obj = create(path_start_creation);
}

void Competition_loader::OnTriggerEnter(Collider* other) {
    for (size_t i = 0; i < reaction_tags.size(); ++i) {
        Compare_(static_cast<int>(i), other);
        // One contact makes one copy, even when the object stops here.
        if (!game_object()->active_self()) break;
    }
}

void Competition_loader::Compare_(int i, Collider* other) {
    if (!other || i < 0) return;
    const std::string tag = static_cast<size_t>(i) < reaction_tags.size() ? reaction_tags[static_cast<size_t>(i)] : "";
    if (!other->game_object()->compare_tag(tag)) return;
    temp_create_obj = create(path_competition);
    // OnTriggerEnter reads this state after the call to end its loop. With isDontDeactive set the
    // loop runs on to the remaining tags.
    if (!isDontDeactive) game_object()->set_active(false);
}

}  // namespace qn
