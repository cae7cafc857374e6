/*
 * Plays camera shots in a small mission world and checks where the camera goes and what is
 * switched on or off around it. The Director calls Comparison on its camera kit once a frame, and
 * the fixture builds the world, the waypoints and the shots. A test first calls make, which steps
 * one frame so that Start has run. It then marks a shot with Start_Lerp_Camera and steps frames,
 * because the shot's opening actions happen inside the next Comparison.
 */
#include "player/cameras/Mission_Cameras.hpp"
#include "tests/missions/mission_world.hpp"

namespace qn::test {
namespace {

// An owner that drives its camera kit every frame, as missions do.
class Director : public Component {
 public:
    static void bind(Binder<Director>& b) { b.op("Skip_talk", &Director::Skip_talk); }
    Mission_Message message_manager;
    Mission_Cameras camera_manager;
    // Start reads this once, so it has to be set before the first frame after the component is
    // added.
    bool with_messages = true;
    void Skip_talk() {}
    void Start() override { camera_manager.Initialization(with_messages ? &message_manager : nullptr, this); }
    // Where the camera stood when the last shot ended, before the orbit camera took over again.
    Vec3 end_pos{0, 0, 0};
    // The running state is sampled on both sides of Comparison, so the frame in which the last
    // shot ends is the one that records the position.
    void Update() override {
        const bool was = running();
        camera_manager.Comparison();
        if (was && !running() && camera_manager.camera) end_pos = camera_manager.camera->position();
    }
    // True while at least one shot is in progress. When Comparison ends a shot and marks the next
    // one in the same call, this stays true, so end_pos waits for the end of the whole chain.
    bool running() const {
        for (const Cameras& c : camera_manager.cameras)
            if (c.isCanLerp) return true;
        return false;
    }
};

// The pointers d and cam stay null until make has run, so a test that uses them must call make
// first.
struct Shots : ::testing::Test {
    MissionWorld w;
    Director* d = nullptr;
    Transform* cam = nullptr;
    const Vec3 kStart{0, 2, -4};

