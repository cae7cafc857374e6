/*
 * Builds small throwaway scenes for physics tests and records the contacts their objects report.
 * The test framework makes a new PhysicsTest, and with it a new App, for each test; SetUp then
 * empties the captured log. A test creates objects, hangs colliders and bodies on them through the
 * helpers, and moves time on with steps. A fixture that overrides SetUp must call this one first,
 * or its log checks may count earlier messages.
 */
#pragma once
// Small scenes for the physics tests: a fresh App, boxes and balls, and a probe that writes down every
// contact callback it receives.
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/SphereCollider.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qn::physics_test {

// Writes "<what> <other object>" for every callback.
struct ContactProbe : Component {
    std::vector<std::string> events;
    std::vector<Collision> collisions;  // enter and stay, as received
    void OnTriggerEnter(Collider* c) override { events.push_back("TriggerEnter " + c->object_name()); }
    void OnTriggerStay(Collider* c) override { ++trigger_stays; (void)c; }
    void OnTriggerExit(Collider* c) override { events.push_back("TriggerExit " + c->object_name()); }
    void OnCollisionEnter(const Collision& c) override {
        events.push_back("CollisionEnter " + c.game_object->name());
        collisions.push_back(c);
    }
    // Stays are only counted, so events holds just enters and exits in the order they came, and
    // collisions gains one entry per enter.
    void OnCollisionStay(const Collision& c) override { ++collision_stays; (void)c; }
    void OnCollisionExit(const Collision& c) override { events.push_back("CollisionExit " + c.game_object->name()); }
    int trigger_stays = 0;
    int collision_stays = 0;
};

class PhysicsTest : public ::testing::Test {
 protected:
    App app{{.seed = 1, .echo_log = false}};

    void SetUp() override { log_capture::clear(); }

    // The position is in world space even when a parent is given, because it is set after the
    // object is attached.
    GameObject* object(const std::string& name, Vec3 pos, Transform* parent = nullptr) {
        GameObject* go = app.create_object(name, parent);
        go->transform()->set_position(pos);
        return go;
    }
    // The size is the full edge length on each axis, while casts and overlaps take half extents.
    BoxCollider* box(GameObject* go, Vec3 size, bool trigger = false) {
        auto* c = go->add_component<BoxCollider>();
        c->set_size(size);
        c->set_is_trigger(trigger);
        return c;
    }
    SphereCollider* sphere(GameObject* go, float radius, bool trigger = false) {
        auto* c = go->add_component<SphereCollider>();
        c->set_radius(radius);
        c->set_is_trigger(trigger);
        return c;
    }
    // By default the body is moved by forces and falls; without a body, a collider stays static.
    Rigidbody* body(GameObject* go, bool kinematic = false, bool gravity = true) {
        auto* b = go->add_component<Rigidbody>();
        b->set_is_kinematic(kinematic);
        b->set_use_gravity(gravity);
        return b;
    }
    // A wide static floor whose top is at y = 0.
    GameObject* floor(const std::string& name = "Floor") {
        // The box is 1 thick and centred at -0.5, which puts its top at 0; it reaches 20 from the
        // origin along x and z.
        GameObject* go = object(name, {0, -0.5f, 0});
        box(go, {40, 1, 40});
        return go;
    }
    // Fixed steps of 0.02 s.
    void steps(int n) {
        // Fifty steps make one second of simulated time.
        for (int i = 0; i < n; ++i) app.step(0.02f);
    }
};

}  // namespace qn::physics_test
