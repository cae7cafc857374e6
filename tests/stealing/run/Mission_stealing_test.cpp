/*
 * Plays nights of a Mission_stealing run through its messages and checks what they leave in Prefs,
 * on the hub and in the scene. start_run builds the run by hand, binds it to the dealer's panel
 * with Take_Loader and begins it with Start_mission; a test then loads loot, reports Car_stop or
 * Exit_mission, or lets time pass. Sales gather in run->money, and a normal end moves the sum to
 * player_money. isEnable_cops and id_cops are static and outlive a run, so tests set them after
 * start_run unless they check the start itself.
 */
#include "core/maps/Radar_target.hpp"
#include "stealing/run/Warp_Room_stealing.hpp"
#include "tests/stealing/stealing_world.hpp"

namespace qn::test {
namespace {

struct Run : ::testing::Test, StealingWorld {
    // A Ref turns false once its object is destroyed, which is how the tests see that a run is
    // over. The raw pointers below give no such sign.
    Ref<Mission_stealing> run;
    GameObject* drop = nullptr;
    GameObject* exit = nullptr;
    std::vector<GameObject*> cops;

    // A night with two houses (two and one cop points) and three cops.
    Mission_stealing* start_run(int level, int base_price = 0, float hour = 23, bool regular = true) {
        // Level and clock are in place before the run exists. The hour is cut to a whole number
        // and the minutes are 0.
        Prefs::set_int("Thieflvl", level);
        UI_element::Set_World_Time(static_cast<int>(hour), 0);
        GameObject* go = app.create_object("Mission");
        run = go->add_component<Mission_stealing>();
        // Goes in as the base and is replaced at the start by the full price of an item: base 5 at
        // level 1 becomes 40.
        run->add_money_coef = base_price;
        run->message_manager.test_message_text = {"Go", "Cops", "Leave"};
        drop = app.create_object("Drop", go->transform());
        drop->transform()->set_position({50, 0, 0});
        // Created hidden, so a test that finds it shown knows the run did it. The same holds for
        // the exit below.
        drop->set_active(false);
        exit = app.create_object("Exit", go->transform());
        exit->transform()->set_position({80, 0, 0});
        exit->set_active(false);
        run->pointer_order = drop;
        run->pointer_exit = exit;
        for (int h = 0; h < 2; ++h) {
            GameObject* door = app.create_object("House", go->transform());
            auto* w = door->add_component<Warp_Room_stealing>();
            w->id_warp = h;
            w->WarpName = "Test_house";
            w->isWarp = true;
            // House 0 gets two points and house 1 gets one, which limits how many cops an alarm
            // can place there.
            for (int c = 0; c < 2 - h; ++c) {
                GameObject* point = app.create_object("Cop_point", door->transform());
                point->transform()->set_position({100.0f + h * 10, 0, static_cast<float>(c)});
                w->cop_points.push_back(point->transform());
            }
            run->warps.push_back(w);
        }
        // A test may start several runs, and pointers to the previous run's cops must not be
        // counted by shown_cops.
        cops.clear();
        for (int c = 0; c < 3; ++c) {
            GameObject* cop = app.create_object("Cop", go->transform());
            cops.push_back(cop);
            run->cops.push_back(cop->transform());
        }
        // The panel is bound before the start, because the start already writes to the dealer's
        // texts.
        go->send_message("Take_Loader", Arg(static_cast<Component*>(dealer)));
        if (regular) go->send_message("Start_mission");
        app.step(1.0f / 60);
        return run.get();
    }
    int shown_cops() const {
        int n = 0;
        for (GameObject* c : cops)
            if (c && c->active_self()) ++n;
        return n;
    }
};

TEST(StealingPrices, ByLevelAndEarnings) {
    // The base is added to an amount set by the level: 10 + 45 = 55 at level 2, 7 + 55 = 62 at
    // level 5. The negative level still gets a price, 49, and not the one of level 0.
    struct Price {
        int base, level, price;
    } prices[] = {{0, 0, 30}, {0, 1, 35}, {10, 2, 55}, {0, 3, 50}, {7, 5, 62}, {0, -1, 49}};
    for (const Price& p : prices)
        EXPECT_EQ(Mission_stealing::price_for_level(p.base, p.level), p.price) << "level " << p.level;
    // The code has a floor and a ceiling: 1, 100 and 130 share one, 625 and 1000 share another,
    // and 400 lies between.
    struct Code {
        int earned;
        const char* code;
    } codes[] = {{1, "03010"}, {100, "03010"}, {130, "03010"}, {400, "03032"}, {625, "03050"}, {1000, "03050"}};
    for (const Code& c : codes) EXPECT_EQ(Mission_stealing::progress_code(c.earned), c.code) << c.earned;
}

TEST_F(Run, StartTakesTheHudAndHidesTheCops) {
    Mission_stealing::isEnable_cops = true;  // left pending by an earlier night
    start_run(0);
    EXPECT_TRUE(run->isMission);
    EXPECT_TRUE(hub->isMission);
    EXPECT_FLOAT_EQ(hub->speed_time, 1.18f);
    EXPECT_EQ(run->add_money_coef, 30);
    EXPECT_EQ(Mission_stealing::text_message.get(), dealer->_text_message.get());
    EXPECT_EQ(Mission_stealing::noise_line.get(), dealer->_noise_line.get());
    EXPECT_EQ(run->car_stock.get(), stock);
    EXPECT_EQ(stock->text_count.get(), dealer->text_amount.get());
    EXPECT_TRUE(dealer->text_amount->transform()->parent()->game_object()->active_self());
    EXPECT_EQ(dealer->text_money->text, ": 0$");
    // The cops are created active, so it is the start that hides them.
    EXPECT_EQ(shown_cops(), 0);
    EXPECT_FALSE(Mission_stealing::isEnable_cops);
    EXPECT_EQ(message_text()->text, "Go");
}

TEST_F(Run, SaleAtTheDropPointPaysEachItemOnce) {
    start_run(1, 5);
    Prefs::set_int("player_money", 0);
    load_loot();
    load_loot();
    app.step(1.0f / 60);
    EXPECT_TRUE(drop->active_self());
    // The car is still rolling when the stop is reported, yet it must end up on the drop point.
    car_body->set_velocity({3, 0, 0});
    run->Take_message("Car_stop");
    seconds(1);
    // Two items at 35 + 5 each.
    EXPECT_EQ(run->money, 80);
    EXPECT_EQ(stock->Count, 0);
    EXPECT_EQ(dealer->text_money->text, ": 80$");
    EXPECT_NEAR(distance(car->transform()->position(), drop->transform()->position()), 0, 1e-3f);
    // An empty stop pays nothing and leaves the car where it stopped.
    car_body->set_position({20, 0, 0});
    run->Take_message("Car_stop");
    seconds(0.5f);
    EXPECT_EQ(run->money, 80);
    EXPECT_NEAR(car->transform()->position().x, 20, 0.1f);
    EXPECT_TRUE(run->isMission);
}

TEST_F(Run, ExitSellsWhatIsLeftAndPaysOnce) {
    start_run(0);
    Prefs::set_int("player_money", 100);
    for (int i = 0; i < 4; ++i) load_loot();
    run->warps[1]->player = player;
    // Warping puts the house interior into temp, which gives the exit something to clear away.
    run->warps[1]->Warp();
    Ref<GameObject> house = run->warps[1]->temp;
    ASSERT_TRUE(house);
    run->Take_message("Exit_mission");
    // Four items at the level 0 price of 30 make 120, which is added to the 100 already held.
    EXPECT_EQ(run->money, 120);
    EXPECT_EQ(Prefs::get_int("player_money"), 220);
    EXPECT_EQ(Prefs::get_string("id_complete_aim"), "0104");
    EXPECT_FALSE(hub->isMission);
    // The run lasts until the next frame, so a second exit still reaches it and must not pay
    // again.
    run->Take_message("Exit_mission");
    app.step(1.0f / 60);
    EXPECT_EQ(Prefs::get_int("player_money"), 220);
    EXPECT_FALSE(run);  // destroyed
    EXPECT_FALSE(house);
}

TEST_F(Run, NothingEarnedWritesNoAim) {
    start_run(0);
    Prefs::set_string("id_complete_aim", "");
    Prefs::set_int("player_money", 7);
    run->Take_message("Exit_mission");
    EXPECT_EQ(Prefs::get_int("player_money"), 7);
    EXPECT_EQ(Prefs::get_string("id_complete_aim"), "");
}

TEST_F(Run, ArrestPaysNothingAndEmptiesTheCar) {
    start_run(2);
    Prefs::set_int("player_money", 50);
    Ref<GameObject> item = load_loot();
    // Earned money and unsold loot are both lost: neither the 90 nor the price of the item reaches
    // the 50 held.
    run->money = 90;
    run->Take_arrest();
    app.step(1.0f / 60);
    EXPECT_FALSE(item);
    EXPECT_EQ(stock->Count, 0);
    EXPECT_EQ(Prefs::get_int("player_money"), 50);
    EXPECT_FALSE(hub->isMission);
}

TEST_F(Run, DisabledMidRunPaysSilently) {
    start_run(0);
    Prefs::set_int("player_money", 0);
    load_loot();
    // The payment happens inside this call, with no frame in between, and covers the item still in
    // the car.
    run->game_object()->set_active(false);
    EXPECT_EQ(Prefs::get_int("player_money"), 30);
    run->game_object()->set_active(true);
    run->game_object()->set_active(false);
    EXPECT_EQ(Prefs::get_int("player_money"), 30);
}

TEST_F(Run, AlarmSendsCopsToTheLastHouseAfterTwentySeconds) {
    // Level 0 sends one cop although house 0 has room for two. Level 5 sends two although three
    // cops exist, because the house has only two points.
    struct Case {
        int level, house, expected;
    } cases[] = {{0, 0, 1}, {3, 0, 2}, {3, 1, 1}, {5, 0, 2}};
    for (const Case& c : cases) {
        start_run(c.level);
        Mission_stealing::id_cops = c.house;
        // Raised after the start, which would clear it.
        Mission_stealing::isEnable_cops = true;
        seconds(19.5f);
        EXPECT_EQ(shown_cops(), 0);
        // The two checks, at 19.5 s and 20.5 s, lie on either side of the delay.
        seconds(1);
        EXPECT_EQ(shown_cops(), c.expected) << "level " << c.level << " house " << c.house;
        EXPECT_FALSE(Mission_stealing::isEnable_cops);
        EXPECT_FALSE(run->warps[0]->game_object()->active_self());
        EXPECT_FALSE(drop->active_self());
        EXPECT_EQ(message_text()->text, "Leave");
        run->Take_arrest();
        app.step(1.0f / 60);
    }
}

TEST_F(Run, DawnClosesTheHousesAndTheNextStopEnds) {
    start_run(1, 0, 6);  // a start during hour 6 is allowed
    EXPECT_TRUE(run->isWarning);
    EXPECT_FALSE(run->warps[0]->game_object()->active_self());
    EXPECT_TRUE(exit->active_self());
    Prefs::set_int("player_money", 0);
    // Once the warning is on, a stop ends the run. Before it, as in the sale test, the same
    // message leaves the run going.
    run->Take_message("Car_stop");
    seconds(0.2f);
    EXPECT_FALSE(run);
    EXPECT_FALSE(hub->isMission);
}

TEST_F(Run, WithoutStartTheShellStaysIdle) {
    start_run(0, 0, 23, false);
    EXPECT_FALSE(run->isMission);
    EXPECT_EQ(run->add_money_coef, 0);
    Mission_stealing::isEnable_cops = true;
    // Longer than the twenty seconds an alarm takes in a started run.
    seconds(25);
    EXPECT_EQ(shown_cops(), 3);  // never hidden, never placed
    EXPECT_TRUE(Mission_stealing::isEnable_cops);
}

}  // namespace
}  // namespace qn::test
