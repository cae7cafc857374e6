/*
 * Sets up a complete running scene in one constructor, so that a test only has to add the service
 * it looks at. Classes and texts are made ready first; then the objects are created and the hub,
 * the HUD, the dashboard and the needs are linked by hand. After that a test adds its widgets with
 * ui() and moves time with seconds(), which steps the app in fixed slices. The captured log and
 * the settings outlive a world, so the log is cleared at the start and the settings are reset at
 * the end.
 */
#pragma once
// A small city around the paid services: the main camera with the hub, the HUD and its money layer, the
// fade, the orbit camera on a walking player who wears `Player_body`, the needs, and the dashboard.
#include "city/register.hpp"
#include "core/aims/Objectives_manager.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/register.hpp"
#include "missions/register.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/anim/AnimatorController.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/register.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/clothing/Player_body.hpp"
#include "player/register.hpp"
#include "player/vehicles/DashboardInputs.hpp"
#include "player/walking/ThirdPersonCharacter.hpp"
#include "player/walking/ThirdPersonUserControl.hpp"

#include <string>

namespace qn::test {

// The pointers lead to objects made through app; tests read and change them directly but don't
// delete them.
struct ServiceWorld {
    // The fixed seed makes runs repeatable. With the echo off, log lines can still be found
    // through log_capture.
    App app{{.seed = 3, .echo_log = false}};
    GameObject* cam = nullptr;
    UI_element* hub = nullptr;
    GameUI* hud = nullptr;
    PlayerCamera* orbit = nullptr;
    GameObject* player = nullptr;
    ThirdPersonUserControl* walk = nullptr;
    Player_body* body = nullptr;
    GameObject* layer = nullptr;
    GameObject* calls = nullptr;
    Animator* fade = nullptr;
    Objectives_manager* needs = nullptr;
    DashboardInputs* dash = nullptr;

    // Registration has to come before the first object, since ui() looks up RectTransform in the
    // class registry.
    ServiceWorld() {
        register_platform_classes();
        register_core_classes();
        register_player_classes();
        register_city_classes();
        register_missions_classes();
        LocalizationService::set_texts_dir(std::string(QUENNEL_DATA_DIR) + "/texts");
        // The language is fixed because tests compare whole texts.
        LocalizationService::set_language("en");
        // Without this, a search in the log could match a line from an earlier test.
        log_capture::clear();
        app.begin_build();
        GameObject* ground = app.create_object("Ground");
        // With a height of 1 the ground's surface lies at y = 0; it reaches 200 units each way.
        ground->transform()->set_position({0, -0.5f, 0});
        ground->add_component<BoxCollider>()->set_size({400, 1, 400});
        player = app.create_object("Player");
        player->set_tag("Player");
        // Kinematic, so gravity doesn't pull the player down when a test places it in a room 1000
        // units up.
        player->add_component<Rigidbody>()->set_is_kinematic(true);
        player->add_component<CapsuleCollider>();
        player->add_component<Animator>()->controller = Resources::load<AnimatorController>("Animators/Player");
        player->add_component<ThirdPersonCharacter>();
        walk = player->add_component<ThirdPersonUserControl>();
        GameObject* figure = app.create_object("Figure", player->transform());
        GameObject* head = app.create_object("Head", player->transform());
        head->transform()->set_local_position({0, 1.7f, 0});
        body = player->add_component<Player_body>();
        body->mesh = figure->add_component<SkinnedMeshRenderer>();
        body->pos_Head = head->transform();

        cam = app.create_object("Main Camera");
        cam->set_tag("MainCamera");
        cam->add_component<Camera>();
        orbit = cam->add_component<PlayerCamera>();
        orbit->target = player->transform();
        GameObject* canvas = ui("Canvas", cam);
        layer = ui("HUD", canvas);
        Text* money = ui("Money", layer)->add_component<Text>();
        Text* money_add = ui("Money_add", layer)->add_component<Text>();
        fade = ui("Fade", canvas)->add_component<Animator>();
        fade->controller = Resources::load<AnimatorController>("Animators/Fade");
        calls = ui("Calls", canvas);
        // No call is open at the start, so a service's phone surcharge has to be asked for by the
        // test.
        calls->set_active(false);
        GameObject* d = ui("Dashboard", layer);
        d->set_active(false);
        dash = d->add_component<DashboardInputs>();
        hub = cam->add_component<UI_element>();
        hub->text_player_money = money;
        hub->text_player_money_add = money_add;
        hub->anim_image_warp = fade;
        hub->player = player;
        // -1 has every bit set and so means all layers; 1 is layer 0 alone.
        hub->layer_masks = {-1, 1};
        hud = cam->add_component<GameUI>();
        hud->panels.phone_calls = calls;
        hud->scr_DashboardInputs = dash;
        GameObject* n = app.create_object("Needs", cam->transform());
        needs = n->add_component<Objectives_manager>();
        // The needs' own clock stays out of the way: only what the services give is looked at.
        needs->set_enabled(false);
        hub->scr_Objectives_manager = needs;
        app.end_build();
    }
    // Keeps settings changed by one test from reaching the next.
    ~ServiceWorld() { Settings::reset(); }

    // The object gets a RectTransform in place of the plain transform. The parent is dereferenced
    // and must not be null.
    GameObject* ui(const char* name, GameObject* parent) {
        return app.create_object_with_transform(name, ClassRegistry::of<RectTransform>(), parent->transform());
    }
    void seconds(float s, float dt = 1.0f / 50) {
        // Adding 0.5 rounds to the nearest step count, so 0.1 s at 1/50 gives 5 steps even if the
        // division lands just below 5. dt must be above zero.
        const int n = static_cast<int>(s / dt + 0.5f);
        for (int i = 0; i < n; ++i) app.step(dt);
    }
};

}  // namespace qn::test
