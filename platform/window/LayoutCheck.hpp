#pragma once
// Checks the UI as it stands, by its rectangles and the UI font's real metrics (no pixels): every shown
// text and control lies inside the screen, every shown text fits its rectangle, no two shown items
// overlap unless one holds the other (a panel and what is on it), both are parts of one control or one
// covers the whole screen (a dimmer behind a dialog), and a control with no text of its own shows a
// picture. An item wholly under a later, opaque panel is not
// seen and not checked. Each problem names the objects.
#include "platform/math/Types.hpp"

#include <string>
#include <vector>

namespace qn {

class FontAtlas;
class GameObject;
class UiService;

class LayoutCheck {
 public:
    // What `floating` holds (marks that follow the world over the HUD) may overlap anything and pass the
    // screen's edge; what an `over` object holds (a dialog over the HUD) may overlap what it does not.
    static std::vector<std::string> run(UiService& ui, FontAtlas& font, int width, int height,
                                        const std::vector<const GameObject*>& floating = {},
                                        const std::vector<const GameObject*>& over = {});

 private:
    struct Item {
        const GameObject* go = nullptr;
        const GameObject* base = nullptr;     // whose background it is: itself, or the parent it covers
        const GameObject* control = nullptr;  // the nearest object above (or at) it with a Selectable
        Vec2 lo, hi;                          // on the screen, in pixels
        bool text = false;
        bool opaque = false;
    };
    static void collect(const GameObject* go, FontAtlas& font, std::vector<Item>& out,
                        std::vector<std::string>& problems);
};

}  // namespace qn
