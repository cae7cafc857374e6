/*
 * Checks small interface components and the saved-list helpers by building them on bare objects,
 * filling their public fields and reading back what they changed. Data often passes between test
 * and component through static services: Prefs, Settings, the captured log and Application. The
 * fixture empties the captured log before each test and resets Settings afterwards. Most
 * components act when they are added, enabled or given a frame, so their tests depend on the order
 * of setting fields and stepping the app.
 */
#include "core/phone/MobileDeskTop.hpp"
#include "core/phone/SMS.hpp"
#include "core/phone/Stats_info_source.hpp"
#include "core/phone/UI_Rating.hpp"
#include "core/register.hpp"
#include "core/relays/Message_repeater.hpp"
#include "core/shared/Memory.hpp"
#include "core/widgets/DebugUI.hpp"
#include "core/widgets/FPSDisplay.hpp"
#include "core/widgets/Recalc_length_content.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/input/Application.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/register.hpp"
#include "platform/ui/GridLayoutGroup.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace qn;

namespace {

struct Widgets : ::testing::Test {
    App app{{.seed = 4, .echo_log = false}};
    void SetUp() override {
        register_platform_classes();
        register_core_classes();
        log_capture::clear();
    }
    // Settings are static and outlive the app, so a value set in one test would otherwise reach
    // the next.
    void TearDown() override { Settings::reset(); }
    // Creates the object with a RectTransform, which the layout test relies on when it casts the
    // transform. Without a parent the object becomes a root.
    GameObject* ui(const char* name, GameObject* parent = nullptr) {
        return app.create_object_with_transform(name, ClassRegistry::of<RectTransform>(),
                                                parent ? parent->transform() : nullptr);
    }
};

// The number of fields is the number of separators plus one, so "/" gives two empty fields and an
// empty string gives one.
TEST_F(Widgets, SavedListsSplitAtEverySeparatorAndKeepEmptyFields) {
    struct Case {
        const char* stored;
        std::vector<std::string> fields;
    } cases[] = {{"a//b", {"a", "", "b"}}, {"", {""}}, {"/", {"", ""}}, {"x/1/2/Chair/40/Oak", {"x", "1", "2", "Chair", "40", "Oak"}}};
    for (const Case& c : cases) {
        Prefs::set_string("list", c.stored);
        EXPECT_EQ(Memory::Load("list"), c.fields) << c.stored;
    }
    // A key that was never written reads the same as an empty string: one empty field, not an
    // empty list.
    EXPECT_EQ(Memory::Load("never_written"), std::vector<std::string>{""});
    // A record is accepted only with the expected number of fields; three where six are wanted is
    // refused and logged.
    Prefs::set_string("furn", "1/2/3");
    EXPECT_FALSE(Memory::load_record("furn", 6));
    EXPECT_TRUE(log_capture::contains("Saved list 'furn' has 3 fields, not 6; skipped"));
    EXPECT_TRUE(Memory::load_record("furn", 3));
}

TEST_F(Widgets, AListSizesItselfToItsActiveCells) {
    GameObject* content = ui("Content");
    auto* grid = content->add_component<GridLayoutGroup>();
    grid->cell_size = {100, 50};
    grid->spacing = {10, 0};
    grid->padding.left = 5;
    // The third cell is inactive and must not add to the width.
    for (int i = 0; i < 4; ++i) ui("Cell", content)->set_active(i != 2);
    auto* rect = dynamic_cast<RectTransform*>(content->transform());
    rect->set_size_delta({0, 80});
    rect->set_anchored_position({30, 30});
    // Added last, because the size is worked out on adding and no frame runs before the checks.
    // Three active cells of 100, two gaps of 10 and a left padding of 5 make 335; the height stays
    // 80 and the position returns to the origin.
    content->add_component<Recalc_length_content>();
    EXPECT_EQ(rect->size_delta(), Vec2(335, 80));
    EXPECT_EQ(rect->anchored_position(), Vec2(0, 0));
}

// Each new line goes in front of the earlier ones and ends with a line break; the text that was
// there at first does not survive.
TEST_F(Widgets, TheOnScreenLogShowsTheNewestLineFirst) {
    DebugUI::Log("before any log text");  // nothing bound: nothing happens
    auto* debug = ui("Debug")->add_component<DebugUI>();
    debug->text = debug->game_object()->add_component<Text>();
    debug->text->text = "old";
    app.step();
    for (const char* s : {"x", "y", "z"}) DebugUI::Log(s);
    EXPECT_EQ(debug->text->text, "z\ny\nx\n");
}

TEST_F(Widgets, FrameRateUsesRealFrameTimeAndReadsZeroWithoutIt) {
    Prefs::set_int("TargetFPS", 30);
    auto* fps = ui("FPS")->add_component<FPSDisplay>();
    fps->textFPS = fps->game_object()->add_component<Text>();
    fps->isShowFPS = true;
    // Dividing by this frame time would have no finite result, so the display must read 0 fps.
    app.step(0);  // a frame of no time at all
    EXPECT_EQ(Application::target_frame_rate(), 30);
    EXPECT_EQ(fps->textFPS->text, "0.0 ms (0 fps)");
    // With game time stopped, a display fed by scaled time would stay at zero.
    app.set_time_scale(0);  // the phone is open
    // The shown time is smoothed, so it needs many equal frames to settle near 1/60 s, which is
    // 16.7 ms.
    for (int i = 0; i < 400; ++i) app.step(1.0f / 60);
    EXPECT_NEAR(fps->smoothed_frame_time(), 1.0f / 60, 1e-4f);
    EXPECT_EQ(fps->textFPS->text, "16.7 ms (60 fps)");
}

TEST_F(Widgets, AHiddenFrameRateDisplayStillAppliesTheCap) {
    Prefs::set_int("TargetFPS", 45);
    GameObject* go = ui("FPS");
    // The show flag is left at its default: the component hides its own object but has already
    // passed the cap on.
    go->add_component<FPSDisplay>();
    app.step();
    EXPECT_EQ(Application::target_frame_rate(), 45);
    EXPECT_FALSE(go->active_self());
}

// The two failures log different texts: a taker without a method of that name, and no taker at
// all. The second check therefore cannot match the first message.
TEST_F(Widgets, ARepeaterForwardsItsNumberAndSaysWhenNobodyTakesIt) {
    GameObject* desk = ui("Desk");
    auto* target = ui("Target", desk)->add_component<MobileDeskTop>();
    target->target = ui("Shown");
    auto* relay = ui("Relay")->add_component<Message_repeater>();
    relay->massage_taker = target->game_object();
    relay->name_taker = "Nothing_here";
    relay->SendMessage_Int(3);
    EXPECT_TRUE(log_capture::contains("SendMessage Nothing_here has no receiver!"));
    relay->massage_taker.reset();
    relay->SendMessage_Int(3);
    EXPECT_TRUE(log_capture::contains("no receiver for 'Nothing_here'"));
}

TEST_F(Widgets, TheDesktopShowsItsTargetOnlyWhileEnabled) {
    GameObject* shown = ui("Icons");
    auto* desk = ui("Desk")->add_component<MobileDeskTop>();
    // The target is a separate root object, so it is the component that hides it and not a parent.
    desk->target = shown;
    desk->set_enabled(false);
    EXPECT_FALSE(shown->active_self());
    desk->set_enabled(true);
    EXPECT_TRUE(shown->active_self());
    ui("Empty")->add_component<MobileDeskTop>()->set_enabled(false);  // no target: nothing to do
}

// A later pick replaces the earlier one: 3 and then 5 gives five stars, not eight. Picks of 4 and
// 5 open the store page on confirming, 2 does not.
TEST_F(Widgets, StarsConfirmAndTheRatingMessageIsDone) {
    struct Case {
        std::vector<int> picks;
        float full_stars;
        bool opens_page;
    } cases[] = {{{3, 5}, 5, true}, {{2}, 2, false}, {{4}, 4, true}};
    Settings::set("store_second_game_package_id", "org.example.second");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full_stars);
        // Confirming the previous row left this at 1, so each row starts again as not yet rated.
        Prefs::set_int("isRating", 0);
        GameObject* entry = ui("Rating_message");
        auto* sms = entry->add_component<SMS>();
        sms->pprefs_key = "sms_4";
        auto* rating = entry->add_component<UI_Rating>();
        rating->ButtonOK = ui("OK", entry);
        for (auto& s : rating->Stars) s = ui("Star", entry)->add_component<Image>();
        app.step();
        EXPECT_FALSE(rating->ButtonOK->active_self());
        EXPECT_EQ(rating->Stars[0]->fill_amount(), 0);
        for (int k : c.picks) rating->Button_Stars(k);
        EXPECT_TRUE(rating->ButtonOK->active_self());
        // Picked stars are filled whole and the others stay empty, so the sum of the fills equals
        // the rating.
        float filled = 0;
        for (auto& s : rating->Stars) filled += s->fill_amount();
        EXPECT_EQ(filled, c.full_stars);
        EXPECT_EQ(rating->fill_Rate, c.full_stars);
        // Opened addresses pile up over the rows, so the growth is compared and not the total.
        const size_t urls = Application::opened_urls().size();
        rating->ButtonApply();
        EXPECT_EQ(Prefs::get_int("isRating"), 1);
        EXPECT_EQ(Prefs::get_int("sms_4"), 3);
        EXPECT_FALSE(entry->active_self());
        EXPECT_EQ(Application::opened_urls().size(), urls + (c.opens_page ? 1 : 0));
        if (c.opens_page) {
            EXPECT_EQ(Application::opened_urls().back(), "market://details?id=org.example.second");
        }
    }
}

// The percentage is cut, not rounded: 0.456 shows 45. A stored NaN shows as an empty bar and 0.
TEST_F(Widgets, StatsRowsShowTheStoredValue) {
    struct Case {
        float stored;
        float bar;
        const char* text;
    } cases[] = {{0.456f, 0.456f, "45"}, {1, 1, "100"}, {0, 0, "0"}, {NAN, 0, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Prefs::set_float("Muscles", c.stored);
        // The row is a plain object, not a component, so nothing is shown until fill() is called.
        Stats_info_source row;
        row.pprefs_key = "Muscles";
        row.image_progres = ui("Bar")->add_component<Image>();
        row.text_value = ui("Value")->add_component<Text>();
        row.fill();
        EXPECT_FLOAT_EQ(row.image_progres->fill_amount(), c.bar);
        EXPECT_EQ(row.text_value->text, c.text);
    }
}

}  // namespace
