#pragma once
// The story chain on the main-camera object: creates the story step saved under "Story_mission" at
// every visit to the city and after every finished step ("Load_Mission"), and from step 4 on asks the
// aims for new aims.
#include "platform/engine/Component.hpp"

#include <string>
#include <vector>

namespace qn {

class Mission_manager_story : public Component {
 public:
    static void bind(Binder<Mission_manager_story>& b);

    int cur_Mission = 0;
    // The steps' template names under "Prefabs/Missions/", in story order.
    std::vector<std::string> name_mission_prefab;
    // Forces "Story_mission" to id_Mission before the first load.
    bool is_test = false;
    int id_Mission = 0;

    void Start() override;
    void Load_Mission();
};

}  // namespace qn
