/*
 * Turns a contact with the zone into a running job. OnTriggerEnter filters out vehicles and offers
 * the collider to each listed tag; Compare_ checks the demands and needs, and Load_mission builds
 * the job, hands it this object and switches the zone off. A refusal ends in a timed message
 * instead, which disable_message hides.
 */
#include "jobs/loader/Load_Garbage_mission.hpp"

#include "core/aims/Objectives_manager.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void Load_Garbage_mission::bind(Binder<Load_Garbage_mission>& b) {
    b.field("reaction_tags", &Load_Garbage_mission::reaction_tags);
    b.field("name_mission_prefab", &Load_Garbage_mission::name_mission_prefab);
    b.field("name_missionlvl", &Load_Garbage_mission::name_missionlvl);
    b.field("id_work", &Load_Garbage_mission::id_work);
    b.field("isEnter_Car", &Load_Garbage_mission::isEnter_Car);
    b.field("message_manager", &Load_Garbage_mission::message_manager);
    b.field("temp_mission", &Load_Garbage_mission::temp_mission);
    b.op("Load_mission", &Load_Garbage_mission::Load_mission);
    b.op("disable_message", &Load_Garbage_mission::disable_message);
}

namespace {

// Only the direct parent's tag is tested, so a collider nested deeper inside a vehicle does not
// count as one.
bool in_vehicle(const Collider* other) {
    const Transform* parent = other->transform()->parent();
    return parent && parent->game_object()->compare_tag("Vehicle");
}

}  // namespace

void Load_Garbage_mission::OnTriggerEnter(Collider* other) {
    if (!other) return;
    if (!isEnter_Car && in_vehicle(other)) return;
    for (size_t i = 0; i < reaction_tags.size(); ++i) {
        // temp_mission may still hold a job from an earlier contact, so being set proves nothing;
        // only a changed pointer shows that this contact started one.
        const GameObject* before = temp_mission.get();
        Compare_(static_cast<int>(i), other);
        // A tag listed twice must not start a second job from the same contact.
        if (temp_mission && temp_mission.get() != before) break;
    }
}

void Load_Garbage_mission::Compare_(int i, Collider* other) {
    if (!other || i < 0 || static_cast<size_t>(i) >= reaction_tags.size()) return;
    if (!other->game_object()->compare_tag(reaction_tags[static_cast<size_t>(i)])) return;
    GameObject* cam = game_object()->app().main_camera_object();
    UI_element* hub = cam ? cam->get_component<UI_element>() : nullptr;
    GameUI* ui = cam ? cam->get_component<GameUI>() : nullptr;
    if (Prefs::get_int(name_missionlvl) == 0) {
        // A true result means that a demand is unmet, so the contact ends here with the refusal
        // and the needs are not looked at.
        if (ui && ui->Check_work_demands(id_work)) {
            message_manager.cur_id_text = -1;
            message_manager.SendMessage_text(false, this, 0, false);
            // Without this stop an older timer would cut the new message short: refused at 0 s and
            // again at 5 s, the text now goes at 13 s, not at 8 s.
            stop_routine(hide_routine_);
            hide_routine_ = start_routine(disable_message());
            return;
        }
    }
    Objectives_manager* aims = ui ? ui->scr_Objectives_manager.get() : nullptr;
    if (!aims && hub) aims = hub->scr_Objectives_manager.get();
    if (aims) {
        // Both gates always run, energy first, so that each low need shows its own advice.
        const bool rested = aims->Remove_energy(0);
        const bool fed = aims->Remove_hungry(0);
        if (!rested || !fed) return;
    } else {
        log_error("Load_Garbage_mission: no aims component on the main camera; the needs are not checked");
    }
    Load_mission(0);
}

void Load_Garbage_mission::Load_mission(int /*id_mission*/) {
    Template* t = Resources::load_template("Prefabs/Missions/" + name_mission_prefab);
    // Both early returns leave the zone switched on, so the player can walk in again after a
    // failed load.
    if (!t) return;
    GameObject* job = instantiate(t, Vec3{0, 0, 0}, Quat{1, 0, 0, 0});
    if (!job) return;
    temp_mission = job;
    job->send_message("Take_Loader", Arg(game_object()), SendMode::Optional);
    game_object()->set_active(false);
}

Routine Load_Garbage_mission::disable_message() {
    // The camera and hub are looked up after the wait, because either may have gone during those
    // eight seconds.
    co_await wait_seconds(8.0f);
    GameObject* cam = game_object()->app().main_camera_object();
    UI_element* hub = cam ? cam->get_component<UI_element>() : nullptr;
    if (hub && hub->text_message && hub->text_message->transform()->parent())
        if (auto* a = hub->text_message->transform()->parent()->game_object()->get_component<Animator>())
            a->Play("Message_Disable");
    hide_routine_.reset();
}

}  // namespace qn