    Transform* point(Vec3 p, const char* name = "Point") {
        Transform* t = w.app.create_object(name)->transform();
        t->set_position(p);
        return t;
    }
    // The camera is put at kStart and the shots are in place before the step, so the director's
    // Start already sees both. The shots are moved into the kit; later checks must go through
    // at(), because the test's own Cameras values are separate copies.
    void make(std::vector<Cameras> shots, bool with_messages = true) {
        cam = w.cam->transform();
        cam->set_position(kStart);
        d = w.app.create_object("Director")->add_component<Director>();
        d->with_messages = with_messages;
        d->message_manager.test_message_text = {"before", "after"};
        d->camera_manager.cameras = std::move(shots);
        w.app.step(1.0f / 60);  // starts the director
    }
    static Cameras shot(std::vector<Transform*> points, float speed = 2, float close = 0.5f) {
        Cameras c;
        for (Transform* p : points) c.transforms.push_back(p);
        c.speed_camera = speed;
        c.close_dist = close;
        return c;
    }
    // The index must name an existing shot, as nothing checks it. The reference is good only until
    // the cameras vector is resized or replaced.
    Cameras& at(int i) { return d->camera_manager.cameras[static_cast<size_t>(i)]; }
};

TEST_F(Shots, GlidesToTheWaypointThenBackAndEndsNearTheStart) {
    make({shot({point({4, 2, 0})})});
    d->camera_manager.Start_Lerp_Camera(0);
    // Start_Lerp_Camera only marks the shot. This one frame lets Comparison record the camera
    // position, hide the controls and switch the orbit camera off.
    w.app.step(1.0f / 60);
    EXPECT_FALSE(w.orbit->enabled());
    EXPECT_TRUE(w.cam->get_component<GameUI>()->isHide_Controls);
    EXPECT_TRUE(d->camera_manager.isWork);
    EXPECT_TRUE(at(0).is_rec_cam_pos);
    w.seconds(3);
    EXPECT_TRUE(at(0).is_Come_Back);
    // The limit of 1200 frames is 20 seconds of game time, so a shot that never ends fails the
    // next check instead of hanging the test.
    int frames = 0;
    while (at(0).isCanLerp && frames++ < 1200) w.app.step(1.0f / 60);
    EXPECT_FALSE(at(0).isCanLerp);
    EXPECT_LT(distance(d->end_pos, d->camera_manager.camPos_start), 0.03f);
    EXPECT_TRUE(w.orbit->enabled());
    EXPECT_FALSE(w.cam->get_component<GameUI>()->isHide_Controls);
    EXPECT_FALSE(d->camera_manager.isWork);
}

TEST_F(Shots, WaypointsInOrderAndTheFadedEnds) {
    Transform* a = point({4, 2, 0});
    Transform* b = point({8, 2, 0});
    Cameras fade_in = shot({a, b}, 2, 0.5f);
    fade_in.isBlack_in_Start = true;
    fade_in.isBlack_in_Finish = true;
    make({fade_in});
    // The fade is put into another state first, so finding Locate_Disable afterwards shows that
    // the shot changed it.
    w.fade->Play("Locate");
    d->camera_manager.Start_Lerp_Camera(0);
    w.app.step(1.0f / 60);
    // The fade and the jump to the first waypoint come with the opening actions.
    EXPECT_TRUE(w.fade->GetCurrentAnimatorStateInfo(0).IsName("Locate_Disable"));
    // The camera began at (0, 2, -4), about 5.7 m from the first waypoint, so being within 0.5 m
    // after one frame means it jumped. The shot then already aims at index 1, the second waypoint.
    EXPECT_LT(distance(cam->position(), a->position()), 0.5f);
    EXPECT_EQ(at(0).cur_camera, 1);
    int frames = 0;
    while (at(0).isCanLerp && frames++ < 1200) w.app.step(1.0f / 60);
    // Ends at the last waypoint, not back at the start.
    EXPECT_LT(distance(d->end_pos, b->position()), 0.5f);
    EXPECT_FALSE(at(0).is_Come_Back);
    EXPECT_TRUE(w.orbit->enabled());
}

TEST_F(Shots, APausedGameHoldsTheCamera) {
    make({shot({point({4, 2, 0})})});
    d->camera_manager.Start_Lerp_Camera(0);
    w.app.step(1.0f / 60);
    const Vec3 held = cam->position();
    w.app.set_time_scale(0);
    w.seconds(1);
    // Exact equality is meant: with the time scale at 0 even a tiny drift over the second would
    // fail.
    EXPECT_EQ(cam->position(), held);
}

TEST_F(Shots, StopStartsTheNextShotWhichOpensInTheNextFrame) {
    Cameras first = shot({point({4, 2, 0})});
    first.isNext_camera = true;
    Cameras second = shot({point({0, 9, 0})});
    second.isMessage_Before = true;
    make({first, second});
    d->camera_manager.Start_Lerp_Camera(0);
    w.app.step(1.0f / 60);
    // Stopping by hand between two frames exposes the gap: the second shot is marked as running,
    // but its opening actions wait for the next Comparison, and until then the orbit camera is
    // back on.
    d->camera_manager.Stop_Lerp_Camera(0);
    EXPECT_FALSE(at(0).isCanLerp);
    EXPECT_TRUE(at(1).isCanLerp);
    EXPECT_FALSE(at(1).is_rec_cam_pos);
    EXPECT_TRUE(w.orbit->enabled());
    w.app.step(1.0f / 60);
    EXPECT_TRUE(at(1).is_rec_cam_pos);
    EXPECT_EQ(d->camera_manager.cur_cam, 1);
    EXPECT_EQ(w.message_text()->text, "before");
    EXPECT_FALSE(w.orbit->enabled());
}

TEST_F(Shots, TheLastShotAsksForANextOneThatIsNotThere) {
    // The waypoint is 1 m from the start and the speed is 10, so the shot is over well within the
    // 4 seconds below.
    Cameras last = shot({point({1, 2, -4})}, 10, 0.5f);
    last.isNext_camera = true;
    make({last});
    d->camera_manager.Start_Lerp_Camera(0);
    w.seconds(4);
    EXPECT_FALSE(at(0).isCanLerp);
    // The second round ends the shot through a direct Stop with no frame in between, so both ways
    // of ending meet the absent index 1.
    d->camera_manager.Start_Lerp_Camera(0);
    d->camera_manager.Stop_Lerp_Camera(0);
    EXPECT_EQ(d->camera_manager.cameras.size(), 1u);
    EXPECT_TRUE(w.orbit->enabled());
}

TEST_F(Shots, MessagesAfterAndPlayerPlacesWithAndWithoutAMessageRecord) {
    for (bool with_messages : {true, false}) {
        SCOPED_TRACE(with_messages);
        // Each pass gets its own world, so a message text or player position from the first cannot
        // satisfy the second. The fixture's w and d are not used here.
        MissionWorld world;
        Transform* after = world.app.create_object("After")->transform();
        after->set_position({30, 0, 30});
        Transform* wp = world.app.create_object("Wp")->transform();
        wp->set_position({0, 2, -3});
        world.cam->transform()->set_position({0, 2, -4});
        Director* dir = world.app.create_object("Director")->add_component<Director>();
        dir->with_messages = with_messages;
        // The text is filled in both passes; without a message record the kit gets a null pointer,
        // and the label must stay empty.
        dir->message_manager.test_message_text = {"after"};
        Cameras s = shot({wp}, 10, 0.5f);
        s.isMessage_After = true;
        s.isBlack_in_Finish = true;
        s.player_pos_after = after;
        dir->camera_manager.cameras = {s};
        world.app.step(1.0f / 60);
        dir->camera_manager.Start_Lerp_Camera(0);
        world.seconds(2);
        EXPECT_FALSE(dir->camera_manager.cameras[0].isCanLerp);
        EXPECT_EQ(world.player->transform()->position(), after->position());
        EXPECT_EQ(world.message_text()->text, with_messages ? "after" : "");
    }
}

TEST_F(Shots, ReplayingWithoutAResetRunsNoOpeningActions) {
    make({shot({point({1, 2, -4})}, 10, 0.5f)});
    d->camera_manager.Start_Lerp_Camera(0);
    w.seconds(4);
    // The replay says something only once the first run has ended, hence the hard stop here. The
    // second start then finds the shot's progress as the first run left it.
    ASSERT_FALSE(at(0).isCanLerp);
    d->camera_manager.Start_Lerp_Camera(0);
    w.app.step(1.0f / 60);
    // No opening actions: the controls stay on, and the shot glides straight back.
    EXPECT_TRUE(w.orbit->enabled());
    EXPECT_TRUE(at(0).is_Come_Back);
}

}  // namespace
}  // namespace qn::test
