#pragma once
// The city's HUD as the lock mini-games use it: the canvas, the HUD area with the money text, the
// on-foot control panel, the hub and the HUD hub, and a player who can put things down.
#include "platform/input/Input.hpp"
#include "platform/prefs/Prefs.hpp"
#include "stealing/register.hpp"
#include "tests/missions/mission_world.hpp"

namespace qn::test {

// A text module that shows `text` as it stands (no key to look up).
inline Localization_module words(const char* text) {
    Localization_module m;
    m.name = text;
    return m;
}

struct LockWorld {
    MissionWorld w;
    GameObject* canvas = nullptr;
    GameObject* hud = nullptr;
    GameObject* controls = nullptr;
    GameUI* game_ui = nullptr;

    LockWorld() {
        register_stealing_classes();
        canvas = w.cam->transform()->find("Canvas")->game_object();
        hud = w.ui("HUD", canvas);
        w.hub->text_player_money = w.ui("Money", hud)->add_component<Text>();
        controls = w.ui("Player_controls", hud);
        game_ui = w.cam->get_component<GameUI>();
        game_ui->panels.playerControl = controls;
        InputDriver::release_all();
    }
    ~LockWorld() { InputDriver::release_all(); }

    GameObject* ui(const char* name, GameObject* parent) { return w.ui(name, parent); }
    void frame() { w.app.step(1.0f / 60); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
};

}  // namespace qn::test
