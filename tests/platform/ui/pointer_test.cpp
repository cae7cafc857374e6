/*
 * Feeds touches, mouse and scroll input to the pointer dispatcher and checks which widget gets
 * which event, and in what order. Input is queued by feed or InputDriver and handled in the next
 * app.step, which finds the topmost widget under the point and climbs its parents to a handler.
 * Probe components write what they receive to a shared list or count it, and the tests compare
 * that record with the expected one. Buttons, a slider and a scroll view are then driven the same
 * way, and the last test destroys or hides widgets while they are being pressed.
 */
#include "platform/engine/App.hpp"
#include "platform/input/Input.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/PointerDispatcher.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/ScrollRect.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiTap.hpp"

#include <gtest/gtest.h>

using namespace qn;

namespace {

// Shared by the probes of a test, so the order of events across widgets can be compared too. It is
// global and outlives the app, so the fixture clears it before each test.
std::vector<std::string> g_events;

// Any component can take pointer events; this one is no widget.
struct PointerProbe : Component,
                      PointerDownHandler,
                      PointerUpHandler,
                      PointerClickHandler,
                      BeginDragHandler,
                      DragHandler,
                      EndDragHandler,
                      ScrollHandler {
    // Writes the object's name and the event, as in "W.down", so one list can tell several probes
    // apart.
    void note(const char* what) { g_events.push_back(object_name() + "." + what); }
    void OnPointerDown(const PointerEventData&) override { note("down"); }
    void OnPointerUp(const PointerEventData&) override { note("up"); }
    void OnPointerClick(const PointerEventData&) override { note("click"); }
    void OnBeginDrag(const PointerEventData&) override { note("begin"); }
    // Only the sideways part is noted, cut to a whole number; the tests drag by whole pixels so
    // that nothing is lost.
    void OnDrag(const PointerEventData& e) override { g_events.push_back(object_name() + ".drag " + std::to_string(int(e.delta.x))); }
    void OnEndDrag(const PointerEventData&) override { note("end"); }
    void OnScroll(const PointerEventData& e) override {
        g_events.push_back(object_name() + ".scroll " + std::to_string(int(e.scroll_delta.y)));
    }
};

// Takes only clicks, as a contact in a list would.
struct ClickProbe : Component, PointerClickHandler {
    // Counted here rather than in g_events, so a test can expect that list to stay empty while
    // this probe takes clicks.
    int clicks = 0;
    void OnPointerClick(const PointerEventData&) override { ++clicks; }
};

// A look area: it takes what no control beneath it wants.
struct BackdropProbe : Component, BackdropTarget, PointerDownHandler {
    // A press on the look area shows up here, so a zero proves that the press went to a control
    // instead.
    int downs = 0;
    void OnPointerDown(const PointerEventData&) override { ++downs; }
};

// Each test gets its own app, one canvas at order 0 and the app's own dispatcher, which is
// borrowed and must not be used after the app is gone.
struct UiPointer : ::testing::Test {
    App app{{.seed = 1, .echo_log = false}};
    GameObject* canvas_go = nullptr;
    PointerDispatcher* pointers = nullptr;

    UiPointer() {
        register_platform_classes();
        g_events.clear();
        canvas_go = canvas("Canvas", 0);
        pointers = &app.service<PointerDispatcher>();
    }

