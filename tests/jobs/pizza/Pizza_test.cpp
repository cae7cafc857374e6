/*
 * Checks pizza deliveries and the pizzeria's meal menu, from the time and pay tables to money and
 * aims in Prefs. A delivery picks a customer and starts its timer in the first frame, then ends
 * once: paid when "Player_end" arrives in time, unpaid when the time runs out or the customer's
 * place disappears. The pizzeria side covers choosing and confirming a meal, the clock change
 * while eating, and the refusal to send out a player without a scooter.
 */
#include "jobs/pizza/Pizza.hpp"
#include "jobs/pizza/Pizzeria.hpp"
#include "jobs/register.hpp"
#include "platform/prefs/Prefs.hpp"
#include "player/carrying/Obj_stock.hpp"
#include "tests/missions/mission_world.hpp"

namespace qn::test {
namespace {

TEST(PizzaDelivery, TimeAndPayByLevel) {
    // The time is a base plus 0.08 seconds per unit of distance. The base is 80 at level 0 and 60
    // - 8 * level in the later rows: level 1 over 250 gives 52 + 20 = 72, and level 5 gives 20 +
    // 20 = 40. Pay starts from the 40 passed in and stays there up to level 1.
    struct Case {
        int level;
        float distance, seconds;
        int pay;
    } cases[] = {
        {0, 250, 100, 40}, {1, 250, 72, 40}, {2, 0, 44, 45}, {3, 0, 36, 50}, {4, 0, 28, 74}, {5, 250, 40, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_FLOAT_EQ(Pizza::delivery_time(c.level, c.distance), c.seconds);
        EXPECT_EQ(Pizza::delivery_pay(40, c.level), c.pay);
    }
}

TEST(PizzaDelivery, MealAims) {
    EXPECT_EQ(Pizzeria::meal_aim(0), "0200");
    EXPECT_EQ(Pizzeria::meal_aim(6), "0206");
    // Only meals 0 to 6 have an aim; a higher number gives an empty string, not an unknown id.
    EXPECT_EQ(Pizzeria::meal_aim(7), "");
}

// A hub with a scooter carrying one box, and a job with three customers in a row along z.
struct DeliveryWorld {
    MissionWorld w;
    Obj_stock* stock = nullptr;
    Pizza* job = nullptr;

    // The Prefs are written before the job exists, because it reads level and experience as it
    // starts. Experience 0 marks a first delivery, which goes to test_point; with 15 the customer
    // is drawn at random.
    explicit DeliveryWorld(int level = 0, float exp = 0, int test_point = 7) {
        register_jobs_classes();
        Prefs::set_int("Pizza_deliverylvl", level);
        Prefs::set_float("Pizza_deliveryexp", exp);
        Prefs::set_int("player_money", 10);
        GameObject* scooter = w.app.create_object("Scooter");
        GameObject* body = w.app.create_object("Body", scooter->transform());
        // The stock sits two levels below the scooter, so the job has to search the whole vehicle
        // for it and not just its direct children.
        stock = w.app.create_object("Stock", body->transform())->add_component<Obj_stock>();
        stock->type = Type_pick_Obj::Pizza;
        stock->Count = 1;
        w.hub->player_vehicles[0] = scooter;
        GameObject* g = w.app.create_object("Pizza_mission");
        job = g->add_component<Pizza>();
        job->testIdPoint = test_point;
        for (int i = 0; i < 3; ++i) {
            Pizza_point p;
            p.point_scooter = w.app.create_object("Scooter_spot", g->transform());
            p.point_deal = w.app.create_object("Deal", g->transform());
            p.human_pos = w.app.create_object("Human", g->transform())->transform();
            p.point_scooter->transform()->set_position({0, 0, 10.0f * static_cast<float>(i)});
            job->pizza_points.push_back(p);
        }
        w.app.step(1.0f / 60);
    }
    bool gone() const { return w.app.find("Pizza_mission") == nullptr; }
};

TEST(PizzaDelivery, FirstDeliveryGoesToTheTestPointAndIsPaidOnce) {
    DeliveryWorld d;
    EXPECT_EQ(d.job->id_taker, 2);   // testIdPoint 7, limited to the three points
    EXPECT_EQ(d.job->cur_step, 12);  // outdoors from the first frame
    d.w.hub->isMission = true;       // set by the pizzeria, cleared by the job
    // Point 2 lies 20 from the scooter, so the timer starts at 80 + 1.6 = 81.6 seconds. One frame
    // has already been counted off, hence the added 1/60.
    EXPECT_FLOAT_EQ(d.job->timer_manager.time_count + 1.0f / 60, 80 + 0.08f * 20);
    d.job->Take_Messages("Player_end");
    // A repeated arrival must not pay again: the money goes from 10 to 50, which is one payment of
    // 40.
    d.job->Take_Messages("Player_end");
    EXPECT_EQ(d.job->cur_step, 14);
    EXPECT_FALSE(d.w.hub->isMission);
    d.w.seconds(3);
    EXPECT_TRUE(d.gone());
    EXPECT_EQ(Prefs::get_int("player_money"), 50);
    EXPECT_EQ(Prefs::get_string("id_complete_aim"), "0101");
}

TEST(PizzaDelivery, LaterDeliveriesAreDrawnOverAllPoints) {
    std::vector<int> seen(3, 0);
    DeliveryWorld d(0, 15, 0);
    // With even draws the chance that 30 of them miss one of the three points is about 3 *
    // (2/3)^30, or 0.00002, so the test needs no fixed seed.
    for (int i = 0; i < 30; ++i) {
        d.job->Change_Taker();
        seen[static_cast<size_t>(d.job->id_taker)] += 1;
    }
    for (int n : seen) EXPECT_GT(n, 0);
}

TEST(PizzaDelivery, UnpaidEnds) {
    struct Case {
        const char* name;
        bool destroy_customer_place;
    } cases[] = {{"time runs out", false}, {"the customer's place is gone", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Level 7 leaves 4 s plus the ride to point 0, which lies at the scooter.
        DeliveryWorld d(7, 15, 0);
        // With 15 experience the customer was drawn at random, so the point and the timer are set
        // again by hand to make the time known: 4 seconds for level 7 at distance 0.
        d.job->id_taker = 0;
        d.job->timer_manager.StartTimer(true, Pizza::delivery_time(7, 0));
        if (c.destroy_customer_place) destroy(d.job->pizza_points[0].point_deal.get());
        // The two waits separate the causes: 4.5 seconds is past the 4 of the timer, while 0.5 is
        // far too early for it, so there only the missing place can end the job.
        d.w.seconds(c.destroy_customer_place ? 0.5f : 4.5f);
        d.job->Take_Messages("Player_end");  // too late: nothing is paid
        d.w.seconds(3);
        EXPECT_TRUE(d.gone());
        EXPECT_EQ(Prefs::get_int("player_money"), 10);
        EXPECT_NE(Prefs::get_string("id_complete_aim"), "0101");
        // The undelivered box is taken off the scooter too.
        EXPECT_EQ(d.stock->Count, 0);
        EXPECT_TRUE(log_capture::contains("Pizza: the delivery fails"));
    }
}

// The menu's money side, without the HUD: a meal list and the confirm button.
TEST(Pizzeria, BuyingAMeal) {
    struct Case {
        const char* name;
        int money, meal;
        int money_after;
        const char* aim;
    } cases[] = {
        {"exactly the price", 9, 1, 0, "0201"},
        {"too little", 8, 1, 8, ""},
        {"a meal past 6 completes no aim", 50, 7, 47, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionWorld w;
        register_jobs_classes();
        Prefs::set_int("player_money", c.money);
        Prefs::set_string("id_complete_aim", "");
        auto* p = w.app.create_object("Pizzeria")->add_component<Pizzeria>();
        // Eight meals, so that number 7 can be bought although it has no aim. Meal 1 costs 9 and
        // the others 3, which gives 50 - 3 = 47 in the last case.
        for (int i = 0; i < 8; ++i) {
            Pizzeria_meal m;
            m.cost = i == 1 ? 9 : 3;
            m.hungry = 35;
            p->pizzeria_meals.push_back(m);
        }
        w.app.step(1.0f / 60);
        p->Button_message(c.meal);
        // A number from 0 up selects a meal, and -2 buys the selected one. An unknown number must
        // leave the earlier choice in place, or the purchase below would use a bad index.
        p->Button_message(42);  // a room button with no meal of that number
        EXPECT_EQ(p->cur_id_meal, c.meal);
        p->Button_message(-2);
        EXPECT_EQ(Prefs::get_int("player_money"), c.money_after);
        EXPECT_EQ(Prefs::get_string("id_complete_aim"), c.aim);
    }
}

TEST(Pizzeria, LeavingDuringAMealPutsTheClockBack) {
    MissionWorld w;
    register_jobs_classes();
    Prefs::set_int("player_money", 100);
    w.hub->speed_time = 0.7f;
    auto* p = w.app.create_object("Pizzeria")->add_component<Pizzeria>();
    p->time_multiplier = 3;
    p->pizzeria_meals.resize(1);
    // A long shot, so that the meal is still on when the player leaves.
    p->camera_manager.cameras.resize(1);
    GameObject* far = w.app.create_object("Far");
    far->transform()->set_position({0, 500, 0});
    p->camera_manager.cameras[0].transforms = {far->transform()};
    p->camera_manager.cameras[0].speed_camera = 0.01f;
    w.app.step(1.0f / 60);
    p->Button_message(0);
    p->Button_message(-2);
    EXPECT_TRUE(p->isEating);
    // Eating divides the hub's clock value by time_multiplier. The hub outlives the pizzeria, so
    // the pizzeria must put 0.7 back when it is destroyed in mid-meal.
    EXPECT_FLOAT_EQ(w.hub->speed_time, 0.7f / 3);
    w.app.step(1.0f / 60);
    EXPECT_TRUE(p->isEating);
    destroy(p->game_object());
    w.app.step(1.0f / 60);
    EXPECT_FLOAT_EQ(w.hub->speed_time, 0.7f);
}

TEST(Pizzeria, NoDeliveryWithoutAScooter) {
    MissionWorld w;
    register_jobs_classes();
    auto* p = w.app.create_object("Pizzeria")->add_component<Pizzeria>();
    w.app.step(1.0f / 60);
    // The hub has no vehicle here, so the request ends before isMission is set; left set, it would
    // claim a mission that no job exists to clear.
    p->Take_Message("working");
    EXPECT_FALSE(w.hub->isMission);
    EXPECT_TRUE(log_capture::contains("no two-wheeler"));
}

}  // namespace
}  // namespace qn::test
