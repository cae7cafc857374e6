/*
 * Turns the saved story number into a step in the scene. Start may first force the number for a
 * test and then calls Load_Mission, which is also bound by name so that a message can trigger it
 * after a finished step. Whoever ends a step has to save the new number before sending that
 * message, because Load_Mission reads it afresh from the prefs on every call.
 */
#include "missions/story/Mission_manager_story.hpp"

#include "core/aims/Objectives_manager.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"

namespace qn {

void Mission_manager_story::bind(Binder<Mission_manager_story>& b) {
    b.field("cur_Mission", &Mission_manager_story::cur_Mission);
    b.field("name_mission_prefab", &Mission_manager_story::name_mission_prefab);
    b.field("is_test", &Mission_manager_story::is_test);
    b.field("id_Mission", &Mission_manager_story::id_Mission);
    b.op("Load_Mission", &Mission_manager_story::Load_Mission);
    // The aims clear their slots at their start, before the first load asks for new aims.
    b.execution_order(10);
}

void Mission_manager_story::Start() {
    if (is_test) Prefs::set_int("Story_mission", id_Mission);
    Load_Mission();
}

void Mission_manager_story::Load_Mission() {
    cur_Mission = Prefs::get_int("Story_mission");
    const int count = static_cast<int>(name_mission_prefab.size());
    // The list bounds the story: with 6 names, steps 0 to 5 can be created, while 6 or a negative
    // number creates nothing and is only logged.
    if (cur_Mission >= 0 && cur_Mission < count) {
        const std::string path = "Prefabs/Missions/" + name_mission_prefab[static_cast<size_t>(cur_Mission)];
        if (Template* t = Resources::load_template(path)) {
            instantiate(t, Vec3{0, 0, 0}, Quat{1, 0, 0, 0});
            log_info("Story: step {} ({})", cur_Mission, name_mission_prefab[static_cast<size_t>(cur_Mission)]);
        }
    } else {
        log_info("Story: no step {} in the story list of {}; the story waits here", cur_Mission, count);
    }
    // Does not depend on a step having been created, so a player past the end of the list is still
    // given aims. Step 3 asks for none here, step 4 does.
    if (cur_Mission > 3) {
        // The HUD's aims component, which the world-state hub also holds.
        GameUI* ui = get_component<GameUI>();
        UI_element* hub = get_component<UI_element>();
        Objectives_manager* aims = ui ? ui->scr_Objectives_manager.get() : nullptr;
        if (!aims && hub) aims = hub->scr_Objectives_manager.get();
        if (aims)
            aims->GenerationAims();
        else
            log_error("Mission_manager_story: no aims to ask for new aims");
    }
}

}  // namespace qn