    // The order is set on the canvas itself: widgets of a canvas with a higher order lie above
    // those of a lower one, whichever was created first.
    GameObject* canvas(const char* name, int order) {
        GameObject* go = app.create_object_with_transform(name, ClassRegistry::of<RectTransform>());
        go->add_component<Canvas>()->sorting_order = order;
        return go;
    }
    // A widget with an image, `size` pixels, its centre at `centre` on the screen.
    GameObject* widget(const char* name, GameObject* parent, Vec2 centre, Vec2 size) {
        // The position is set in screen pixels, not relative to the parent, so nested widgets can
        // be given plain screen points. It is the centre because the pivot keeps its default. The
        // image is what makes the widget something a pointer can hit.
        GameObject* go = app.create_object_with_transform(name, ClassRegistry::of<RectTransform>(), parent->transform());
        auto* r = static_cast<RectTransform*>(go->transform());
        r->set_size_delta(size);
        go->add_component<Image>();
        r->set_position({centre, 0});
        return go;
    }
    // Press and release fall in two frames, as with a real finger. No move is fed between them, so
    // a distant release_at must start and end a drag by itself.
    void tap(Vec2 at, Vec2 release_at) {
        pointers->feed({0, at, PointerPhase::Began});
        app.step();
        pointers->feed({0, release_at, PointerPhase::Ended});
        app.step();
    }
    void tap(Vec2 at) { tap(at, at); }
    // Asks for the hit directly, without a frame, so changes to the tree must count at once. A
    // miss becomes "none", which keeps null out of the comparisons.
    std::string hit_name(Vec2 at) {
        GameObject* go = pointers->raycast(at);
        return go ? go->name() : "none";
    }
};

TEST_F(UiPointer, TopmostRaycastTargetIsHit) {
    GameObject* back = widget("Back", canvas_go, {500, 500}, {400, 400});
    GameObject* front = widget("Front", canvas_go, {500, 500}, {100, 100});  // later sibling: drawn above
    // Lies inside Back, which spans 300 to 700, but outside Front, which spans 450 to 550, so only
    // parent and child compete at (650, 650).
    GameObject* child = widget("Child", back, {650, 650}, {50, 50});         // above its parent
    GameObject* other = canvas("Over", 5);
    GameObject* over = widget("OverWidget", other, {300, 300}, {50, 50});
    EXPECT_EQ(hit_name({500, 500}), "Front");
    EXPECT_EQ(hit_name({650, 650}), "Child");
    EXPECT_EQ(hit_name({350, 350}), "Back");
    EXPECT_EQ(hit_name({300, 300}), "OverWidget");  // a higher sorting order is above
    EXPECT_EQ(hit_name({900, 900}), "none");

    // Each change takes one widget out of the way, or the whole canvas, and at_front names what
    // the centre point must then hit.
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* at_front;
    };
    // The lambdas capture back and front by reference, so each acts on the widgets made for its
    // own round and not on those that stood when the table was built.
    const Case cases[] = {
        {"raycast target off", [&] { front->get_component<Image>()->raycast_target = false; }, "Back"},
        {"graphic disabled", [&] { front->get_component<Image>()->set_enabled(false); }, "Back"},
        {"object inactive", [&] { front->set_active(false); }, "Back"},
        {"moved behind", [&] { front->transform()->set_as_first_sibling(); }, "Back"},
        {"group lets rays through", [&] { front->add_component<CanvasGroup>()->blocks_raycasts = false; }, "Back"},
        {"back's group lets rays through", [&] {
             // Front is put behind first; otherwise it would be hit in either case and the group
             // on Back would prove nothing.
             front->transform()->set_as_first_sibling();
             back->add_component<CanvasGroup>()->blocks_raycasts = false;
         }, "Front"},
        {"canvas disabled", [&] { canvas_go->get_component<Canvas>()->set_enabled(false); }, "none"},
    };
    for (const Case& c : cases) {
        // Fresh widgets for each case.
        app.destroy_immediate(back);
        app.destroy_immediate(front);
        // Disabling the canvas is a change that outlives the widgets, so it is undone here and the
        // cases can stand in any order.
        canvas_go->get_component<Canvas>()->set_enabled(true);
        // Back has to be made before Front, since the later sibling is the one on top.
        back = widget("Back", canvas_go, {500, 500}, {400, 400});
        front = widget("Front", canvas_go, {500, 500}, {100, 100});
        c.change();
        EXPECT_EQ(hit_name({500, 500}), c.at_front) << c.what;
    }
    (void)child;
    (void)over;
}

