/*
 * Checks the UI components by calling their setters and handlers, then reading back their state,
 * the shown colour, the captured log and the events that listeners recorded. The fixture gives a
 * test its own App, in which time moves on only when the test runs frames or steps, and make()
 * puts one component on a new object. The last test goes the whole way instead: it loads a scene
 * from JSON and feeds pointer presses, which reach PhoneProbe's operations by name through a
 * button and a toggle. Many checks start from the state the previous step left, so their order
 * matters.
 */
#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/PointerDispatcher.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Toggle.hpp"
#include "platform/ui/ToggleGroup.hpp"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

using namespace qn;

namespace {

// A scene object that buttons and toggles call by name.
struct PhoneProbe : Component {
    // These strings are what an "op" entry in scene data has to match. The JSON in the last test
    // uses both, so a rename has to be made there too.
    static void bind(Binder<PhoneProbe>& b) {
        b.op("Button_phone", &PhoneProbe::Button_phone);
        b.op("Show_map", &PhoneProbe::Show_map);
    }
    std::vector<int> pages;
    std::vector<bool> maps;
    void Button_phone(int page) { pages.push_back(page); }
    void Show_map(bool on) { maps.push_back(on); }
};

struct UiWidgets : ::testing::Test {
    // As a member, app exists before the constructor body registers the classes. gtest builds a
    // new fixture for each test, so registration runs again within one process and has to put up
    // with repeats.
    App app{{.seed = 1, .echo_log = false}};
    UiWidgets() {
        register_platform_classes();
        ClassRegistry::instance().add<PhoneProbe>("PhoneProbe");
    }
    // The object is created with a RectTransform as its transform, so the component under test
    // sits on a UI object and not on one with a plain transform.
    template <class T>
    T* make(const char* name = "W") {
        GameObject* go = app.create_object_with_transform(name, ClassRegistry::of<RectTransform>());
        return go->add_component<T>();
    }
};

TEST_F(UiWidgets, CrossFadeAlpha) {
    Text* text = make<Text>();
    text->color = {1, 0.5f, 0, 1};

    app.set_time_scale(0);
    text->CrossFadeAlpha(0, 1, true);  // real time: runs while the game is paused
    // 30 frames of 1/60 s make 0.5 s, half of the one-second fade from 1 to 0, hence 0.5.
    app.run_frames(30, 1 / 60.0f);
    EXPECT_NEAR(text->alpha(), 0.5f, 1e-3f);
    EXPECT_EQ(text->color.a, 1);  // a fade leaves the set colour alone
    EXPECT_NEAR(text->displayed_color().a, 0.5f, 1e-3f);
    // 70 frames in all are about 1.17 s, past the end of the fade, so the alpha must be exactly 0
    // and needs no tolerance.
    app.run_frames(40, 1 / 60.0f);
    EXPECT_EQ(text->alpha(), 0);
    EXPECT_FALSE(text->is_fading());

    text->CrossFadeAlpha(1, 1, false);  // game time: stalls at time scale 0
    app.run_frames(30, 1 / 60.0f);
    EXPECT_EQ(text->alpha(), 0);

    // A later fade replaces the running one, from where that one got to.
    app.set_time_scale(1);
    // The stalled fade is still pending and starts to move now: 15 frames are 0.25 s of its one
    // second, so it climbs from 0 to 0.25.
    app.run_frames(15, 1 / 60.0f);
    EXPECT_NEAR(text->alpha(), 0.25f, 1e-3f);
    text->CrossFadeAlpha(0, 0.5f, false);
    // The new fade starts at 0.25 and lasts 0.5 s; after 0.25 s it is halfway to 0, at 0.125.
    app.run_frames(15, 1 / 60.0f);
    EXPECT_NEAR(text->alpha(), 0.125f, 1e-3f);
    text->CrossFadeAlpha(1, 0, true);  // duration 0: at once, and the running fade is gone
    EXPECT_EQ(text->alpha(), 1);
    // These frames give a fade that was still running the chance to pull the alpha away from 1.
    app.run_frames(30, 1 / 60.0f);
    EXPECT_EQ(text->alpha(), 1);

    // An inactive object runs no fade: it lands at once.
    text->game_object()->set_active(false);
    // No frame runs between this call and the check, so the three-second duration must have been
    // skipped.
    text->CrossFadeAlpha(0.2f, 3, true);
    EXPECT_EQ(text->alpha(), 0.2f);

    // By name, as a scene event or a script would call it; bad numbers are refused.
    Image* image = make<Image>("I");
    // The arguments stand in the order of the method's parameters: alpha, duration, real time.
    // With duration 0 the result can be checked without running a frame.
    const Arg args[] = {Arg(0.0f), Arg(0.0f), Arg(true)};
    image->class_info()->find_op("CrossFadeAlpha")->call(image, args);
    EXPECT_EQ(image->alpha(), 0);
    // Emptying the log first means the message found below can only come from the call with NAN.
    log_capture::clear();
    image->CrossFadeAlpha(NAN, 1, true);
    EXPECT_EQ(image->alpha(), 0);
    EXPECT_TRUE(log_capture::contains("CrossFadeAlpha"));
}

TEST_F(UiWidgets, FadesAndGroupsMultiplyTheShownAlpha) {
    Image* image = make<Image>();
    GameObject* panel = app.create_object_with_transform("Panel", ClassRegistry::of<RectTransform>());
    image->transform()->set_parent(panel->transform());
    panel->add_component<CanvasGroup>()->alpha = 0.5f;
    image->game_object()->add_component<CanvasGroup>()->alpha = 0.5f;
    image->color.a = 0.8f;
    image->set_alpha(0.5f);
    // The parent's group and the image's own group give 0.5 * 0.5 = 0.25; with the colour's 0.8
    // and the fade alpha 0.5 the shown alpha is 0.1.
    EXPECT_NEAR(image->displayed_color().a, 0.8f * 0.5f * 0.25f, 1e-6f);
}

TEST_F(UiWidgets, FillAmountStaysInRange) {
    Image* image = make<Image>();
    // Infinities clamp to the nearer end like other numbers out of range, but NAN has no nearer
    // end and becomes 0.
    const struct {
        float in, out;
    } cases[] = {{0.25f, 0.25f}, {-1, 0}, {1.5f, 1}, {INFINITY, 1}, {-INFINITY, 0}, {NAN, 0}};
    for (const auto& c : cases) {
        image->set_fill_amount(c.in);
        EXPECT_EQ(image->fill_amount(), c.out) << c.in;
    }
}

TEST_F(UiWidgets, ToggleNotifiesOnlyWhenAsked) {
    Toggle* toggle = make<Toggle>();
    Image* mark = make<Image>("Mark");
    toggle->graphic = mark;
    std::vector<bool> seen;
    toggle->on_value_changed.add_listener([&](const Arg& a) { seen.push_back(a.as_bool()); });

    toggle->set_is_on_without_notify(false);
    EXPECT_FALSE(toggle->is_on());
    EXPECT_EQ(mark->alpha(), 0);  // the check mark shows the state either way
    toggle->set_is_on(true);
    toggle->set_is_on(true);  // no change, no call
    // Setting the field from data changes the state without calling the listeners, which is why no
    // false turns up in the recorded list.
    toggle->class_info()->find_field("isOn")->set(static_cast<Component*>(toggle), false, nullptr);  // scene data
    EXPECT_FALSE(toggle->is_on());
    toggle->OnPointerClick({});
    // One entry comes from the first set_is_on(true), the other from the click that turned the
    // toggle back on.
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
    toggle->set_interactable(false);
    toggle->OnPointerClick({});
    EXPECT_TRUE(toggle->is_on());
}

TEST_F(UiWidgets, ToggleGroupKeepsOneOn) {
    ToggleGroup* group = make<ToggleGroup>("Group");
    Toggle* a = make<Toggle>("A");
    Toggle* b = make<Toggle>("B");
    // Both are off before they join, so the group has nothing to settle and the first click starts
    // from no toggle on.
    a->set_is_on_without_notify(false);
    b->set_is_on_without_notify(false);
    a->set_group(group);
    b->set_group(group);
    std::vector<std::string> seen;
    a->on_value_changed.add_listener([&](const Arg& v) { seen.push_back(std::string("A ") + (v.as_bool() ? "on" : "off")); });
    b->on_value_changed.add_listener([&](const Arg& v) { seen.push_back(std::string("B ") + (v.as_bool() ? "on" : "off")); });
    a->OnPointerClick({});
    b->OnPointerClick({});
    b->OnPointerClick({});  // the last one on stays on
    // Clicking B switches A off first and reports that before B's own event. The third click is
    // refused and leaves no entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"A on", "A off", "B on"}));
    EXPECT_TRUE(b->is_on());
    group->allow_switch_off = true;
    b->OnPointerClick({});
    EXPECT_FALSE(group->any_toggles_on());
}

TEST_F(UiWidgets, SliderClampsRoundsAndNotifiesOnChange) {
    Slider* slider = make<Slider>();
    std::vector<float> seen;
    slider->on_value_changed.add_listener([&](const Arg& a) { seen.push_back(a.as_float()); });
    slider->set_max_value(10);
    // The rows share one slider and run in order: "same again" and the clamped repeat expect no
    // event only because the row before left that very value.
    const struct {
        const char* what;
        bool whole;
        float set;
        float value;
        bool notified;
    } cases[] = {
        {"inside", false, 2.5f, 2.5f, true},
        {"same again", false, 2.5f, 2.5f, false},
        {"above the top", false, 12, 10, true},
        {"above again: clamped to the same", false, 15, 10, false},
        {"below the bottom", false, -3, 0, true},
        {"whole, half to even", true, 2.5f, 2, true},
        {"whole, half to even up", true, 3.5f, 4, true},
        {"whole, same after rounding", true, 4.2f, 4, false},
        {"not a number", true, NAN, 4, false},
    };
    for (const auto& c : cases) {
        slider->set_whole_numbers(c.whole);
        // Cleared after the whole-number switch, so that only what set_value reports is counted.
        seen.clear();
        slider->set_value(c.set);
        EXPECT_EQ(slider->value(), c.value) << c.what;
        EXPECT_EQ(seen.size(), c.notified ? 1u : 0u) << c.what;
    }
    seen.clear();
    // The value was 4, so lowering the top to 3 has to move it and send one event carrying 3.
    slider->set_max_value(3);  // the value moves inside the new range, and says so
    EXPECT_EQ(slider->value(), 3);
    EXPECT_EQ(seen, (std::vector<float>{3}));
    slider->set_value_without_notify(1);
    EXPECT_EQ(slider->value(), 1);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_NEAR(slider->normalized_value(), 1 / 3.0f, 1e-6f);

    // Scene data in any order: the value is read within the range in force.
    Slider* other = make<Slider>("Other");
    const ClassInfo* info = other->class_info();
    // The value goes in before the maximum that allows it. If it were clamped for good against the
    // range of that moment, the 7 could be lost before maxValue becomes 20.
    info->find_field("value")->set(static_cast<Component*>(other), 7.0, nullptr);
    info->find_field("maxValue")->set(static_cast<Component*>(other), 20.0, nullptr);
    EXPECT_EQ(other->value(), 7);
}

TEST_F(UiWidgets, InputFieldTypesAndEndsTheEdit) {
    InputField* field = make<InputField>();
    Text* shown = make<Text>("Shown");
    field->text_component = shown;
    std::vector<std::string> ended;
    int changes = 0;
    field->on_end_edit.add_listener([&](const Arg& a) { ended.push_back(a.as_string()); });
    field->on_value_changed.add_listener([&] { ++changes; });
    // A minus counts only at the front of an integer, and a decimal keeps only its first point.
    // The Pin row shows that the limit counts kept characters: "-12345" drops the minus and still
    // yields four digits.
    const struct {
        ContentType type;
        int limit;
        const char* typed;
        const char* kept;
    } cases[] = {
        {ContentType::Standard, 0, "Hello, world", "Hello, world"},
        {ContentType::Standard, 5, "Hello, world", "Hello"},
        {ContentType::Standard, 3, "Привет", "При"},  // characters, not bytes
        {ContentType::IntegerNumber, 0, "-12a3-4", "-1234"},
        {ContentType::DecimalNumber, 0, "3.14.15", "3.1415"},
        {ContentType::Pin, 4, "-12345", "1234"},
    };
    for (const auto& c : cases) {
        field->content_type = c.type;
        field->character_limit = c.limit;
        EXPECT_TRUE(field->submit_text(c.typed));
        EXPECT_EQ(field->text(), c.kept) << c.typed;
        EXPECT_EQ(ended.back(), c.kept);
        EXPECT_EQ(shown->text, c.kept);
    }
    // Each row's kept text differs from the one before, so six submits make six changes, one for a
    // whole text and not one per character.
    EXPECT_EQ(changes, 6);
    // The Pin type and the limit of 4 from the last row still apply here, and "1234" passes both
    // unchanged.
    field->submit_text("1234");  // the same text still ends an edit, with no change
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(ended.size(), 7u);
    field->set_interactable(false);
    log_capture::clear();
    EXPECT_FALSE(field->submit_text("99"));
    EXPECT_EQ(field->text(), "1234");
    EXPECT_TRUE(log_capture::contains("does not take input"));
}

TEST_F(UiWidgets, SceneEventsBoundInDataCallOperationsByName) {
    std::string error;
    // The button's event carries a fixed argument, 4, while the toggle's has none and so passes on
    // the toggle's state. The fillAmount of 3 is out of range on purpose and must load as 1.
    ASSERT_TRUE(SceneManager::load_scene_json_now(R"({"objects": [
      {"name": "Canvas",
       "components": [{"type": "RectTransform"}, {"type": "Canvas"}, {"type": "PhoneProbe"}],
       "children": [
        {"name": "Button_map",
         "components": [
           {"type": "RectTransform", "fields": {"anchoredPosition": [-300, 0], "sizeDelta": [120, 60]}},
           {"type": "Image", "fields": {"color": [1, 1, 1, 0.5], "fillAmount": 3}},
           {"type": "Button", "fields": {"pressedColor": "#00FF00",
             "onClick": [{"target": {"ref": "/Canvas"}, "op": "Button_phone", "arg": 4}]}}]},
        {"name": "Toggle_map",
         "components": [
           {"type": "RectTransform", "fields": {"anchoredPosition": [300, 0], "sizeDelta": [60, 60]}},
           {"type": "Image"},
           {"type": "Toggle", "fields": {"isOn": false,
             "onValueChanged": [{"target": {"ref": "/Canvas"}, "op": "Show_map"}]}}]}]}
    ]})", "ui_scene.json", &error)) << error;
    GameObject* button = app.find("Canvas/Button_map");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->get_component<Button>()->colors.pressed_color, Color::green());
    EXPECT_EQ(button->get_component<Image>()->fill_amount(), 1);
    auto* probe = app.find("Canvas")->get_component<PhoneProbe>();
    auto& pointers = app.service<PointerDispatcher>();
    // The anchored positions of -300 and 300 lie either side of a canvas centre at (960, 540),
    // which gives x 660 for the button and 1260 for the toggle. The toggle is tapped twice, to go
    // on and off again.
    for (Vec2 at : {Vec2{660, 540}, Vec2{1260, 540}, Vec2{1260, 540}}) {
        pointers.feed({0, at, PointerPhase::Began});
        pointers.feed({0, at, PointerPhase::Ended});
        app.step();
    }
    EXPECT_EQ(probe->pages, (std::vector<int>{4}));
    EXPECT_EQ(probe->maps, (std::vector<bool>{true, false}));  // the toggle passes its new state
}

}  // namespace
