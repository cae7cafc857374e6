/*
 * Sends colliders into a Load_Garbage_mission zone and checks when it starts a job from a
 * template. An accepted entry creates the job, hands it the zone's object and switches the zone
 * off; the job switches the zone on again when it is done. A refused entry leaves the zone on and
 * may show a text on the mission panel. Needs and Prefs are shared between worlds, so each case
 * sets its values after its world is built.
 */
#include "core/aims/Objectives_manager.hpp"
#include "core/needs/Needs.hpp"
#include "jobs/loader/Load_Garbage_mission.hpp"
#include "jobs/register.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/prefs/Prefs.hpp"
#include "tests/missions/mission_world.hpp"

#include <fstream>

namespace qn::test {
namespace {

// The job template's side of the hand-over: keeps the loader it was given.
class Job_probe : public Component {
 public:
    // Registers the handler by name, so that the hand-over can reach a job class the loader knows
    // nothing about.
    static void bind(Binder<Job_probe>& b) { b.op("Take_Loader", &Job_probe::Take_Loader); }
    Ref<GameObject> loader;
    void Take_Loader(GameObject* l) { loader = l; }
};

struct LoaderWorld {
    MissionWorld w;
    Load_Garbage_mission* loader = nullptr;
    Objectives_manager* aims = nullptr;

