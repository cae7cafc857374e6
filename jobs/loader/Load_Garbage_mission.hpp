#pragma once
// The job starter: a trigger zone that, when the player walks in, checks the job's entry demands (only
// while the job's level is 0) and the needs, creates the job's template from "Prefabs/Missions/" and
// hands the job itself with "Take_Loader". The loader's object stays off while the job runs; the job
// switches it on again when it ends.
#include "core/mission_panel/Mission_Message.hpp"
#include "platform/engine/Component.hpp"

#include <string>
#include <vector>

namespace qn {

class Collider;

class Load_Garbage_mission : public Component {
 public:
    static void bind(Binder<Load_Garbage_mission>& b);

    std::vector<std::string> reaction_tags;
    std::string name_mission_prefab;
    // The integer preference with the job's level.
    std::string name_missionlvl;
    // The job's index among the careers.
    int id_work = 1;
    // Whether colliders of a vehicle may start the job.
    bool isEnter_Car = false;
    // Text 0 is the refusal shown while an entry demand is unmet.
    Mission_Message message_manager;
    Ref<GameObject> temp_mission;

    void OnTriggerEnter(Collider* other) override;
    void Compare_(int i, Collider* other);
    // Creates the job and hands over; the argument is not used.
    void Load_mission(int id_mission);

 private:
    Routine disable_message();
    RoutineHandle hide_routine_;
};

}  // namespace qn
