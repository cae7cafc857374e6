#pragma once
// What the lock mini-games share of the HUD: the hubs on the main camera, docking a panel into the HUD
// and back, the control panels hidden while a mini-game is up.
#include "platform/math/Types.hpp"

namespace qn {

class GameObject;
class GameUI;
class Transform;
class UI_element;

namespace lock_hud {

UI_element* hub();
GameUI* game_ui();
// The parent of the HUD's money text (the HUD area), and its parent in turn (the HUD canvas).
Transform* hud_area();
Transform* hud_canvas();
// Makes `panel` a child of `parent` at `sibling` (-1: last), with the given scale, local position,
// anchored position and size delta zero, and shows it. Logs and does nothing without either.
void dock(GameObject* panel, Transform* parent, int sibling, float scale, const char* who);
// Hides `panel` and makes it a child of `owner` again, so that it goes with the mini-game's object.
void undock(GameObject* panel, Transform* owner);
void hide_controls(bool on);

}  // namespace lock_hud
}  // namespace qn
