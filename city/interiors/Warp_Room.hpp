#pragma once
// A door between the city and an interior. An outside door (with a `WarpName`) creates its interior from
// "Prefabs/Rooms/<WarpName>" 1000 units above itself and takes the player to the interior's
// "WarpPoint", where the interior's own inside door waits to lead back out; walking into the inside door
// takes the player back and destroys the interior. Only one interior exists at a time (the hub's
// `temp_room`).
//
// States by (isWarp, _resp): armed (true, false), waiting for the player to step out (false, true),
// inactive (false, false). A warp whose template or arrival point is missing stops at that step with
// an error in the log, and the player stays where it was.
#include "platform/engine/Component.hpp"

#include <string>

namespace qn {

class Animator;
class MeshRenderer;
class UI_element;

class Warp_Room : public Component {
 public:
    static void bind(Binder<Warp_Room>& b);

    Ref<GameObject> player;
    Ref<GameObject> Point1;
    Ref<GameObject> Point2;
    Ref<GameObject> intermediate_Warp_Room;
    Ref<GameObject> temp;
    std::string WarpName;
    Ref<MeshRenderer> Enter_Cicrle1;
    Ref<MeshRenderer> Enter_Cicrle2;
    bool spawn_in_zero_point = false;
    bool isIgnore_day_light = false;
    bool isWarp = false;
    bool _resp = false;

    void OnEnable() override;
    void Start() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    void Warp();
    Routine Warp_in_time(float timer);
    void Enable_warp(bool isEnable);
    void MeshWarp2_Disabled();
    void Special_For_ZORL3();

 private:
    UI_element* hub();
    void show_own_circle(bool on);
    void warp_out();
    void warp_in();
    void keep_street_light();

    Ref<Warp_Room> Warp2;
    Ref<Animator> a;
    Ref<UI_element> scr_UI_element;
};

}  // namespace qn
