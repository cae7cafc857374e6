/*
 * Builds in one constructor the scene that the mission tests share, and keeps pointers to the
 * parts they change or read. Classes are registered and the text language is chosen first, then
 * the objects are created and wired between begin_build and end_build. Tests add their own
 * missions afterwards and move time on with app.step or seconds(). The destructor resets Settings,
 * which is reached through static calls and would otherwise carry changes into the next world.
 */
#pragma once
// A city main camera with the hub's mission panel, talking balloon and fade, the orbit camera and a
// player with a phone in the hand: what the mission kit binds to.
#include "city/register.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/mission_panel/Mission_Message.hpp"
#include "core/register.hpp"
#include "missions/register.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/anim/AnimatorController.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"
#include "platform/render/Camera.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/carrying/IK_Manager.hpp"
#include "player/register.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qn::test {

// An owner of a text kit that counts its skips.
class Talker : public Component {
 public:
    static void bind(Binder<Talker>& b) {
        b.field("message_manager", &Talker::message_manager);
        b.op("Skip_talk", &Talker::Skip_talk);
    }
    Mission_Message message_manager;
    int skips = 0;
    void Skip_talk() { ++skips; }
};

struct MissionWorld {
    // The objects behind the raw pointers below are created through app, and nothing here deletes
    // them. The seed is fixed so that runs can be repeated.
    App app{{.seed = 5, .echo_log = false}};
    GameObject* cam = nullptr;
    UI_element* hub = nullptr;
    PlayerCamera* orbit = nullptr;
    GameObject* player = nullptr;
    GameObject* phone = nullptr;
    Animator* panel = nullptr;
    Animator* fade = nullptr;
    GameObject* balloon = nullptr;
    GameObject* skip_button = nullptr;
    Image* portrait = nullptr;

    MissionWorld() {
        register_platform_classes();
        register_core_classes();
        register_player_classes();
        register_city_classes();
        register_missions_classes();
        LocalizationService::set_texts_dir(std::string(QUENNEL_DATA_DIR) + "/texts");
        LocalizationService::set_language("en");
        app.begin_build();
        player = app.create_object("Player");
        // Away from the school door and the start points that the tests use, so a player that was
        // moved can be told from one that kept its place.
        player->transform()->set_position({10, 0, 5});
        auto* body = player->add_component<Animator>();
        body->controller = Resources::load<AnimatorController>("Animators/Player");
        phone = app.create_object("Phone", player->transform());
        // Hidden from the start, so that finding it active later shows that something brought it
        // out.
        phone->set_active(false);
        player->add_component<IK_Manager>()->phone = phone;

        cam = app.create_object("Main Camera");
        cam->set_tag("MainCamera");
        cam->add_component<Camera>();
        orbit = cam->add_component<PlayerCamera>();
        orbit->target = player->transform();
        GameObject* canvas = ui("Canvas", cam);
        GameObject* message = ui("Message", canvas);
        panel = message->add_component<Animator>();
        panel->controller = Resources::load<AnimatorController>("Animators/Message");
        // The text hangs two levels below the canvas. TutorialWorld climbs two parents from it to
        // find the canvas, so another level in between would give it the wrong object.
        Text* message_text = ui("Text", message)->add_component<Text>();
        balloon = ui("Talking", canvas);
        balloon->set_active(false);
        Text* talking_text = ui("Text", balloon)->add_component<Text>();
        skip_button = ui("Button_skip", balloon);
        ui("Text", skip_button)->add_component<Text>();
        portrait = ui("image_talker", balloon)->add_component<Image>();
        GameObject* fade_go = ui("Fade", canvas);
        fade = fade_go->add_component<Animator>();
        fade->controller = Resources::load<AnimatorController>("Animators/Fade");
        hub = cam->add_component<UI_element>();
        hub->text_message = message_text;
        hub->text_talking = talking_text;
        hub->anim_image_warp = fade;
        hub->player = player;
        cam->add_component<GameUI>();
        app.end_build();
    }
    ~MissionWorld() { Settings::reset(); }

    // Creates the object with a RectTransform instead of a plain Transform, which is what makes
    // casting its transform() to RectTransform* valid. The parent must not be null, as it is
    // dereferenced here.
    GameObject* ui(const char* name, GameObject* parent) {
        return app.create_object_with_transform(name, ClassRegistry::of<RectTransform>(), parent->transform());
    }
    Text* message_text() const { return hub->text_message.get(); }
    Text* talking_text() const { return hub->text_talking.get(); }
    bool panel_in(const char* state) const { return panel->GetCurrentAnimatorStateInfo(0).IsName(state); }
    // Runs whole frames. Adding 0.5 rounds the count, so a quotient that comes out just under a
    // whole number loses no frame: 1.9 s at 1/60 gives 114 frames. A length of 0 runs none, which
    // the launch cases of the story tests rely on.
    void seconds(float s, float dt = 1.0f / 60) {
        const int n = static_cast<int>(s / dt + 0.5f);
        for (int i = 0; i < n; ++i) app.step(dt);
    }
};

}  // namespace qn::test