TEST_F(UiPointer, PressAndReleaseClickWithoutDrag) {
    GameObject* w = widget("W", canvas_go, {500, 500}, {100, 100});
    w->add_component<PointerProbe>();
    // The release is about 6 pixels from the press, below the distance at which a drag begins, and
    // still on the widget. The click comes after the up.
    tap({500, 500}, {505, 503});  // a small wobble is still a click
    EXPECT_EQ(g_events, (std::vector<std::string>{"W.down", "W.up", "W.click"}));

    g_events.clear();
    // The widget that took the press gets the up and the end of the drag although the finger is no
    // longer over it, and there is no click.
    tap({500, 500}, {620, 500});  // released off the widget, after a drag there
    EXPECT_EQ(g_events, (std::vector<std::string>{"W.down", "W.begin", "W.drag 120", "W.up", "W.end"}));

    g_events.clear();
    pointers->feed({0, {480, 500}, PointerPhase::Began});
    app.step();
    // 20 pixels are enough to begin the drag. Each delta counts from the last position and not
    // from the press: 480 to 500 gives 20, then 507 gives 7, and back to 480 gives -27. Once the
    // drag runs, even a small move is reported.
    pointers->feed({0, {500, 500}, PointerPhase::Moved});
    app.step();
    // Two events in one frame must both be handled, in order, and not merged into one.
    pointers->feed({0, {507, 500}, PointerPhase::Moved});
    pointers->feed({0, {480, 500}, PointerPhase::Ended});  // back where it began: dragged all the same
    app.step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"W.down", "W.begin", "W.drag 20", "W.drag 7", "W.drag -27",
                                                  "W.up", "W.end"}));

    g_events.clear();
    pointers->feed({0, {500, 500}, PointerPhase::Began});
    // A canceled touch still gives the widget its up, so it does not stay pressed, but no click.
    pointers->feed({0, {500, 500}, PointerPhase::Canceled});
    app.step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"W.down", "W.up"}));

    g_events.clear();
    // Scrolling needs no press: it goes to the widget under the given point.
    pointers->feed_scroll({500, 500}, {0, 3});
    app.step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"W.scroll 3"}));
}

TEST_F(UiPointer, EventsBubbleToTheFirstHandlerAbove) {
    GameObject* row = widget("Row", canvas_go, {500, 500}, {300, 60});
    auto* contact = row->add_component<ClickProbe>();
    GameObject* icon = widget("Icon", row, {450, 500}, {40, 40});
    GameObject* label = widget("Label", row, {550, 500}, {100, 40});
    label->add_component<PointerProbe>();
    // A tap on the picture inside a row must work as a tap on the row, though the icon is the
    // object that is hit.
    tap({450, 500});  // the icon has no handler: its parent takes the click
    EXPECT_EQ(contact->clicks, 1);
    tap({550, 500});  // the label's own handler is found first
    EXPECT_EQ(contact->clicks, 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"Label.down", "Label.up", "Label.click"}));
    // Pressed on the icon, released on the label: two different click handlers, no click.
    g_events.clear();
    // The click needs the same handler at both ends: the press leads to the row's and the release
    // to the label's. The label gets no up either, since the press was not its own.
    tap({450, 500}, {550, 500});
    EXPECT_EQ(contact->clicks, 1);
    EXPECT_TRUE(g_events.empty());
    // This is the tap that counted at first; with the handler disabled the count must stay at 1.
    contact->set_enabled(false);  // a disabled handler is passed over
    tap({450, 500});
    EXPECT_EQ(contact->clicks, 1);
    (void)icon;
}

// The look area covers the screen from (0, 0) to (1000, 1000) and is topmost, so without the
// backdrop rule it would be hit at each point tested here.
TEST_F(UiPointer, ABackdropGivesPressesToTheControlDrawnBeneathIt) {
    // Drawn from the bottom up: a button, a plain picture over the right part of it, then the look area
    // over all of them.
    GameObject* b = widget("Button", canvas_go, {500, 500}, {200, 100});
    int clicks = 0;
    b->add_component<Button>()->on_click.add_listener([&] { ++clicks; });
    GameObject* icon = widget("Icon", b, {460, 500}, {40, 40});  // the button's own picture
    widget("Cover", canvas_go, {590, 500}, {20, 100});
    GameObject* area = widget("Look", canvas_go, {500, 500}, {1000, 1000});
    auto* look = area->add_component<BackdropProbe>();

    EXPECT_EQ(hit_name({430, 500}), "Button");
    // The icon has no handler, yet it counts as part of a control because its parent is the
    // button; the cover has no such parent and so gives its point to the look area.
    EXPECT_EQ(hit_name({460, 500}), "Icon");
    EXPECT_EQ(hit_name({590, 500}), "Look");  // covered by a picture that is no control
    EXPECT_EQ(hit_name({100, 100}), "Look");
    tap({430, 500});
    tap({460, 500});
    EXPECT_EQ(clicks, 2);
    // A press goes to one side only: the look area must not see those that the button took.
    EXPECT_EQ(look->downs, 0);
    tap({590, 500});
    tap({100, 100});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(look->downs, 2);

    // A control drawn above the look area takes its presses as any topmost widget does; a hidden
    // button lets the look area have them.
    GameObject* over = widget("Over", canvas_go, {100, 100}, {50, 50});
    // Over is made last and so lies above the look area, and the ordinary topmost rule decides
    // without the backdrop giving anything up.
    over->add_component<ClickProbe>();
    EXPECT_EQ(hit_name({100, 100}), "Over");
    b->set_active(false);
    EXPECT_EQ(hit_name({430, 500}), "Look");
    (void)icon;
}

