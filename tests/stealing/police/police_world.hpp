/*
 * Builds the scene that the police tests share on top of StealingWorld. The constructor puts
 * everything in place with the button, the arrest panel, the vehicle camera and the gray effect
 * switched off, then runs one frame. After that, cop() adds chasers and grabbed() tells whether
 * one has the player. Tests turn on what they need or wait for the game to do it.
 */
#pragma once
// A night's world with the police: the player as a cop's target (turn queue, police animations, the
// walking controller's stamina), the vehicle camera, the arrest screen with its release points, and
// cops on foot that chase by root motion.
#include "platform/anim/AnimatorController.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/render/GrayscaleEffect.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "player/walking/ThirdPersonUserControl.hpp"
#include "stealing/police/Police_Movement_AI.hpp"
#include "stealing/police/Police_victim.hpp"
#include "stealing/police/Ticket_system.hpp"
#include "stealing/police/Wasted.hpp"
#include "tests/stealing/stealing_world.hpp"

namespace qn::test {

struct PoliceWorld : StealingWorld {
    Ticket_system* queue = nullptr;
    Police_victim* victim = nullptr;
    ThirdPersonUserControl* control = nullptr;
    VehicleCamera* vehicle_cam = nullptr;
    GrayscaleEffect* gray = nullptr;
    Wasted* wasted = nullptr;
    GameObject* button = nullptr;
    GameObject* gameplay = nullptr;
    GameObject* release_player = nullptr;
    GameObject* release_car = nullptr;

    PoliceWorld() {
        queue = player->add_component<Ticket_system>();
        control = player->add_component<ThirdPersonUserControl>();
        victim = player->add_component<Police_victim>();
        GameObject* canvas = cam->transform()->find("Canvas")->game_object();
        button = ui("Button_police", canvas);
        // Hidden at first, so a test that finds it active knows that a grab has shown it.
        button->set_active(false);
        victim->button_police = button;
        vehicle_cam = cam->add_component<VehicleCamera>();
        vehicle_cam->set_enabled(false);
        gray = cam->add_component<GrayscaleEffect>();
        gray->set_enabled(false);
        gameplay = ui("HUD", canvas);
        GameObject* panel = ui("Panel_wasted", canvas);
        panel->set_active(false);
        wasted = panel->add_component<Wasted>();
        panel->add_component<Animator>()->controller = Resources::load<AnimatorController>("Animators/Police/Wasted");
        // The arrest slows and then stops game time, so the panel has to animate on unscaled time
        // or it would freeze with the game.
        panel->get_component<Animator>()->updateMode = AnimatorUpdateMode::UnscaledTime;
        wasted->GamePlay = gameplay;
        release_player = app.create_object("Release");
        // Both release points lie far from where the player and the chases are, so a release shows
        // clearly in the positions.
        release_player->transform()->set_position({-40, 0, 0});
        release_car = app.create_object("Car_release");
        release_car->transform()->set_position({-45, 0, 3});
        wasted->posPlayer_after_arrest = release_player->transform();
        wasted->posCar_arrest = release_car->transform();
        hub->panel_wasted = panel->get_component<RectTransform>();
        app.step(1.0f / 60);
    }

    // A cop on foot at `offset` from the player, chasing him.
    Police_Movement_AI* cop(Vec3 offset, float detect = 0) {
        GameObject* go = app.create_object("Cop");
        go->transform()->set_position(player->transform()->position() + offset);
        auto* body = go->add_component<Rigidbody>();
        // Without gravity the cop keeps the height it was placed at.
        body->set_use_gravity(false);
        go->add_component<CapsuleCollider>();
        go->add_component<Animator>()->controller = Resources::load<AnimatorController>("Animators/Police/Cop");
        auto* entry = go->add_component<Ticket_system>();
        // Marks this Ticket_system as a cop's entry; the one on the player serves as the queue.
        entry->isTicket_person = true;
        auto* ai = go->add_component<Police_Movement_AI>();
        ai->ticket_system = entry;
        // This is a squared distance, so 25 reaches 5 units, and the default of 0 sets no limit.
        ai->detect_distance = detect;
        // Sent last, when the entry and the AI are both on the object and filled in. It ties the
        // cop to the player and to his queue.
        go->send_message("Take_target_ticket", Arg(player->transform()));
        return ai;
    }
    // The flag has the opposite sense: it is true while the cop is still free to grab and false
    // once it has done so.
    bool grabbed(const Police_Movement_AI* c) const { return !c->isCanInteraction; }
};

}  // namespace qn::test
