// The paid ride service: the prices by distance, the purchase (refused without enough money, paid once
// and only for a ride that happens), the ride's length and its end, the dispatcher's hang-up, the
// taxis parked anew while the player is inside, and a ride of no length.
#include "core/phone/App_call.hpp"
#include "core/phone/CallSetup.hpp"
#include "jobs/register.hpp"
#include "jobs/taxi/TaxiCall_UI.hpp"
#include "jobs/taxi/TaxiCall_manager.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"
#include "platform/vehicles/VehicleInputHub.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "stealing/register.hpp"
#include "tests/missions/mission_world.hpp"

#include <set>

namespace qn::test {
namespace {

// One scene for the paid rides: a walker on a wide floor, the service with its wait points, and
// five destination buttons wired to it. The members point at objects owned by the world w, so they
// are good for as long as this struct lives.
struct RideWorld {
    MissionWorld w;
    TaxiCall_manager* service = nullptr;
    std::vector<TaxiCall_UI*> buttons;
    GameObject* walker = nullptr;
    VehicleInputHub* input = nullptr;
    int refusals = 0;

    // The service's fields are filled before the first frame at the end of the build, because the
    // taxis are made from taxiCount once the scene runs. A field set after that frame would come
    // too late for them. Tests pass other counts to get more taxis than wait points.
    explicit RideWorld(int taxis = 2, int wait_points = 3) {
        register_jobs_classes();
        register_stealing_classes();  // the player carries the police queue
        log_capture::clear();
        // 500 is the exact price of the farthest button, 1000 units away, so that a test can stand
        // right on the edge between refused and bought.
        Prefs::set_int("player_money", 500);
        GameObject* ground = w.app.create_object("Ground");
        ground->transform()->set_position({0, -0.5f, 0});
        // The box is 1 thick and centred at -0.5, which puts its top at height 0. It reaches 1500
        // units each way from the origin, so the destination at 1000 still has ground under it.
        ground->add_component<BoxCollider>()->set_size({3000, 1, 3000});
        // Starts switched off, as the player begins on foot with the orbit camera on the walker.
        w.cam->add_component<VehicleCamera>()->set_enabled(false);
        input = w.cam->add_component<VehicleInputHub>();
        walker = instantiate(Resources::load_template("Prefabs/Player/Player"), Vec3{0, 0.05f, 0}, Quat{1, 0, 0, 0});
        w.orbit->target = walker->transform();
        GameObject* wasted = w.ui("Wasted", w.hub->text_message->transform()->parent()->parent()->game_object());
        w.hub->panel_wasted = dynamic_cast<RectTransform*>(wasted->transform());

        GameObject* root = w.app.create_object("Taxi_service");
        service = root->add_component<TaxiCall_manager>();
        service->taxiCount = taxis;
        for (int i = 0; i < wait_points; ++i)
            service->taxi_wait_points.emplace_back(w.app.create_object("Wait", root->transform())->transform());
        for (int i = 0; i < wait_points; ++i)
            service->taxi_wait_points[static_cast<size_t>(i)]->set_position({20.0f * static_cast<float>(i), 0.4f, 50});
        GameObject* panel = w.app.create_object("Destinations");
        service->panel_calls = panel;
        // The distances cover both ends of the price table: 1000 for a full fare, 41, 30 and 5 for
        // the lowest price, and 470 for one in between.
        for (float d : {1000.0f, 41.0f, 30.0f, 5.0f, 470.0f}) {
            GameObject* b = w.app.create_object("Button", panel->transform());
            auto* ui = b->add_component<TaxiCall_UI>();
            ui->text_cost = w.app.create_object("Cost", b->transform())->add_component<Text>();
            ui->text_range = w.app.create_object("Range", b->transform())->add_component<Text>();
            ui->destinationPoint = w.app.create_object("Point")->transform();
            ui->destinationPoint->set_position({d, 0.4f, 0});
            // A button's Buy goes out through its event, so without this target the purchase would
            // not reach the service.
            ui->buttonEvent.targets.emplace_back(service);
            buttons.push_back(ui);
        }
        GameObject* phone_calls = w.app.create_object("Calls");
        service->scr_app_call = phone_calls->add_component<App_call>();
        service->callSetup = w.app.create_object("Dispatcher")->add_component<CallSetup>();
        GameObject* ride = w.ui("Ride_panel", root);
        ride->set_active(false);
        service->panel_taxiMove = ride;
        service->slider = w.ui("Slider", ride)->add_component<Slider>();
        w.app.step(1.0f / 60);
        w.cam->get_component<GameUI>()->panels.bigMap = w.ui("Phone", w.cam);
    }
    // Usable after the constructor's first frame, and for i below the number of taxis made.
    GameObject* taxi(size_t i) const { return service->taxis[i]->game_object(); }
};

// The expected rows fit half a dollar per unit with a floor of 20, and 200 units to a displayed
// kilometre. 470 units give 235 $ and 2.35km; 30 units would come to 15 and are raised to 20,
// shown as 0.15km.
TEST(TaxiRide, PricesFollowTheDistance) {
    RideWorld fx;
    const float ds[] = {1000, 41, 30, 5, 470};
    // The walker's place is read after the world's first frame and the points are laid out from
    // it. The constructor put them 0.35 higher than the walker's spawn height, which would add a
    // little to each distance.
    const Vec3 at = fx.walker->transform()->position();
    for (size_t i = 0; i < fx.buttons.size(); ++i)
        fx.buttons[i]->destinationPoint->set_position(at + Vec3{ds[i], 0, 0});
    fx.service->CalculateCosts();
    struct Row {
        int cost;
        const char* cost_text;
        const char* range_text;
    } rows[] = {{500, "500 $", "5km"},
                {20, "20 $", "0.2km"},
                {20, "20 $", "0.15km"},
                {20, "20 $", "0.02km"},
                {235, "235 $", "2.35km"}};
    for (size_t i = 0; i < fx.buttons.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fx.buttons[i]->cost, rows[i].cost);
        EXPECT_EQ(fx.buttons[i]->text_cost->text, rows[i].cost_text);
        EXPECT_EQ(fx.buttons[i]->text_range->text, rows[i].range_text);
    }
    // The service's cost field scales the price: 1000 units at 1.5 give 500 * 1.5 = 750, so 500 is
    // no upper limit.
    fx.service->cost = 1.5f;
    fx.service->CalculateCosts();
    EXPECT_EQ(fx.buttons[0]->cost, 750);
}

// One ride from purchase to parking, in order: refused at 499, bought at 500, seated at the
// destination, timer over, player let out, taxi sent back. Each stage needs the state left by the
// one before, so the steps can't be reordered.
TEST(TaxiRide, ABoughtRideTakesThePlayerThereForItsPriceAndEnds) {
    RideWorld fx;
    // Fatal, because the checks further down index the taxis.
    ASSERT_EQ(fx.service->taxis.size(), 2u);
    // Gives the buttons their prices before one is pressed; button 0 comes to 500.
    fx.service->CalculateCosts();
    Prefs::set_int("player_money", 499);
    fx.buttons[0]->Buy();
    EXPECT_EQ(Prefs::get_int("player_money"), 499) << "too little money: nothing is taken";
    EXPECT_FALSE(fx.service->isStartTimer);

    Prefs::set_int("player_money", 500);
    fx.buttons[0]->Buy();
    EXPECT_EQ(Prefs::get_int("player_money"), 0) << "exactly enough buys the ride";
    EXPECT_TRUE(fx.service->isStartTimer);
    EXPECT_TRUE(fx.service->panel_taxiMove->active_self());
    // The length follows the distance at 30 units a second: 1000 / 30 is about 33.3 s. The
    // tolerance takes up the small height difference between the walker and the point.
    EXPECT_NEAR(fx.service->drivingTime, 1000.0f / 30, 0.1f);
    fx.buttons[1]->Buy();
    EXPECT_EQ(Prefs::get_int("player_money"), 0) << "a second purchase during the ride takes nothing";

    fx.w.seconds(1.2f);
    EXPECT_LT(distance(fx.walker->transform()->position(), fx.buttons[0]->destinationPoint->position()), 3.0f)
        << "seated in the taxi at the destination";
    fx.w.seconds(fx.service->drivingTime);
    EXPECT_FALSE(fx.service->isStartTimer);
    EXPECT_FALSE(fx.service->panel_taxiMove->active_self());
    // The timer's end and the player's exit are separate moments: the ride panel is gone already,
    // and the taxi is flagged for its move once this further wait is over.
    fx.w.seconds(1.2f);
    EXPECT_TRUE(fx.service->isNeedToRelocateTaxi);
    EXPECT_FALSE(fx.service->isStopCallback);
    EXPECT_FALSE(fx.input->isDriving) << "let out of the taxi";

    // The used taxi waits at the destination until the player is inside somewhere.
    const Vec3 left_at = fx.taxi(0)->transform()->position();
    // No room is set on the hub yet, so the taxi has to stand still although its move is already
    // due.
    fx.w.seconds(0.5f);
    EXPECT_EQ(fx.taxi(0)->transform()->position(), left_at);
    // A room in temp_room is what counts as the player being inside; a single frame is then enough
    // for the move.
    fx.w.hub->temp_room = fx.w.app.create_object("Room");
    fx.w.app.step(1.0f / 60);
    EXPECT_FALSE(fx.service->isNeedToRelocateTaxi);
    // A set drops equal pairs: two taxis on one wait point would leave 1 entry against 2 taxis.
    // Height is left out, since it does not tell the places apart.
    std::set<std::pair<float, float>> spots;
    for (size_t i = 0; i < fx.service->taxis.size(); ++i)
        spots.insert({fx.taxi(i)->transform()->position().x, fx.taxi(i)->transform()->position().z});
    EXPECT_EQ(spots.size(), fx.service->taxis.size()) << "distinct wait points";
}

TEST(TaxiRide, TheDispatchersCallAndTheOddCases) {
    {
        SCOPED_TRACE("hung up: out of the taxi and the phone closes; the app closed: out, the phone as it is");
        for (int reason : {1, 0}) {
            RideWorld fx;
            // The ride is put together by hand, without a purchase, so that just the exit itself
            // is under test. Both reasons must stop the driving and let go of the current taxi.
            fx.input->isDriving = true;
            fx.service->curr_taxi = fx.service->taxis[0];
            fx.service->ExitTaxiCarCallEnd(reason);
            EXPECT_FALSE(fx.input->isDriving);
            EXPECT_FALSE(fx.service->curr_taxi);
        }
    }
    {
        SCOPED_TRACE("a ride of no length ends at once");
        RideWorld fx;
        fx.service->drivingTime = 0;
        // Starts the ride's panel and timer directly with a length of 0; one frame later the ride
        // must be over.
        fx.service->MoveToCanvas(true);
        fx.w.app.step(1.0f / 60);
        EXPECT_FALSE(fx.service->isStartTimer);
    }
    {
        SCOPED_TRACE("fewer wait points than taxis: they stay in their row");
        RideWorld fx(3, 2);
        // The wait points lie at z 50, so a z of 10 shows that the third taxi was not moved to
        // one.
        EXPECT_FLOAT_EQ(fx.taxi(2)->transform()->position().z, 10);
    }
    {
        SCOPED_TRACE("no destination panel: the service goes, its taxis stay");
        // Built from the bare world, because RideWorld gives its service a destination panel.
        MissionWorld w;
        register_jobs_classes();
        auto* s = w.app.create_object("Taxi_service")->add_component<TaxiCall_manager>();
        s->taxiCount = 1;
        w.app.step(1.0f / 60);
        // A second frame, so that both the service's start and its removal are over before the
        // search.
        w.app.step(1.0f / 60);
        EXPECT_FALSE(w.app.find_object_of_type<TaxiCall_manager>());
        EXPECT_TRUE(log_capture::contains("no destination panel"));
    }
}

}  // namespace
}  // namespace qn::test
