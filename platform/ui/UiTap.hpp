#pragma once
// Where a finger would tap a widget: the scenario runner's `tap PATH` injects a touch there, so the
// click takes the same path through the pointer dispatcher as a real one.
#include "platform/math/Math.hpp"

namespace qn {

class GameObject;

// The centre of the widget's screen rectangle, in pixels with the origin bottom-left. False when the
// object is none, has no RectTransform, or sits under no screen-space canvas.
bool ui_tap_point(GameObject* widget, Vec2& out);

}  // namespace qn
