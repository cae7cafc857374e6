/*
 * Before each test a small scene is wired up in a fixed order: classes are registered before any
 * component is added, the player is made before the camera that refers to it, and the camera
 * object is switched on last. The test framework builds a new fixture, and so a new App, for each
 * test. A derived fixture that overrides SetUp must call this one first, or its pointers stay
 * null.
 */
#pragma once
// A fresh App with the main camera the room editor and the property look for (camera, hub with its money
// text under a HUD canvas, an orbit camera that follows the player) and the player.
#include "city/register.hpp"
#include "core/hub/OrbitCameraLink.hpp"
#include "core/hub/UI_element.hpp"
#include "core/register.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/register.hpp"
#include "platform/render/Camera.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "player/register.hpp"

#include <gtest/gtest.h>

namespace qn::test {

class FakeOrbit : public OrbitCameraLink {
 public:
    // Nothing is bound by name; player is assigned directly in SetUp.
    static void bind(Binder<FakeOrbit>&) {}
    Ref<Transform> player;
    Transform* followed() const override { return player.get(); }
};

class PropertyWorld : public ::testing::Test {
 protected:
    App app{{.seed = 1, .echo_log = false}};
    GameObject* cam = nullptr;
    UI_element* hub = nullptr;
    FakeOrbit* orbit = nullptr;
    GameObject* player = nullptr;
    GameObject* hud = nullptr;

    void SetUp() override {
        register_platform_classes();
        register_core_classes();
        register_player_classes();
        register_city_classes();
        // None of the register functions above knows this test class, and it has to be registered
        // before the camera receives it.
        ClassRegistry::instance().add<FakeOrbit>("FakeOrbit");
        log_capture::clear();
        player = app.create_object("Player");
        player->set_tag("Player");
        player->add_component<CapsuleCollider>();
        // Kinematic, because this world has no ground and gravity would otherwise pull the player
        // down.
        player->add_component<Rigidbody>()->set_is_kinematic(true);
        cam = app.create_object("Main Camera");
        cam->set_tag("MainCamera");
        // Kept inactive while its parts are added and linked, so that they do not start with the
        // money text or the followed player still unset.
        cam->set_active(false);
        cam->add_component<Camera>();
        GameObject* canvas = ui("Canvas", cam->transform());
        canvas->add_component<Canvas>();
        hud = ui("HUD", canvas->transform());
        GameObject* money = ui("Money", hud->transform());
        hub = cam->add_component<UI_element>();
        hub->text_player_money = money->add_component<Text>();
        orbit = cam->add_component<FakeOrbit>();
        orbit->player = player->transform();
        cam->set_active(true);
    }
    GameObject* ui(const char* name, Transform* parent) {
        // The transform's class is chosen at creation, as UI objects need a RectTransform instead
        // of the plain one.
        return app.create_object_with_transform(name, ClassRegistry::of<RectTransform>(), parent);
    }
    void frames(int n) {
        // Fifty frames make one second here: 40 frames are 0.8 s, still inside a clip of length 1.
        for (int i = 0; i < n; ++i) app.step(1 / 50.f);
    }
};

}  // namespace qn::test
