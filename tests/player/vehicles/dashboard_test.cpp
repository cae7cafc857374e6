// The car dashboard: fuel drain and the empty tank, its texts and needle, the engine button's start
// pause, and binding and saving a car's fuel record.
#include "core/hub/UI_element.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/anim/AnimatorController.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/register.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "player/register.hpp"
#include "player/vehicles/DashboardInputs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace qn;

namespace {

// Counts the engine toggles the dashboard sends to the car in use.
struct EngineProbe : Component {
    // The dashboard cannot know this test-only type, so the call reaches it through the name bound
    // here; renaming the op would leave toggles at 0.
    static void bind(Binder<EngineProbe>& b) { b.op("KillOrStartEngine", &EngineProbe::KillOrStartEngine); }
    int toggles = 0;
    void KillOrStartEngine() { ++toggles; }
};

class Dashboard : public ::testing::Test {
 protected:
    App app{{.seed = 1, .echo_log = false}};
    DashboardInputs* dash = nullptr;
    Text* speed = nullptr;
    Text* gear = nullptr;
    Text* gone = nullptr;
    Image* gauge = nullptr;
    Animator* button = nullptr;
    GameObject* warning = nullptr;
    GameObject* get_out = nullptr;
    EngineProbe* car = nullptr;

    void SetUp() override {
        // The classes are registered before any object is built, the probe included, so that its
        // named op can be found.
        register_platform_classes();
        register_player_classes();
        ClassRegistry::instance().add<EngineProbe>("EngineProbe");
        log_capture::clear();
        GameObject* d = app.create_object("Dashboard");
        d->add_component<RectTransform>();
        auto text = [&](const char* name) {
            GameObject* o = app.create_object(name, d->transform());
            return o->add_component<Text>();
        };
        speed = text("Speed");
        gear = text("Gear");
        gone = text("FuelGone");
        gauge = app.create_object("Gauge", d->transform())->add_component<Image>();
        GameObject* b = app.create_object("EngineButton", d->transform());
        button = b->add_component<Animator>();
        button->controller = Resources::load<AnimatorController>("Animators/EngineButton");
        warning = app.create_object("Warning", d->transform());
        // The warning starts hidden, so finding it active later proves that the dashboard switched
        // it on.
        warning->set_active(false);
        get_out = app.create_object("GetOut", d->transform());
        dash = d->add_component<DashboardInputs>();
        dash->text_speed = speed;
        dash->text_gear = gear;
        dash->text_fuel_gone = gone;
        dash->image_fuel = gauge;
        dash->anim_button_engine = button;
        dash->image_button_engine = b->add_component<Image>();
        dash->fuel_gone_atantion_objects.emplace_back(warning);
        dash->button_Get_out = get_out;
        GameObject* v = app.create_object("Car");
        car = v->add_component<EngineProbe>();
        // The current vehicle is static state shared with the dashboard, so each test points it at
        // its own probe car.
        UI_element::player_vehicles_current = v;
        app.step(0.02f);
    }
    // Builds a fuel record with an ordinary, finite tank. Every record uses the same key by
    // default, which lets a test prepare or read the stored level under "fuel_car".
    Fuel_data tank(float litres, float consumption = 1, std::string key = "fuel_car") {
        Fuel_data f;
        f.fuel_pp_key = std::move(key);
        f.fuel_max_value = litres;
        f.fuel_consumption = consumption;
        return f;
    }
    void seconds(float s) {
        // Adding 0.5 before the cast rounds to the nearest frame, so 1.1 s gives 55 steps even if
        // the float product lands slightly below 55.
        for (int i = 0; i < static_cast<int>(s * 50 + 0.5f); ++i) app.step(0.02f);
    }
};

TEST_F(Dashboard, FuelDrainsWithSpeedAndTankSize) {
    // The drain is seconds * consumption * 0.0002 * speed share * tank share. The speed share is
    // km/h over 100, and the tank shares fit 1.01 - litres / 100: 0.61 for 40 l, 0.01 for 100 l,
    // and a negative value for 150 l that has to count as 0.
    struct Case {
        float litres, kmh, rpm;
        float drained;  // after 10 s, consumption 50
    } cases[] = {
        {40, 0, 0.5f, 0},                                    // standing still with the engine on
        {40, 100, 0, 0},                                     // engine off
        {40, 100, 0.5f, 10 * 50 * 0.0002f * 1 * 0.61f},     // 0.061
        {100, 100, 0.5f, 10 * 50 * 0.0002f * 1 * 0.01f},    // 61 times less
        {40, 50, 0.5f, 10 * 50 * 0.0002f * 0.5f * 0.61f},   // half the speed, half the drain
        {150, 100, 0.5f, 0},                                 // a tank declared too big never fills itself
    };
    for (const Case& c : cases) {
        // Binding puts the level back to a tenth, so each case starts from the same 0.1 whatever
        // the previous one drained.
        dash->Set_fuel_data(tank(c.litres, 50));
        ASSERT_FLOAT_EQ(DashboardInputs::fuel_current, 0.1f);
        DashboardInputs::KMH = c.kmh;
        DashboardInputs::RPM = c.rpm;
        seconds(10);
        // The tolerance absorbs rounding over 500 frames, yet is still a fifth of the smallest
        // expected drain, 0.001 for the 100 l tank.
        EXPECT_NEAR(0.1f - DashboardInputs::fuel_current, c.drained, 2e-4f) << c.litres << " l at " << c.kmh;
        EXPECT_FLOAT_EQ(gauge->fill_amount(), DashboardInputs::fuel_current);
    }
    // Speed and revs are static and still hold the last case's 100 km/h and 0.5, so an ordinary
    // tank with this consumption would drain here. The endless one must read full instead.
    Fuel_data endless = tank(40, 100);
    endless.isInfinityFuel = true;
    dash->Set_fuel_data(endless);
    seconds(5);
    EXPECT_FLOAT_EQ(DashboardInputs::fuel_current, 1);
}

TEST_F(Dashboard, AnEmptyTankWarnsAndRefusesToStart) {
    // At this consumption one frame would burn 1e6 * 0.0002 * 0.61 * 0.02, about 2.4 tanks. The
    // tenth is gone at once, and the exact comparison with 0 shows that the level stops there and
    // does not go negative.
    dash->Set_fuel_data(tank(40, 1e6f));
    DashboardInputs::KMH = 100;
    DashboardInputs::RPM = 0.5f;
    seconds(1);
    EXPECT_EQ(DashboardInputs::fuel_current, 0);
    EXPECT_GT(gone->alpha(), 0.5f);  // the warning flashes while the engine runs dry
    // With the revs at 0 the next press counts as a start, which is the request an empty tank must
    // refuse.
    DashboardInputs::RPM = 0;
    seconds(0.5f);
    dash->Button_On_Off_engine();
    EXPECT_EQ(car->toggles, 0);
    EXPECT_TRUE(warning->active_self());
}

TEST_F(Dashboard, EngineButtonStartPauseLocksForTwoSeconds) {
    dash->Set_fuel_data(tank(40));
    // The revs are static and may carry over from another test. They are cleared, and a few frames
    // run, so that the button's animator settles in "Push" before the first press.
    DashboardInputs::RPM = 0;
    seconds(0.1f);
    ASSERT_TRUE(button->GetCurrentAnimatorStateInfo(0).IsName("Push"));
    dash->Button_On_Off_engine();  // starts the engine
    EXPECT_EQ(car->toggles, 1);
    EXPECT_TRUE(dash->start_pause_running());
    EXPECT_FALSE(get_out->active_self());
    // The probe has no engine, so the test supplies the revs itself. From here the dashboard sees
    // a running engine, and the press after the pause is a stop.
    DashboardInputs::RPM = 0.3f;
    seconds(1);
    dash->Button_On_Off_engine();  // inside the pause: ignored
    EXPECT_EQ(car->toggles, 1);
    // Together with the second before it this makes 2.1 s, just past the two-second pause.
    seconds(1.1f);
    EXPECT_FALSE(dash->start_pause_running());
    EXPECT_TRUE(get_out->active_self());
    dash->Button_On_Off_engine();  // stops it, and the button stays free
    EXPECT_EQ(car->toggles, 2);
    EXPECT_FALSE(dash->start_pause_running());
    UI_element::player_vehicles_current.reset();
    dash->Button_On_Off_engine();  // no car in use
    EXPECT_EQ(car->toggles, 2);
}

TEST_F(Dashboard, SpeedAndGearTexts) {
    // Speed is cut down, not rounded: 57.9 shows 57. Forward gears count from 0 and show one
    // higher, so 4 reads "5". Below 0.5 km/h a forward gear shows "N", while a negative gear shows
    // "R" even at a standstill.
    struct Case {
        float kmh, gear;
        const char* speed;
        const char* shown;
    } cases[] = {
        {0, 2, "0 KMH", "N"},   {0.49f, 0, "0 KMH", "N"},   {0.5f, 0, "0 KMH", "1"}, {57.9f, 2, "57 KMH", "3"},
        {3, -1, "3 KMH", "R"},  {0, -1, "0 KMH", "R"},      {120.2f, 4, "120 KMH", "5"},
    };
    for (const Case& c : cases) {
        DashboardInputs::KMH = c.kmh;
        DashboardInputs::Gear = c.gear;
        app.step(0.02f);
        EXPECT_EQ(speed->text, c.speed);
        EXPECT_EQ(gear->text, c.shown) << c.kmh << " km/h in " << c.gear;
    }
}

TEST_F(Dashboard, NeedleRisesWithRevsAndFallsBack) {
    DashboardInputs::RPM = 2;  // clamped to the top of the dial
    seconds(3);
    // Both needle readings come after several seconds and with a margin, so they fix the end
    // positions, 160 and close to 0, and not how quickly the needle travels.
    EXPECT_NEAR(dash->needle_angle(), 160, 0.5f);
    DashboardInputs::RPM = 0;
    seconds(4);
    EXPECT_LT(dash->needle_angle(), 1);
}

TEST_F(Dashboard, BindingShowsATenthAndRefuellingReloadsTheStoredLevel) {
    Prefs::set_float("fuel_car", 0.8f);
    dash->Set_fuel_data(tank(40));
    EXPECT_FLOAT_EQ(DashboardInputs::fuel_current, 0.1f);  // not the stored level
    warning->set_active(true);
    Prefs::set_float("fuel_car", 0.6f);  // the gas station filled it
    // Without an argument the call keeps the bound record, reads the level again under its key and
    // hides the empty-tank warning. With a record it binds and shows a tenth.
    dash->Set_fuel_data();
    EXPECT_FLOAT_EQ(DashboardInputs::fuel_current, 0.6f);
    EXPECT_FALSE(warning->active_self());
    DashboardInputs::fuel_current = 0.42f;
    dash->SetActivable(false);  // hiding it saves the level of the bound car
    EXPECT_FLOAT_EQ(Prefs::get_float("fuel_car"), 0.42f);
    dash->SetActivable(true);
    // Binding again ignores the 0.42 just saved, so the saved level returns only through the call
    // without an argument.
    dash->Set_fuel_data(tank(40));
    EXPECT_FLOAT_EQ(DashboardInputs::fuel_current, 0.1f);
}

}  // namespace
