#pragma once
// The services' panels open on the HUD: at run time they move to the front of the HUD layer that holds
// the money counter (the parent of the hub's money text) and back under their owner when closed.
namespace qn {

class GameObject;
class UI_element;

// Makes `panel` the first child of the money counter's layer at scale 1; false, with a log line naming
// `owner`, when the hub has no such layer (the panel then stays where it is).
bool put_on_hud_layer(const UI_element* hub, GameObject* panel, const char* owner);

}  // namespace qn
