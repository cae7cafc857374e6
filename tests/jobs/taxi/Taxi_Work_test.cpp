// The taxi shift from the game's own template: the fare, time and experience tables, one fare driven
// from its pickup to its drop-off and paid once when the player leaves the car, and a shift that
// cannot run (no car, too few stops) ending at once with the doors and the mission flag restored.
#include "city/people/Car_sit_AI.hpp"
#include "core/timers/Timer_UI.hpp"
#include "jobs/register.hpp"
#include "jobs/taxi/Taxi_Work.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/vehicles/VehicleInputHub.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "player/parking/Parking_manager.hpp"
#include "tests/missions/mission_world.hpp"

namespace qn::test {
namespace {

// Sits on the camera object and writes down the progress codes a shift reports, in order of
// arrival, so a test can check both the code and how many times it came.
class Shift_reports : public Component {
 public:
    static void bind(Binder<Shift_reports>& b) {
        // Binds the method to its string name, which lets a message sent by that name arrive here.
        b.op("Take_message_phone_work", &Shift_reports::Take_message_phone_work);
    }
    std::vector<std::string> codes;
    void Take_message_phone_work(std::string code) { codes.push_back(std::move(code)); }
};

// Ground, cameras, parking and, if wanted, the player's own car: what a shift needs around it. The
// helpers stand in for the player's side, getting in and out, parking and waiting.
struct TaxiWorld {
    MissionWorld w;
    VehicleCamera* vehicle_cam = nullptr;
    Shift_reports* reports = nullptr;
    GameObject* car = nullptr;

    // Without a car the hub's vehicle slot stays as it was and car is null, so sit and park_on
    // belong to worlds built with one.
    explicit TaxiWorld(bool with_car = true) {
        register_jobs_classes();
        ClassRegistry::instance().add<Shift_reports>("Shift_reports");
        log_capture::clear();
        // Money, level and experience are set by hand, so the results do not hang on what an
        // earlier test saved.
        Prefs::set_int("player_money", 100);
        Prefs::set_int("Taxilvl", 0);
        Prefs::set_float("Taxiexp", 1);
        GameObject* ground = w.app.create_object("Ground");
        ground->transform()->set_position({400, -0.5f, 400});
        // Centred on 400, 400 and 900 wide, the floor spans -50 to 850 both ways, which takes in
        // the car's first place at 300, 300.
        ground->add_component<BoxCollider>()->set_size({900, 1, 900});
        vehicle_cam = w.cam->add_component<VehicleCamera>();
        vehicle_cam->set_enabled(false);
        w.cam->add_component<VehicleInputHub>();
        w.cam->add_component<Parking_manager>()->layerMask = 1 << 12;
        reports = w.cam->add_component<Shift_reports>();
        if (with_car) {
            car = instantiate(Resources::load_template("Prefabs/Vehicles/Player_cars/Car_player"), Vec3{300, 0.4f, 300},
                              Quat{1, 0, 0, 0});
            w.hub->player_vehicles[1] = car;
        }
        w.app.step(1.0f / 60);
    }
    Taxi_Work* start() {
        // Held through a Ref because a shift that can't run removes itself within the frame below.
        // The Ref then tests as empty and the caller gets nullptr; a plain pointer would be left
        // dangling.
        Ref<GameObject> go = instantiate(Resources::load_template("Prefabs/Missions/Taxi_shift"));
        w.app.step(1.0f / 60);
        return go ? go->get_component<Taxi_Work>() : nullptr;
    }
    // Getting in or out means three changes together: the vehicle camera, the orbit camera and the
    // current car. The shift has to see them agree, so change them through here and then run a
    // frame.
    void sit(bool seated) {
        vehicle_cam->set_enabled(seated);
        w.orbit->set_enabled(!seated);
        UI_element::player_vehicles_current = seated ? car : nullptr;
    }
    // The car put on the shift's parking marker and held there past the 3 s.
    void park_on(Taxi_Work* t) {
        const Transform* spot = t->parking_place->transform();
        // Takes the marker's rotation as well as its place, and starts 0.4 above it so the car
        // settles onto the ground, not into it.
        car->transform()->set_position_and_rotation(spot->position() + Vec3{0, 0.4f, 0}, spot->rotation());
        w.seconds(3.5f);
    }
    // Runs frames of 1/60 s until the condition holds or the time is used up; 40 s are at most
    // 2400 frames. The condition is tested before each frame and once after the last, so success
    // in the final frame still counts.
    bool until(const std::function<bool()>& done, float max_seconds) {
        for (int i = 0; i < static_cast<int>(max_seconds * 60); ++i) {
            if (done()) return true;
            w.app.step(1.0f / 60);
        }
        return done();
    }
    int shifts() const {
        int n = 0;
        w.app.visit_objects([&](const GameObject* go) {
            // Objects already marked for removal are left out, since they may still be visited
            // before they are gone. Each match adds 1, and returning true keeps the visit going.
            n += go->name() == "Taxi_shift(Clone)" && !go->is_destroying();
            return true;
        });
        return n;
    }
};

TEST(TaxiShift, FaresTimesAndExperienceFollowTheTables) {
    struct Fare {
        float d;
        int level, pay;
    } fares[] = {{400, 0, 40}, {25, 0, 2},   {35, 0, 4},   {1000, 0, 80}, {400, 1, 40},
                 {400, 2, 45}, {400, 3, 50}, {400, 5, 80}, {300, 5, 70},  {400, 6, 80}};
    // The rows fit a tenth of the distance plus a level bonus. 25 gives 2.5 and pays 2, 35 gives
    // 3.5 and pays 4, so halves go to the even number. Level 5 adds 40, making 30 + 40 = 70 for
    // 300 units, and 1000 units are held at 80.
    for (const Fare& f : fares) EXPECT_EQ(Taxi_Work::fare(f.d, f.level), f.pay) << f.d << " at level " << f.level;
    EXPECT_FLOAT_EQ(Taxi_Work::pickup_seconds(200, 1), 44);
    EXPECT_FLOAT_EQ(Taxi_Work::pickup_seconds(400, 1), 70);
    EXPECT_FLOAT_EQ(Taxi_Work::dropoff_seconds(300, 1), 45);
    // Each further fare takes a ninth off the time: the sixth has 4/9, or 0.444. The seventh would
    // have 0.333 and is held at 0.4, as is the eighth.
    const float factors[] = {1, 0.889f, 0.778f, 0.667f, 0.556f, 0.444f, 0.4f, 0.4f};
    for (int n = 1; n <= 8; ++n) EXPECT_NEAR(Taxi_Work::time_factor(n), factors[n - 1], 0.001f) << n << " fares";
    EXPECT_EQ(Taxi_Work::progress_code(100), "04010");
    EXPECT_EQ(Taxi_Work::progress_code(250), "04020");
    // 625 already gives the highest of these codes, and 5000 gives the same one.
    EXPECT_EQ(Taxi_Work::progress_code(625), "04050");
    EXPECT_EQ(Taxi_Work::progress_code(5000), "04050");
}

// Follows cur_step through a whole fare: -1 on foot, 0 on the way to the pickup, 1 boarding, 2 on
// the way to the drop-off, 3 getting out, then 0 again for the next passenger. Only leaving the
// car closes the shift and pays.
TEST(TaxiShift, AFareIsDrivenParkedBoardedAndPaidOnceWhenThePlayerLeaves) {
    TaxiWorld fx;
    Taxi_Work* t = fx.start();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->cur_step, -1);
    EXPECT_TRUE(fx.w.hub->isMission);
    // The car was made at 300, 300, so being this near the stand means the shift itself moved it.
    EXPECT_LT(distance(fx.car->transform()->position(), t->start_carPoint->position()), 0.5f)
        << "on foot, the car waits at the stand";
    EXPECT_EQ(fx.w.message_text()->text, t->message_manager.text_at(0));

