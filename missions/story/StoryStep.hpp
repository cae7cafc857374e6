#pragma once
// What the story missions share: the hand-over to the next story step, and the scene pieces they
// reach on the hub and the HUD.
#include <string>

namespace qn {

class CarController;
class GameObject;
class Transform;
class UI_element;

namespace story_step {

// Reads "Story_mission", writes it plus 1 and asks the story chain on the main camera for the next
// step (a receiver is required).
void advance(const char* who);
// The scripted taxi at `at`: scripted drive, sat in as a passenger, endless fuel, off the map.
CarController* make_taxi(const Transform* at, const char* who);
// The HUD's movement joystick (a child of the on-foot control panel); none without.
GameObject* movement_joystick();
void fade(UI_element* hub, const char* state);
void put_at(Transform* who, const Transform* where);

}  // namespace story_step

}  // namespace qn
