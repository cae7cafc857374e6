#pragma once
// Immediate-mode drawing: a component that also derives from GuiDrawer gets OnGUI() once per frame in
// the render phase, while it is enabled on an active object, in creation order, with
// Event::current().type == EventType::Repaint. Drawing calls are in GUI.hpp.
namespace qn {

enum class EventType { MouseDown, MouseUp, MouseMove, MouseDrag, KeyDown, KeyUp, ScrollWheel, Repaint, Layout, Used };

class Event {
 public:
    // Outside OnGUI the type reads Layout.
    static Event& current();
    EventType type = EventType::Layout;
};

class GuiDrawer {
 public:
    GuiDrawer();
    GuiDrawer(const GuiDrawer&) = delete;
    GuiDrawer& operator=(const GuiDrawer&) = delete;
    virtual ~GuiDrawer();
    virtual void OnGUI() = 0;
};

}  // namespace qn