    LoaderWorld() {
        register_jobs_classes();
        // The class has to be known before the template is read, because the jobs made from that
        // template carry a Job_probe.
        ClassRegistry::instance().add<Job_probe>("Job_probe");
        std::ifstream f(std::string(QUENNEL_SOURCE_DIR) + "/tests/fixtures/jobs/Test_job.json");
        // An EXPECT is used because the ASSERT macros return from the function and cannot be used
        // in a constructor.
        EXPECT_NE(Resources::add_from_json("Prefabs/Missions/Test_job", Json::parse(f)), nullptr);
        aims = w.cam->add_component<Objectives_manager>();
        aims->message_manager.test_message_text = {"hungry", "tired"};
        w.hub->scr_Objectives_manager = aims;
        loader = w.app.create_object("Garbage_zone")->add_component<Load_Garbage_mission>();
        loader->reaction_tags = {"Player"};
        loader->name_mission_prefab = "Test_job";
        loader->name_missionlvl = "Garbagerlvl";
        loader->message_manager.test_message_text = {"You need a driving licence"};
        Needs::amount_energy = 1;
        Needs::amount_hungry = 1;
        w.app.step(1.0f / 60);
    }
    // Makes a collider with the given tag, optionally under a parent with its own tag. That is how
    // a player inside a vehicle is imitated: the collider says "Player" and the parent says
    // "Vehicle".
    Collider* body(const char* tag, const char* parent_tag = nullptr) {
        GameObject* go = w.app.create_object(tag);
        go->set_tag(tag);
        if (parent_tag) {
            GameObject* p = w.app.create_object("Parent");
            p->set_tag(parent_tag);
            go->transform()->set_parent(p->transform());
        }
        return go->add_component<BoxCollider>();
    }
    int jobs() const {
        int n = 0;
        w.app.visit_objects([&](const GameObject* go) {
            // Jobs are recognised by the name a copy of the template gets, so the template itself
            // is not counted.
            if (go->name() == "Test_job(Clone)") ++n;
            return true;
        });
        return n;
    }
};

struct Loader : ::testing::Test, LoaderWorld {};

TEST_F(Loader, GatesInOrder) {
    // Where both needs are low, both refusals are shown one after the other and the panel keeps
    // the last, "hungry". A vehicle's collider is turned away without a text unless isEnter_Car is
    // set.
    struct Case {
        const char* name;
        int level;
        float energy, hunger;
        const char* tag;
        const char* parent_tag;
        bool enter_car;
        bool starts;
        const char* panel;  // what the mission panel shows afterwards
    } cases[] = {
        {"rested and fed", 0, 1, 1, "Player", nullptr, false, true, ""},
        {"level 2 starts too", 2, 1, 1, "Player", nullptr, false, true, ""},
        {"tired", 2, 0.1f, 1, "Player", nullptr, false, false, "tired"},
        {"hungry", 2, 1, 0.15f, "Player", nullptr, false, false, "hungry"},
        {"both low: energy first, then hunger", 2, 0.1f, 0.1f, "Player", nullptr, false, false, "hungry"},
        {"another tag", 2, 1, 1, "Untagged", nullptr, false, false, ""},
        {"a vehicle's collider", 2, 1, 1, "Player", "Vehicle", false, false, ""},
        {"a vehicle's collider where cars may enter", 2, 1, 1, "Player", "Vehicle", true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own world beside the fixture's, so a job or a switched-off zone
        // cannot carry over to the next case.
        LoaderWorld fx;
        Prefs::set_int("Garbagerlvl", c.level);
        // Set after fx is built, since its constructor puts both needs back to 1.
        Needs::amount_energy = c.energy;
        Needs::amount_hungry = c.hunger;
        fx.loader->isEnter_Car = c.enter_car;
        // Cleared so that an empty text afterwards proves the entry showed nothing.
        fx.w.message_text()->text = "";
        fx.loader->OnTriggerEnter(fx.body(c.tag, c.parent_tag));
        EXPECT_EQ(fx.jobs(), c.starts ? 1 : 0);
        EXPECT_EQ(fx.loader->game_object()->active_self(), !c.starts);
        EXPECT_EQ(fx.w.message_text()->text, c.panel);
        if (c.starts) {
            auto* probe = fx.loader->temp_mission->get_component<Job_probe>();
            EXPECT_EQ(probe->loader.get(), fx.loader->game_object());
            EXPECT_EQ(fx.loader->temp_mission->transform()->position(), (Vec3{0, 0, 0}));
        }
    }
}

TEST_F(Loader, ATagListedTwiceStartsOneJob) {
    // Both entries match the collider, so the loop over the tags must not start a second job after
    // the first match.
    loader->reaction_tags = {"Player", "Player"};
    loader->OnTriggerEnter(body("Player"));
    EXPECT_EQ(jobs(), 1);
}

TEST_F(Loader, TheJobReArmsTheZoneAndTheNextEntryStartsANewJob) {
    Collider* player = body("Player");
    loader->OnTriggerEnter(player);
    ASSERT_EQ(jobs(), 1);
    GameObject* first = loader->temp_mission.get();
    // Does what a finishing job does: it re-arms the zone through the reference it was given and
    // is then destroyed. With the first job gone, the count of 1 after the next entry can only be
    // a new job.
    first->get_component<Job_probe>()->loader->set_active(true);
    w.app.destroy(first);
    w.app.step(1.0f / 60);
    loader->OnTriggerEnter(player);
    EXPECT_EQ(jobs(), 1);
    EXPECT_NE(loader->temp_mission.get(), nullptr);
    EXPECT_FALSE(loader->game_object()->active_self());
}

TEST_F(Loader, AMissingTemplateLeavesTheZoneArmed) {
    loader->name_mission_prefab = "No_such_job";
    // Nothing is created, so the zone must stay on; switched off, it would have no job to re-arm
    // it.
    loader->OnTriggerEnter(body("Player"));
    EXPECT_EQ(jobs(), 0);
    EXPECT_TRUE(loader->game_object()->active_self());
    EXPECT_FALSE(loader->temp_mission);
}

}  // namespace
}  // namespace qn::test

namespace qn::test {
namespace {

// The refusal text goes 8 s of game time after it was shown.
TEST_F(Loader, TheRefusalHideWaitsEightSeconds) {
    w.panel->Play("Message_Enable");
    // The routine is started directly, without a refused entry, so its wait is measured from this
    // point: still shown at 7.9 seconds, gone by 8.1.
    loader->start_routine("disable_message");
    w.seconds(7.9f);
    EXPECT_TRUE(w.panel_in("Message_Enable"));
    w.seconds(0.2f);
    EXPECT_TRUE(w.panel_in("Message_Disable"));
}

}  // namespace
}  // namespace qn::test
