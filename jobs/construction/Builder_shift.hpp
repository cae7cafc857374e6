#pragma once
// What the construction shift scripts share: the hand-over from the controller ("SetBuild_Info", which
// runs the set-up), the start ("Take_Message" with "Start_mission": overalls on, then the first
// announcement), skipping a spoken line, the guide arrows from the pool, announcements with or
// without a camera shot, and the frame: camera shots, then the carry watch of the script.
//
// Steps are numbered as the shift tells them: negative ones announce and lead on to a positive one.
// An arrow that is switched off goes back to the pool and is forgotten, so that no two users share it.
#include "core/mission_panel/Mission_Message.hpp"
#include "core/shared/Type_pick_Obj.hpp"
#include "platform/engine/Component.hpp"
#include "player/cameras/Mission_Cameras.hpp"

#include <string>
#include <vector>

namespace qn {

class Build_info;
class Build_Home;
class Concrete_Mixer;
class Generator;
class IK_Manager;
class Look_at;
class Obj_stock;
class Pool;

class Builder_shift : public Component {
 public:
    static void bind(Binder<Builder_shift>& b);

    int money = 100;
    Ref<Build_info> scr_Build_info;
    Ref<IK_Manager> scr_IK_Manager;
    int cur_step = 0;
    Ref<Pool> pool;
    std::vector<Ref<Look_at>> arrows;
    Ref<Look_at> arrow_one;
    int cur_camera = 0;
    Mission_Cameras camera_manager;
    Mission_Message message_manager;

    void Start() override;
    void Update() override;

    void SetBuild_Info(Component* info);
    virtual void Take_Message(const std::string& text);
    void Skip_talk();

 protected:
    virtual void Steps(int n) = 0;
    // The script's tests of the current step against what the player carries, in step order.
    virtual void carry_watch() = 0;

    // Lookups of the set-up.
    void look_up();
    void dress();
    // Pays through the controller and removes the script.
    void end_shift();

    // Shot k and the next text in the talking balloon; or the next text in the mission panel only.
    void announce(int k);
    void announce_panel();

    Look_at* new_arrow();
    // The arrow (a new one when there is none) over `target`, `height` above it, shown.
    void point(Ref<Look_at>& arrow, GameObject* target, float height);
    void point(GameObject* target, float height) { point(arrow_one, target, height); }
    static void arrow_off(Ref<Look_at>& arrow);
    // One arrow per target that is on (slot i for target i), the others off; whether any is on.
    bool point_each(std::vector<Ref<Look_at>>& slots, const std::vector<Ref<GameObject>>& targets, float height);
    void arrows_off();

    bool carrying() const;
    bool carrying(Type_pick_Obj kind) const;
    GameObject* carried() const;
    static void forget_if_gone(Ref<GameObject>& remembered);
    static bool on(const Ref<GameObject>& o);

    // The site's first pile of each kind, mixer and generator (none when the site has none).
    Obj_stock* first_cement() const;
    Obj_stock* first_sand() const;
    Obj_stock* first_stone() const;
    Obj_stock* first_water() const;
    Obj_stock* first_wood() const;
    Obj_stock* first_canister() const;
    GameObject* first_garbage_container() const;
    Concrete_Mixer* first_mixer() const;
    Generator* first_generator() const;
    Build_Home* building() const;
    // The grandparent object of a component (the panel of a counter text, of a bar).
    static GameObject* panel_of(Component* c);
    static void set_active(GameObject* o, bool on);
    static void set_pickable(Obj_stock* s, bool on);
    // Every pile of the site off (the first shift and the stub set up a bare site).
    void clear_site();
};

}  // namespace qn
