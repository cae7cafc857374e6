/*
 * Builds and tears down the world that player tests share. The constructor registers the classes,
 * creates the ground, camera and player in that order and joins them; tests then advance time with
 * frames or seconds and read the public pointers. The destructor resets state that lives outside
 * the App, so one test does not affect the next.
 */
#pragma once
// A small world for the walking player: a ground piece, the main camera with the input hub and the
// orbit camera, and the player template, all built in code from the game's own data.
#include "core/needs/Needs.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/input/Input.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/register.hpp"
#include "platform/render/Camera.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/Text.hpp"
#include "platform/vehicles/VehicleInputHub.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/register.hpp"
#include "player/walking/ThirdPersonCharacter.hpp"
#include "player/walking/ThirdPersonUserControl.hpp"
#include "stealing/register.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qn::test {

struct PlayerWorld {
    std::unique_ptr<App> app;
    GameObject* player = nullptr;
    ThirdPersonUserControl* control = nullptr;
    ThirdPersonCharacter* character = nullptr;
    GameObject* camera_object = nullptr;
    PlayerCamera* orbit = nullptr;
    VehicleInputHub* hub = nullptr;
    Text* tired_text = nullptr;

    // Without a camera, camera_object, hub and orbit stay null.
    explicit PlayerWorld(const std::string& ground = "Asphalt", bool with_camera = true) {
        app = std::make_unique<App>(AppOptions{.seed = 1, .echo_log = false});
        // Registration comes before the templates are instantiated, because their components are
        // created from registered classes.
        register_platform_classes();
        register_player_classes();
        // The player's template carries the police's hold on him too.
        register_stealing_classes();
        // Tests that search the log then see only what this world writes.
        log_capture::clear();
        if (GameObject* g = instantiate(Resources::load_template("Prefabs/Ground/" + ground)))
            g->transform()->set_position({0, 0, 0});
        if (with_camera) {
            camera_object = app->create_object("Main Camera");
            camera_object->set_tag("MainCamera");
            camera_object->add_component<Camera>();
            hub = camera_object->add_component<VehicleInputHub>();
        }
        player = instantiate(Resources::load_template("Prefabs/Player/Player"), Vec3{0, 0.05f, 0}, Quat(1, 0, 0, 0));
        // A missing player template leaves control, character, tired_text and orbit null, and
        // animator() may not be called.
        if (!player) return;
        control = player->get_component<ThirdPersonUserControl>();
        character = player->get_component<ThirdPersonCharacter>();
        GameObject* text = app->create_object("Tired_text");
        tired_text = text->add_component<Text>();
        control->localization_module.text_target = {tired_text};
        if (with_camera) {
            // Added only now, because its target is the player created above.
            orbit = camera_object->add_component<PlayerCamera>();
            orbit->target = player->transform();
            orbit->add_time_to_forvard = 3;
        }
    }
    // Runs before the members are destroyed, so the app still exists here.
    ~PlayerWorld() {
        Needs::reset_shared();
        Settings::reset();
    }

    void frames(int n, float dt = 1 / 60.f) {
        for (int i = 0; i < n; ++i) app->step(dt);
    }
    // Rounds to the nearest frame, so that a quotient such as 155.99 still gives the 156 frames of
    // 2.6 s.
    void seconds(float s, float dt = 1 / 60.f) { frames(static_cast<int>(s / dt + 0.5f), dt); }
    Animator* animator() const { return player->get_component<Animator>(); }
};

}  // namespace qn::test
