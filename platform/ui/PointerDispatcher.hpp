#pragma once
// Turns touches and the mouse (pointer id -1, primary button) into pointer events on the widget under
// them, in the input phase of each frame, before the updates.
//
// Per pointer: a press sends OnPointerDown to the first down handler walking up from the widget hit;
// moving at least `drag_threshold` pixels from the press starts a drag (OnBeginDrag, then OnDrag on
// each move, on the first drag handler above the press), and rules out the click; the release sends
// OnPointerUp to the first up handler above the press, OnPointerClick when the first click handler
// above the release is the one above the press, then OnEndDrag. The wheel sends OnScroll.
//
// Samples come from Input each frame and from feed(), which tests and tools use to inject pointers
// without a device; fed samples are handled first, in the order fed.
#include "platform/engine/Object.hpp"
#include "platform/engine/Service.hpp"
#include "platform/math/Math.hpp"
#include "platform/ui/PointerEvents.hpp"

#include <vector>

namespace qn {

class GameObject;
class UiService;

enum class PointerPhase { Began, Moved, Stationary, Ended, Canceled };

struct PointerSample {
    int pointer_id = 0;
    Vec2 position{0, 0};
    PointerPhase phase = PointerPhase::Began;
    int button = 0;
};

class PointerDispatcher : public Service {
 public:
    PointerDispatcher();

    float drag_threshold = 10;  // pixels

    void feed(const PointerSample& s) { fed_.push_back({s, {0, 0}, false}); }
    void feed_scroll(Vec2 position, Vec2 delta) { fed_.push_back({{kMousePointerId, position}, delta, true}); }

    // The object of the topmost graphic under `screen`, or none. Under a backdrop (BackdropTarget) it is
    // the control drawn right beneath it, when there is one.
    GameObject* raycast(Vec2 screen) const;
    // Whether the pointer is pressed and was over a widget when pressed.
    bool is_pointer_pressed_on_ui(int pointer_id) const;

    void latch_input() override;
    void scene_unloading() override { pointers_.clear(); }

 private:
    struct Fed {
        PointerSample sample;
        Vec2 scroll;
        bool is_scroll;
    };
    struct Pointer {
        int id = 0;
        int button = 0;
        Vec2 position{0, 0};
        Vec2 press_position{0, 0};
        bool dragging = false;
        bool click_allowed = true;
        Ref<GameObject> hit;
        Ref<GameObject> down_target;
        Ref<GameObject> up_target;
        Ref<GameObject> click_target;
        Ref<GameObject> drag_target;
    };

    void handle(const PointerSample& s);
    void press(const PointerSample& s);
    void move(Pointer& p, Vec2 position);
    void release(const PointerSample& s, bool cancelled);
    void scroll(Vec2 position, Vec2 delta);
    Pointer* find(int id);
    PointerEventData event_for(const Pointer& p, Vec2 delta) const;
    void read_input();

    UiService* ui_ = nullptr;
    std::vector<Fed> fed_;
    std::vector<Pointer> pointers_;
};

}  // namespace qn
