#pragma once
// Every live drawer, in construction order (process-wide: a drawer belongs to whichever App owns its
// component, and the render phase keeps only those of the current App).
#include <vector>

namespace qn {

class GuiDrawer;
std::vector<GuiDrawer*>& gui_drawers();

}  // namespace qn
