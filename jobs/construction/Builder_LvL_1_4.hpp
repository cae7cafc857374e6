#pragma once
// A placeholder shift: it clears the site's machines and piles and never ends. Only the controller's
// test setting reaches it.
#include "platform/engine/Component.hpp"
#include "player/cameras/Mission_Cameras.hpp"

#include <string>

namespace qn {

class Build_info;
class IK_Manager;
class Pool;

class Builder_LvL_1_4 : public Component {
 public:
    static void bind(Binder<Builder_LvL_1_4>& b);

    Ref<Build_info> scr_Build_info;
    Mission_Cameras camera_manager;
    Ref<IK_Manager> scr_IK_Manager;
    int state = 0;
    Ref<Pool> pool;

    void Start() override;

    void SetBuild_Info(Component* info);
    void Take_Message(const std::string& text);
    void Refresh_Arrow(int id);

 private:
    void Steps(int n);
    void set_up();
};

}  // namespace qn
