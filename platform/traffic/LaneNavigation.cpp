/*
 * Keeps a car's place on the waypoint graph as a pair, the waypoint ahead and the one behind, plus
 * a target copied from the position of the one ahead. place_at and join set the pair; advance
 * shifts it forward through pick_next, and calls join itself when the current index is not valid.
 * Once the dead-end flag is set, advance stays put until place_at or join clears it.
 */
#include "platform/traffic/LaneNavigation.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/traffic/TrafficNetwork.hpp"

namespace qn {

void LaneNavigation::bind(Binder<LaneNavigation>& b) {
    b.field("network", &LaneNavigation::network);
    b.field("current_waypoint", &LaneNavigation::current_waypoint);
    b.field("previous_waypoint", &LaneNavigation::previous_waypoint);
    b.field("reach_distance", &LaneNavigation::reach_distance);
}

void LaneNavigation::Start() { net(); }

TrafficNetwork* LaneNavigation::net() {
    if (!network) network = TrafficNetwork::find();
    return network.get();
}

void LaneNavigation::place_at(int from) {
    TrafficNetwork* n = net();
    dead_end_ = false;
    if (!n || !n->is_waypoint(from)) {
        current_waypoint = -1;
        return;
    }
    previous_waypoint = from;
    current_waypoint = n->pick_next(from);
    // With no way on, the start waypoint becomes its own target, and advance returns false from
    // the first call.
    if (current_waypoint < 0) {
        current_waypoint = from;
        dead_end_ = true;
    }
    target_ = n->waypoints[current_waypoint].position;
}

void LaneNavigation::join(Vec3 position) {
    TrafficNetwork* n = net();
    if (!n || n->waypoints.empty()) return;
    current_waypoint = n->nearest_waypoint(position);
    previous_waypoint = -1;
    dead_end_ = false;
    // A nearest waypoint behind the car is already passed.
    const int next = n->pick_next(current_waypoint);
    if (next >= 0 && glm::dot(n->waypoints[current_waypoint].position - position, transform()->forward()) < 0) {
        previous_waypoint = current_waypoint;
        current_waypoint = next;
    }
    target_ = n->waypoints[current_waypoint].position;
}

bool LaneNavigation::advance(Vec3 position, int hold_at) {
    TrafficNetwork* n = net();
    if (!n || n->waypoints.empty()) return false;
    if (!n->is_waypoint(current_waypoint)) join(position);
    // A few hops at most per step: waypoints closer together than the reach would otherwise loop.
    for (int hop = 0; hop < 4 && !dead_end_ && current_waypoint != hold_at; ++hop) {
        const Vec3 wp = n->waypoints[current_waypoint].position;
        Vec3 to = wp - position;
        // Height is ignored: with a reach of 4, a waypoint 3 m ahead and 2 m aside counts, as 13 <
        // 16.
        to.y = 0;
        bool reached = glm::dot(to, to) < reach_distance * reach_distance;
        if (!reached && n->is_waypoint(previous_waypoint)) {
            // Passed it: the waypoint lies behind the car along its segment.
            Vec3 seg = wp - n->waypoints[previous_waypoint].position;
            seg.y = 0;
            // For a segment from z = 0 to z = 10 and a car at z = 11, the product is 10 * -1, so
            // the waypoint counts as passed however far aside the car is.
            reached = glm::dot(seg, to) < 0;
        }
        if (!reached) break;
        const int next = n->pick_next(current_waypoint);
        if (next < 0) {
            dead_end_ = true;
            break;
        }
        previous_waypoint = current_waypoint;
        current_waypoint = next;
    }
    target_ = n->waypoints[current_waypoint].position;
    return !dead_end_;
}

}  // namespace qn
