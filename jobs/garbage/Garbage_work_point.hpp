#pragma once
// One rubbish container of the garbage round: the container, its map mark and rubbish, the truck's
// parking spot beside it (active while the point is in the current set) and the container's home pose.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"
#include "platform/math/Types.hpp"

namespace qn {

class GameObject;
class Radar_target;

struct Garbage_work_point {
    static void bind(RecordBinder<Garbage_work_point>& b);

    Ref<GameObject> container;
    Ref<Radar_target> radar_target;
    Ref<GameObject> garbage;
    Ref<GameObject> parking_place;
    Vec3 pos_container{0, 0, 0};
    Quat rot_container{1, 0, 0, 0};
};

}  // namespace qn
