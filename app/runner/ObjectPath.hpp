#pragma once
// How scripts name objects, so that they need not know a scene's layout:
//   /A/B/C        by names from a root (inactive objects too)
//   Name, A/B     the first active object of that name, or that path
//   @MainCamera   the first active object tagged "MainCamera"
//   @Type         the first active object, in scene order, that carries a component of that bound type
//   @Type.field   the object that a reference field of that component points to
#include <string>
#include <string_view>

namespace qn {

class App;
class GameObject;

// None and *error (naming what did not match) when nothing answers to the path.
GameObject* resolve_object_path(App& app, std::string_view path, std::string& error);
// How many active objects answer to the path (every one, not the first); -1 and *error when the path
// cannot name anything (an unknown type). @Type.field counts 0 or 1.
int count_objects(App& app, std::string_view path, std::string& error);

}  // namespace qn
