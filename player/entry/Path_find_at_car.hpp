#pragma once
// The short walk that takes a character from where it stands around a vehicle to one of its doors
// without crossing the body, from the vehicle's six path points: front-left, front-right, rear-right
// and rear-left corners, then the left and the right door. The route goes to the callback before the
// call returns; a list of fewer than six points gives no route (logged) and the call returns false.
#include "platform/engine/Object.hpp"

#include <functional>
#include <vector>

namespace qn {

class Transform;

class Path_find_at_car {
 public:
    using Route = std::vector<Ref<Transform>>;
    using Callback = std::function<void(Route route, bool right_door)>;

    enum Point { FrontLeft = 0, FrontRight = 1, RearRight = 2, RearLeft = 3, LeftDoor = 4, RightDoor = 5 };
    enum Quadrant { QFrontLeft, QFrontRight, QRearRight, QRearLeft };

    // The nearer usable door (a door is usable while its point's object is active).
    static bool GetIn(const std::vector<Ref<Transform>>& points, Transform* car, Transform* seeker, const Callback& cb);
    static bool GetIn_Right_door(const std::vector<Ref<Transform>>& points, Transform* car, Transform* seeker,
                                 const Callback& cb);
    static bool GetIn_Left_door(const std::vector<Ref<Transform>>& points, Transform* car, Transform* seeker,
                                const Callback& cb);
    // [corner, door] when the corner is strictly nearer to the seeker than the door, else [door].
    static Route comparable_path_points(Transform* corner, Transform* door, Transform* seeker);

    static Quadrant quadrant(Transform* car, Transform* seeker);
};

}  // namespace qn
