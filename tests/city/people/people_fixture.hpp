/*
 * Each test gets its own App, and the order of construction matters: the App exists first, classes
 * are registered next, the captured log is emptied, and only then are objects made. Time moves
 * only through frames, which seconds and run_until both call, so a test sees a fixed, repeatable
 * step. The object pointers handed out are not owned by the caller.
 */
#pragma once
// A small world for the people of the town: a fresh App with the platform's, the player's and the
// city's classes, a flat ground, and helpers to step time and make marker points.
#include "city/register.hpp"
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/register.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "player/register.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qn::test {

struct PeopleWorld {
    std::unique_ptr<App> app;

    explicit PeopleWorld(bool ground = true) {
        app = std::make_unique<App>(AppOptions{.seed = 3, .echo_log = false});
        register_platform_classes();
        register_player_classes();
        register_city_classes();
        log_capture::clear();
        if (!ground) return;
        GameObject* g = app->create_object("Ground");
        g->set_tag("Asphalt");
        g->transform()->set_position({0, -0.5f, 0});
        // One metre thick and centred at y = -0.5, so the walking surface lies at y = 0.
        g->add_component<BoxCollider>()->set_size({200, 1, 200});
    }
    GameObject* point(const char* name, Vec3 at, float yaw = 0) {
        GameObject* p = app->create_object(name);
        p->transform()->set_position_and_rotation(at, euler(0, yaw, 0));
        return p;
    }
    GameObject* spawn(const char* path, Vec3 at, float yaw = 0) {
        GameObject* go = instantiate(Resources::load_template(path), at, euler(0, yaw, 0));
        if (!go)
            for (const LogLine& l : log_capture::lines()) ADD_FAILURE() << l.text;
        return go;
    }
    void frames(int n, float dt = 1 / 60.f) {
        for (int i = 0; i < n; ++i) app->step(dt);
    }
    // Adding 0.5 rounds to the nearest frame: a quotient of 17.9999 still gives 18 frames, not 17.
    void seconds(float s, float dt = 1 / 60.f) { frames(static_cast<int>(s / dt + 0.5f), dt); }
    // The condition is tested before each frame and once after the last, so one already true costs
    // no time.
    bool run_until(const std::function<bool()>& done, float max_seconds) {
        for (int i = 0; i < static_cast<int>(max_seconds * 60); ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
};

}  // namespace qn::test