// A button can be switched off by its own flag or by a group. Both are tried in turn, and in both
// cases the widget behind must not get the click.
TEST_F(UiPointer, ButtonClicksOnlyWhileInteractableButAlwaysBlocks) {
    GameObject* behind = widget("Behind", canvas_go, {500, 500}, {300, 300});
    auto* behind_probe = behind->add_component<ClickProbe>();
    GameObject* b = widget("Button", canvas_go, {500, 500}, {100, 50});
    auto* button = b->add_component<Button>();
    int clicks = 0;
    button->on_click.add_listener([&] { ++clicks; });

    tap({500, 500});
    EXPECT_EQ(clicks, 1);
    button->set_interactable(false);
    tap({500, 500});
    auto* group = b->add_component<CanvasGroup>();
    // Switched on again before the group is switched off, so that the group alone holds back the
    // next tap.
    button->set_interactable(true);
    group->interactable = false;
    tap({500, 500});
    // Checked once for both blocked taps: the count is still that of the first one.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(behind_probe->clicks, 0);  // blocked, not passed on
    group->interactable = true;
    tap({500, 500});
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiPointer, ButtonTintFollowsItsState) {
    GameObject* b = widget("Button", canvas_go, {500, 500}, {100, 50});
    auto* button = b->add_component<Button>();
    Image* image = b->get_component<Image>();
    // The set colours differ from each other and from white, so each state can be told from the
    // tint alone.
    button->colors.pressed_color = Color::green();
    button->colors.disabled_color = Color::gray();
    image->color = Color::red();
    pointers->feed({0, {500, 500}, PointerPhase::Began});
    app.step();
    EXPECT_EQ(image->tint(), Color::green());
    EXPECT_EQ(image->color, Color::red());  // the set colour is left alone
    // The shown colour is the product of colour and tint, channel by channel: red (1, 0, 0) times
    // green (0, 1, 0) is black, with alpha 1.
    EXPECT_EQ(image->displayed_color(), Color(0, 0, 0, 1));
    pointers->feed({0, {500, 500}, PointerPhase::Ended});
    app.step();
    EXPECT_EQ(image->tint(), Color::white());
    button->set_interactable(false);
    // No frame runs after the switch, so the tint must change within set_interactable.
    EXPECT_EQ(image->tint(), Color::gray());
}

