/*
 * Empties the building site once and then idles. SetBuild_Info has to store the controller before
 * Start runs, because Start goes through Steps(0) to set_up, which does nothing without it.
 */
#include "jobs/construction/Builder_LvL_1_4.hpp"

#include "city/pool/Pool.hpp"
#include "jobs/construction/Build_info.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "player/carrying/IK_Manager.hpp"

namespace qn {

void Builder_LvL_1_4::bind(Binder<Builder_LvL_1_4>& b) {
    b.field("scr_Build_info", &Builder_LvL_1_4::scr_Build_info);
    b.field("camera_manager", &Builder_LvL_1_4::camera_manager);
    b.field("scr_IK_Manager", &Builder_LvL_1_4::scr_IK_Manager);
    b.field("state", &Builder_LvL_1_4::state);
    b.field("pool", &Builder_LvL_1_4::pool);
    b.op("SetBuild_Info", &Builder_LvL_1_4::SetBuild_Info);
    b.op("Take_Message", &Builder_LvL_1_4::Take_Message);
    b.op("Refresh_Arrow", &Builder_LvL_1_4::Refresh_Arrow);
}

void Builder_LvL_1_4::Start() { Steps(0); }

// Only stores the reference and runs no step; a component of another type is stored as null.
void Builder_LvL_1_4::SetBuild_Info(Component* info) { scr_Build_info = dynamic_cast<Build_info*>(info); }

void Builder_LvL_1_4::Take_Message(const std::string& text) {
    if (text == "Start_mission") state = 1;
}

void Builder_LvL_1_4::Refresh_Arrow(int /*id*/) {}

void Builder_LvL_1_4::Steps(int n) {
    state = n;
    if (n == 0) set_up();
}

void Builder_LvL_1_4::set_up() {
    Build_info* info = scr_Build_info.get();
    if (!info) return;
    GameObject* p = info->player.get();
    // A missing player, or a missing camera below, just leaves its reference null; the site is
    // cleared all the same.
    scr_IK_Manager = p ? p->get_component<IK_Manager>() : nullptr;
    GameObject* cam = game_object()->app().main_camera_object();
    pool = cam ? cam->get_component<Pool>() : nullptr;
    info->clear_site();
}

}  // namespace qn
