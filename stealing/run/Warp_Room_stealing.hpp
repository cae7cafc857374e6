#pragma once
// The door pair of a house to rob. The street door belongs to the night's mission and creates the
// house's interior from "Prefabs/Rooms_Stealing/<WarpName>" 1000 units above itself at the first entry;
// the interior stays loaded, so a picked lock or a taken item stays as left, until the mission ends.
// The inside door (empty `WarpName`) sits at the interior's "WarpPoint" and leads back out. Entering a
// house marks it as the one the cops come to.
//
// States by (isWarp, _resp): armed (true, false), waiting for the player to walk 2 units away (false,
// true). A pass always disarms the door on the far side, so the player is not sent straight back.
#include "platform/engine/Component.hpp"

#include <string>
#include <vector>

namespace qn {

class Animator;
class Collider;
class Renderer;

class Warp_Room_stealing : public Component {
 public:
    static void bind(Binder<Warp_Room_stealing>& b);

    Ref<GameObject> player;
    Ref<Transform> Point1;
    Ref<Transform> Point2;
    Ref<Transform> intermediate_Warp_Room;
    Ref<Warp_Room_stealing> Warp2;
    Ref<GameObject> temp;
    std::string WarpName;
    Ref<Animator> a;
    Ref<Renderer> Enter_Cicrle1;
    Ref<Renderer> Enter_Cicrle2;
    bool isWarp = false;
    bool _resp = false;
    int id_warp = 0;
    std::vector<Ref<Transform>> cop_points;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;

    void Warp();
    Routine Warp_in_time(float timer);
    void MeshWarp2_Disabled();
    void Destroy_room();

 private:
    void warp_out();
    void warp_in();
};

}  // namespace qn
