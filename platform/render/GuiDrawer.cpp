#include "platform/render/GuiDrawer.hpp"

#include "platform/engine/App.hpp"
#include "platform/render/GuiDrawerList.hpp"
#include "platform/render/RenderSystem.hpp"

#include <algorithm>

namespace qn {

std::vector<GuiDrawer*>& gui_drawers() {
    static std::vector<GuiDrawer*> list;
    return list;
}

Event& Event::current() {
    static Event e;
    return e;
}

GuiDrawer::GuiDrawer() {
    gui_drawers().push_back(this);
    // The render phase that calls drawers belongs to the render system: make sure this App has one.
    if (App* app = App::current_or_null()) app->service<RenderSystem>();
}

GuiDrawer::~GuiDrawer() {
    auto& list = gui_drawers();
    // Most drawers die in the order they were made; search from the front.
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) list.erase(it);
}

}  // namespace qn