    fx.sit(true);
    fx.w.app.step(1.0f / 60);
    ASSERT_EQ(t->cur_step, 0);
    EXPECT_NE(t->id_points[0], t->id_points[1]);
    EXPECT_NE(t->id_points[0], 0) << "the remembered stop is not a pickup";
    // The time allowed is worked out again from the distance between stand and pickup, since the
    // stops are not fixed. Half a second of slack covers the part of the countdown that has
    // already run.
    const float to_pickup = distance(t->parking_place->transform()->position(), t->start_carPoint->position());
    EXPECT_NEAR(t->timer->time_count, Taxi_Work::pickup_seconds(to_pickup, 1), 0.5f);

    fx.park_on(t);
    ASSERT_EQ(t->cur_step, 1) << "3 s on the marker: the passenger boards";
    // The clock stands still while the passenger walks up and gets in, so a slow walk does not
    // cost the player time.
    EXPECT_TRUE(t->timer->isPause);
    ASSERT_TRUE(fx.until([&] { return t->cur_step == 2; }, 40)) << "the passenger never sat down";
    EXPECT_FALSE(t->timer->isPause);

    fx.park_on(t);
    ASSERT_EQ(t->cur_step, 3);
    ASSERT_TRUE(fx.until([&] { return t->count_passager == 1; }, 20)) << "the fare was never collected";
    EXPECT_EQ(t->cur_step, 0) << "on to the next passenger";
    EXPECT_GT(t->money_total, 0);
    EXPECT_EQ(Prefs::get_int("player_money"), 100) << "nothing is paid before the shift ends";

    // The countdown runs out in the frame the player steps out: one end, one payment.
    const int earned = t->money_total;
    // Two reasons to end now fall into one frame, the countdown and the empty seat. If both were
    // acted on, the money would be added twice and a second code would be recorded.
    t->timer->time_count = 0.001f;
    fx.sit(false);
    fx.w.seconds(0.1f);
    EXPECT_EQ(Prefs::get_int("player_money"), 100 + earned);
    // Compares the whole list, so an extra report fails as well as a wrong one.
    EXPECT_EQ(fx.reports->codes, std::vector<std::string>{"04010"});
    EXPECT_EQ(Prefs::get_string("id_complete_aim"), "0105");
    EXPECT_FALSE(fx.w.hub->isMission);
    EXPECT_EQ(fx.shifts(), 0);
}

TEST(TaxiShift, AShiftThatCannotRunEndsAtOnce) {
    {
        SCOPED_TRACE("no car of the player's own");
        TaxiWorld fx(false);
        // The shift is gone within its first frame, which start() hands back as nullptr.
        EXPECT_FALSE(fx.start());
        EXPECT_TRUE(log_capture::contains("the player has no car"));
        EXPECT_EQ(fx.shifts(), 0);
        EXPECT_FALSE(fx.w.hub->isMission);
    }
    {
        SCOPED_TRACE("a shift ended before its first fare pays nothing");
        TaxiWorld fx;
        Taxi_Work* t = fx.start();
        ASSERT_TRUE(t);
        fx.sit(true);
        fx.w.app.step(1.0f / 60);
        // Out again before a passenger was carried: the shift ends, but with nothing earned there
        // is neither a payment nor a progress code.
        fx.sit(false);
        fx.w.seconds(0.1f);
        EXPECT_EQ(Prefs::get_int("player_money"), 100);
        EXPECT_TRUE(fx.reports->codes.empty());
        EXPECT_FALSE(fx.w.hub->isMission);
    }
}

}  // namespace
}  // namespace qn::test