TEST_F(UiPointer, SliderFollowsTheFingerAndScrollRectDrags) {
    GameObject* s = widget("Slider", canvas_go, {500, 500}, {200, 20});
    auto* slider = s->add_component<Slider>();
    slider->set_max_value(10);
    std::vector<float> seen;
    slider->on_value_changed.add_listener([&](const Arg& a) { seen.push_back(a.as_float()); });
    // The slider spans 400 to 600, so 450 is 50 / 200 of the way and gives 2.5 of 10. The press
    // alone sets the value.
    pointers->feed({0, {450, 500}, PointerPhase::Began});  // a quarter along
    app.step();
    pointers->feed({0, {452, 500}, PointerPhase::Moved});  // no threshold for a slider
    app.step();
    // The move to 452 gave 52 / 200 x 10 = 2.6; the release at 700 would give 15 and is held at
    // 10. Each of the three inputs reports one change.
    pointers->feed({0, {700, 500}, PointerPhase::Ended});  // past the end: clamped
    app.step();
    EXPECT_EQ(seen, (std::vector<float>{2.5f, 2.6f, 10}));

    GameObject* view = widget("View", canvas_go, {1200, 500}, {200, 100});
    GameObject* content_go = widget("Content", view, {1200, 350}, {200, 400});  // top at the view's top
    auto* scroll = view->add_component<ScrollRect>();
    scroll->content = static_cast<RectTransform*>(content_go->transform());
    // Sideways scrolling is off, so the 30 pixels to the right in the drag below must not count.
    scroll->horizontal = false;
    ASSERT_NEAR(scroll->vertical_normalized_position(), 1, 1e-4f);
    GameObject* row = widget("Row", content_go, {1200, 530}, {200, 40});
    auto* row_button = row->add_component<Button>();
    int row_clicks = 0;
    row_button->on_click.add_listener([&] { ++row_clicks; });
    pointers->feed({0, {1200, 530}, PointerPhase::Began});
    app.step();
    // The content is 400 high in a view of 100, so 300 is the whole travel and 150 brings the
    // position from 1 to 0.5. The row moves up with the finger and is still under it at the
    // release, so only the drag can have ruled out the click.
    pointers->feed({0, {1230, 680}, PointerPhase::Moved});  // up by 150: the content moves up with it
    app.step();
    pointers->feed({0, {1230, 680}, PointerPhase::Ended});
    app.step();
    EXPECT_EQ(row_clicks, 0);  // the drag went to the scroll view and ruled the click out
    EXPECT_NEAR(scroll->vertical_normalized_position(), 0.5f, 1e-4f);
    // Half the travel, 150, is left, and the finger moves up by 1500.
    pointers->feed({0, {1200, 500}, PointerPhase::Began});
    pointers->feed({0, {1200, 2000}, PointerPhase::Ended});
    app.step();
    EXPECT_NEAR(scroll->vertical_normalized_position(), 0, 1e-4f);  // held at the end
}

// The other tests feed the dispatcher directly; this one goes through the input layer, to show
// that touches and the mouse reach it from there.
TEST_F(UiPointer, TapThroughInputClicksAButton) {
    GameObject* b = widget("Button", canvas_go, {300, 200}, {120, 60});
    auto* button = b->add_component<Button>();
    int clicks = 0;
    button->on_click.add_listener([&] { ++clicks; });
    Vec2 at;
    ASSERT_TRUE(ui_tap_point(b, at));
    // Finger 3 rather than 0 shows that the id is passed on unchanged: the press is asked for
    // under the same id while the finger is still down.
    InputDriver::touch_begin(3, at);
    app.step();
    EXPECT_TRUE(pointers->is_pointer_pressed_on_ui(3));
    InputDriver::touch_end(3);
    app.step();
    EXPECT_EQ(clicks, 1);

    // The mouse is a pointer too.
    InputDriver::set_mouse_position(at);
    InputDriver::mouse_button_down(0);
    app.step();
    InputDriver::mouse_button_up(0);
    app.step();
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiPointer, HandlersThatDestroyOrHideTheirWidgetsAreSafe) {
    GameObject* b = widget("Button", canvas_go, {500, 500}, {100, 50});
    auto* button = b->add_component<Button>();
    // The button is destroyed in the middle of its own click, so neither the button nor the
    // dispatcher may use it once the listener returns.
    button->on_click.add_listener([&] { app.destroy_immediate(b); });
    tap({500, 500});
    EXPECT_EQ(app.find("Button"), nullptr);

    GameObject* w = widget("W", canvas_go, {500, 500}, {100, 100});
    w->add_component<PointerProbe>();
    pointers->feed({0, {500, 500}, PointerPhase::Began});
    app.step();
    // Neither up nor click may follow, although the release is at the very point of the press.
    w->set_active(false);  // hidden while pressed: nothing more reaches it
    pointers->feed({0, {500, 500}, PointerPhase::Ended});
    app.step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"W.down"}));

    log_capture::clear();
    // A position with a NaN part is reported in the log.
    pointers->feed({0, {NAN, 1}, PointerPhase::Began});
    app.step();
    EXPECT_TRUE(log_capture::contains("not a number"));
}

}  // namespace
