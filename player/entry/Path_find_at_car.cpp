/*
 * Works out a route of one to three path points to a vehicle door and hands it to the callback. A
 * door request checks the points, sorts the seeker into a quarter of the vehicle's local space,
 * then goes straight along the near side or round the front or rear end. The general request only
 * chooses the door and passes the work on. Nothing is kept between calls.
 */
#include "player/entry/Path_find_at_car.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"

namespace qn {

namespace {

// Looks at the first six entries only; a longer list passes. The size test must come before the
// loop, which indexes without checking.
bool usable(const std::vector<Ref<Transform>>& points, Transform* car, Transform* seeker) {
    if (points.size() < 6 || !car || !seeker) {
        log_error("Path_find_at_car: a vehicle needs six path points, a transform and a seeker ({} points)", points.size());
        return false;
    }
    for (size_t i = 0; i < 6; ++i)
        if (!points[i]) {
            log_error("Path_find_at_car: path point {} of '{}' is missing", i, car->game_object()->name());
            return false;
        }
    return true;
}

using Route = Path_find_at_car::Route;

// For a seeker at the front left bound for the right door this gives points 0, 1 and 5, so the
// walk passes both front corners.
Route around(const std::vector<Ref<Transform>>& p, int a, int b, int door) { return {p[a], p[b], p[door]}; }

}  // namespace

Path_find_at_car::Quadrant Path_find_at_car::quadrant(Transform* car, Transform* seeker) {
    // Local space makes the result independent of the vehicle's heading. The borders overlap and
    // the first match wins: x = 0, z = 2 is front left, while x = 0, z = -2 is rear right.
    const Vec3 l = car->inverse_transform_point(seeker->position());
    if (l.x <= 0 && l.z >= 0) return QFrontLeft;
    if (l.x >= 0 && l.z >= 0) return QFrontRight;
    if (l.x >= 0 && l.z <= 0) return QRearRight;
    return QRearLeft;
}

Route Path_find_at_car::comparable_path_points(Transform* corner, Transform* door, Transform* seeker) {
    const Vec3 s = seeker->position();
    const Vec3 dc = corner->position() - s, dd = door->position() - s;
    // Squared lengths give the same order without a root: a corner 2 away and a door 3 away
    // compare as 4 < 9, so the corner comes first.
    if (glm::dot(dc, dc) < glm::dot(dd, dd)) return {corner, door};
    return {door};
}

bool Path_find_at_car::GetIn_Right_door(const std::vector<Ref<Transform>>& p, Transform* car, Transform* seeker,
                                        const Callback& cb) {
    if (!usable(p, car, seeker)) return false;
    Route r;
    switch (quadrant(car, seeker)) {
        case QFrontLeft: r = around(p, FrontLeft, FrontRight, RightDoor); break;
        case QFrontRight: r = comparable_path_points(p[FrontRight], p[RightDoor], seeker); break;
        case QRearRight: r = comparable_path_points(p[RearRight], p[RightDoor], seeker); break;
        case QRearLeft: r = around(p, RearLeft, RearRight, RightDoor); break;
    }
    if (cb) cb(std::move(r), true);
    return true;
}

bool Path_find_at_car::GetIn_Left_door(const std::vector<Ref<Transform>>& p, Transform* car, Transform* seeker,
                                       const Callback& cb) {
    if (!usable(p, car, seeker)) return false;
    Route r;
    switch (quadrant(car, seeker)) {
        case QFrontLeft: r = comparable_path_points(p[FrontLeft], p[LeftDoor], seeker); break;
        case QFrontRight: r = around(p, FrontRight, FrontLeft, LeftDoor); break;
        case QRearRight: r = around(p, RearRight, RearLeft, LeftDoor); break;
        case QRearLeft: r = comparable_path_points(p[RearLeft], p[LeftDoor], seeker); break;
    }
    if (cb) cb(std::move(r), false);
    return true;
}

bool Path_find_at_car::GetIn(const std::vector<Ref<Transform>>& p, Transform* car, Transform* seeker, const Callback& cb) {
    if (!usable(p, car, seeker)) return false;
    const bool left = p[LeftDoor]->game_object()->active_self();
    const bool right = p[RightDoor]->game_object()->active_self();
    const Quadrant q = quadrant(car, seeker);
    // Without a usable left door the right one is taken, active or not.
    if (!left) return GetIn_Right_door(p, car, seeker, cb);
    if (!right) return GetIn_Left_door(p, car, seeker, cb);
    // With both doors active, the seeker's own side decides, so this choice never leads round an
    // end of the vehicle.
    if (q == QFrontLeft || q == QRearLeft) return GetIn_Left_door(p, car, seeker, cb);
    return GetIn_Right_door(p, car, seeker, cb);
}

}  // namespace qn
