/*
 * Tests a burgled house from its noise meter to its doors. In the House tests a hand-built
 * Steal_noise draws its resident and alarm panel by thief level, takes float payloads that set how
 * loud the player counts, and fills a meter from his speed until the alarm goes off. One test
 * checks the relay that sends such payloads. The Doors tests use a street door that loads a house
 * and links it to a door inside. Level, alarm flag and id_cops are shared state outside the
 * fixtures, so tests set them before relying on a change.
 */
#include "platform/audio/AudioSource.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "stealing/run/Ray_poiner.hpp"
#include "stealing/run/Steal_noise.hpp"
#include "stealing/run/Warp_Room_stealing.hpp"
#include "tests/stealing/stealing_world.hpp"

namespace qn::test {
namespace {

// What a relay reports to its receiver.
class Payload_probe : public Component {
 public:
    // The relay calls its receiver by name, so the method has to be bound under that name.
    static void bind(Binder<Payload_probe>& b) { b.op("Take_Message", &Payload_probe::Take_Message); }
    std::vector<float> got;
    void Take_Message(float v) { got.push_back(v); }
};

struct House : ::testing::Test, StealingWorld {
    House() {
        ClassRegistry::instance().add<Payload_probe>("Payload_probe");
        // These tests start no mission, so the shared meter image and player animator are set by
        // hand.
        Mission_stealing::noise_line = dealer->_noise_line;
        Mission_stealing::anim_player = player->get_component<Animator>();
    }
    // Goes through the image to its parent, so it still finds the panel after the alarm has moved
    // it under the house.
    GameObject* meter_panel() const { return dealer->_noise_line->transform()->parent()->game_object(); }

    // A house as a door's interior makes it: resident, stand point, two relays and an alarm panel.
    Steal_noise* house(int level, Vec3 at = {10, 0, 5}) {
        // The level has to be stored before the house draws, since the draw depends on it.
        Prefs::set_int("Thieflvl", level);
        GameObject* root = app.create_object("House");
        root->transform()->set_position(at);
        GameObject* victim = app.create_object("Victim", root->transform());
        victim->add_component<Animator>();
        GameObject* stand = app.create_object("Stand", root->transform());
        stand->transform()->set_position(at + Vec3(2, 0, 0));
        GameObject* panel = app.create_object("Panel", root->transform());
        auto* noise = root->add_component<Steal_noise>();
        noise->anim_victim = victim->get_component<Animator>();
        noise->pos_victim = stand->transform();
        noise->signalling = panel;
        for (int i = 0; i < 2; ++i) noise->triggers.push_back(app.create_object("Relay", root->transform()));
        // Creation draws as the interior's own Awake does, with the fields in place.
        noise->isVictim_in_home = true;
        // The component was added before its fields were filled, so both flags get their starting
        // values again before the draw below.
        noise->isTuttorial = false;
        noise->Awake();
        return noise;
    }
    void walk(float speed, float s) {
        // Adding 0.5 rounds to the nearest frame: 0.5 s gives 30 frames, and a product that lands
        // just under a whole number does not lose one.
        const int n = static_cast<int>(s * 60 + 0.5f);
        for (int i = 0; i < n; ++i) {
            // Speed and place are set anew for each frame, so the player counts as moving at this
            // speed yet never leaves the house.
            player_body->set_velocity({speed, 0, 0});
            player_body->set_position({10, 0, 5});
            app.step(1.0f / 60);
        }
    }
};

TEST_F(House, DrawsByLevel) {
    struct Case {
        int level;
        // The draw is random, so the middle levels get wide bounds: 20 to 39 of 40 means at least
        // half but not all. Levels 0 and 5 are certain and allow just one result, none and all.
        int homes_min, homes_max, panels_min, panels_max;  // out of 40 houses
    } cases[] = {{0, 0, 0, 0, 0}, {1, 20, 39, 0, 0}, {2, 20, 39, 8, 32}, {3, 2, 20, 2, 20}, {5, 40, 40, 40, 40}};
    for (const Case& c : cases) {
        int homes = 0, panels = 0;
        for (int i = 0; i < 40; ++i) {
            Steal_noise* n = house(c.level);
            // The flags add up as 0 or 1, which makes the sums counts of houses.
            homes += n->isVictim_in_home;
            panels += n->signalling->active_self();
            EXPECT_EQ(n->isTuttorial, c.level == 0);
            // A resident who is away is hidden, and the relays are hidden along with him.
            EXPECT_EQ(n->anim_victim->game_object()->active_self(), n->isVictim_in_home);
            EXPECT_EQ(n->triggers[0]->active_self(), n->isVictim_in_home);
        }
        EXPECT_GE(homes, c.homes_min) << c.level;
        EXPECT_LE(homes, c.homes_max) << c.level;
        EXPECT_GE(panels, c.panels_min) << c.level;
        EXPECT_LE(panels, c.panels_max) << c.level;
    }
}

TEST_F(House, PayloadsSetTheGain) {
    Steal_noise* n = house(5);
    struct Step {
        float payload;
        float gain;
        bool relays_shown;
    } steps[] = {{1, 2, true}, {-2, 0, false}, {-1, 1, true}, {3, 2, true}, {-3, 1, true}, {-7, 1, true}, {0, 1, true}};
    // The steps share one house, so -2 hides the relays and the following -1 has to bring them
    // back. The last two, -7 and 0, come when the gain is already 1 and show that it stays there.
    for (const Step& s : steps) {
        // Starting from half full makes the reset by -2 and -1 visible.
        n->noise_value = 0.5f;
        n->Take_Message(s.payload);
        EXPECT_FLOAT_EQ(n->noise_multipler, s.gain) << s.payload;
        EXPECT_EQ(n->triggers[1]->active_self(), s.relays_shown) << s.payload;
        if (s.payload == -2 || s.payload == -1) {
            EXPECT_FLOAT_EQ(n->noise_value, 0);
        }
    }
    EXPECT_FALSE(Mission_stealing::isEnable_cops);
}

TEST_F(House, TutorialHouseIgnoresEverything) {
    Steal_noise* n = house(0);
    // In other houses -102 raises the alarm at once and 1 doubles the gain; at level 0 neither has
    // an effect.
    n->Take_Message(-102);
    n->Take_Message(1);
    walk(5, 2);
    EXPECT_FALSE(Mission_stealing::isEnable_cops);
    EXPECT_FLOAT_EQ(n->noise_value, 0);
    EXPECT_FALSE(meter_panel()->active_self());
}

TEST_F(House, MovingFillsTheMeterStandingDrainsIt) {
    Steal_noise* n = house(5);
    walk(3, 1);
    const float after_walk = n->noise_value;
    EXPECT_GT(after_walk, 0);
    EXPECT_TRUE(meter_panel()->active_self());
    EXPECT_FLOAT_EQ(dealer->_noise_line->fill_amount(), after_walk);
    // A speed of 0.2 still counts as standing. A minute is ample to drain the meter, and the exact
    // 0 shows that it stops there and does not go negative.
    walk(0.2f, 60);
    EXPECT_FLOAT_EQ(n->noise_value, 0);
    EXPECT_FALSE(Mission_stealing::isEnable_cops);
}

TEST_F(House, FullMeterRaisesTheAlarmOnce) {
    Steal_noise* n = house(5);
    // Almost full, so that half a second of walking is enough to fill it.
    n->noise_value = 0.999f;
    walk(5, 0.5f);
    EXPECT_TRUE(n->isEnable_Cops);
    EXPECT_TRUE(Mission_stealing::isEnable_cops);
    // The alarm puts the resident at his stand point, moves the hidden meter under the house and
    // gives the house an AudioSource for the voice.
    EXPECT_EQ(n->anim_victim->transform()->position(), n->pos_victim->position());
    EXPECT_FALSE(meter_panel()->active_self());
    EXPECT_EQ(meter_panel()->transform()->parent(), n->transform());
    EXPECT_NE(n->get_component<AudioSource>(), nullptr);
    // After the alarm the house no longer listens.
    Mission_stealing::isEnable_cops = false;
    const float v = n->noise_value;
    // On a listening house -1 would empty the meter, so an unchanged value shows that payloads and
    // walking are both ignored now.
    n->Take_Message(-1);
    walk(5, 0.5f);
    EXPECT_FLOAT_EQ(n->noise_value, v);
}

TEST_F(House, SilentAlarmAlsoWithTheResidentAway) {
    Steal_noise* n = nullptr;
    // At level 3 the resident is often away but not always, so houses are drawn until one is
    // empty, with 100 tries as the limit.
    for (int i = 0; i < 100 && !n; ++i)
        if (Steal_noise* h = house(3); !h->isVictim_in_home) n = h;
    ASSERT_NE(n, nullptr);
    n->Take_Message(1);
    // With nobody at home, payload 1 does not raise the gain to 2 as it does with a resident.
    EXPECT_FLOAT_EQ(n->noise_multipler, 1);
    n->Take_Message(-102);
    EXPECT_TRUE(n->isEnable_Cops);
    EXPECT_TRUE(Mission_stealing::isEnable_cops);
    EXPECT_EQ(n->get_component<AudioSource>(), nullptr);  // no voice
}

TEST_F(House, OnlyTheHouseThePlayerIsInListens) {
    // walk() holds the player at (10, 0, 5), so this house differs from his place in height alone.
    Steal_noise* far = house(5, {10, 1000, 5});
    walk(5, 1);
    EXPECT_FLOAT_EQ(far->noise_value, 0);
}

TEST_F(House, RelayReportsEnteringAndLeaving) {
    GameObject* relay = app.create_object("Relay");
    relay->transform()->set_position({0, 0, 0});
    relay->transform()->set_local_scale({2, 2, 2});
    auto* sensor = relay->add_component<Ray_poiner>();
    GameObject* taker = app.create_object("Taker");
    auto* probe = taker->add_component<Payload_probe>();
    sensor->object_taker = taker;
    sensor->name_taker = "Take_Message";
    sensor->mode = m_float;
    sensor->float_message = 2;
    sensor->isDetect_Exit = true;
    // The relay looks every 0.1 s, so each wait of 0.5 s spans several looks.
    sensor->refresh_time = 0.1f;
    GameObject* body = app.create_object("Body");
    body->add_component<BoxCollider>()->set_size({0.5f, 0.5f, 0.5f});
    body->transform()->set_position({0, 0, 20});
    seconds(0.5f);
    EXPECT_TRUE(probe->got.empty());
    body->transform()->set_position({0, 0, 0});
    seconds(0.5f);
    body->transform()->set_position({0, 0, 20});
    seconds(0.5f);
    // Entering sends the payload as it is and leaving sends it negated: 2, then -2. Staying inside
    // for several looks adds nothing.
    EXPECT_EQ(probe->got, (std::vector<float>{2, -2}));
    sensor->isDetect_Exit = false;
    body->transform()->set_position({0, 0, 0});
    seconds(0.5f);
    body->transform()->set_position({0, 0, 20});
    seconds(0.5f);
    // With exit reports off, the second visit adds a single 2.
    EXPECT_EQ(probe->got, (std::vector<float>{2, -2, 2}));
}

struct Doors : ::testing::Test, StealingWorld {
    Warp_Room_stealing* street = nullptr;
    Doors() {
        GameObject* door = app.create_object("Street_door");
        door->transform()->set_position({30, 0, 30});
        door->add_component<BoxCollider>()->set_is_trigger(true);
        app.create_object("Enter_Circle", door->transform())->add_component<MeshRenderer>();
        street = door->add_component<Warp_Room_stealing>();
        street->WarpName = "Test_house";
        street->isWarp = true;
        street->id_warp = 4;
        street->player = player;  // as its trigger keeps the one who walked in
        player->set_tag("Player");
        app.step(1.0f / 60);
    }
    // The door inside the house, which Warp() links to the street door once the house is loaded.
    Warp_Room_stealing* inside() const { return street->Warp2.get(); }
};

TEST_F(Doors, EnteringTwiceReusesTheHouse) {
    Mission_stealing::id_cops = 0;
    street->Warp();
    GameObject* room = street->temp.get();
    ASSERT_NE(room, nullptr);
    // The house stands right above its street door: the door at (30, 0, 30) puts it at (30, 1000,
    // 30), far from the street.
    EXPECT_EQ(room->transform()->position(), Vec3(30, 1000, 30));
    EXPECT_EQ(Mission_stealing::id_cops, 4);
    EXPECT_EQ(player->transform()->position(), room->transform()->find("WarpPoint")->position());
    ASSERT_NE(inside(), nullptr);
    // The inside door starts disarmed, so the player who arrives next to it is not sent straight
    // back out.
    EXPECT_FALSE(inside()->isWarp);
    // This marks the house: a freshly loaded copy would show the loot again, so finding it still
    // hidden later proves that the house was reused.
    room->transform()->find("Loot")->game_object()->set_active(false);  // taken
    // Out again: the inside door leads back to the street door.
    app.step(1.0f / 60);
    inside()->isWarp = true;
    inside()->Warp();
    EXPECT_EQ(player->transform()->position(), street->transform()->position());
    // Coming out disarms the street door for the same reason, until the player has walked away.
    EXPECT_FALSE(street->isWarp);
    EXPECT_TRUE(Ref<GameObject>(room));
    // Walking away re-arms the street door; the same house is found as it was left.
    player->transform()->set_position({30, 0, 40});
    app.step(1.0f / 60);
    EXPECT_TRUE(street->isWarp);
    // Changed so that the last check can see the second entry write the door's id again, even
    // though no house is loaded.
    Mission_stealing::id_cops = 1;
    street->Warp();
    EXPECT_EQ(street->temp.get(), room);
    EXPECT_FALSE(room->transform()->find("Loot")->game_object()->active_self());
    EXPECT_EQ(Mission_stealing::id_cops, 4);
}

TEST_F(Doors, OnlyAnArmedDoorTakesOnlyThePlayer) {
    GameObject* other = app.create_object("Box");
    other->add_component<BoxCollider>();
    other->transform()->set_position({30, 0, 30});
    // The box stands in an armed door's trigger for a whole second and still no house is loaded.
    seconds(1);
    EXPECT_FALSE(street->temp);
    street->isWarp = false;
    // A disarmed door refuses even a direct call, so the player stays at his starting place.
    street->Warp();
    EXPECT_FALSE(street->temp);
    EXPECT_EQ(player->transform()->position(), Vec3(10, 0, 5));
}

TEST_F(Doors, AReturnPointWithoutADoorStillLetsThePlayerOut) {
    GameObject* yard = app.create_object("Yard");
    yard->transform()->set_position({40, 0, 40});
    // The yard has no door component of its own, so coming out has to work from its transform
    // alone.
    street->intermediate_Warp_Room = yard->transform();
    street->Warp();
    inside()->isWarp = true;
    inside()->Warp();
    EXPECT_EQ(player->transform()->position(), Vec3(40, 0, 40));
}

TEST_F(Doors, MissingHouseLeavesThePlayerOutside) {
    street->WarpName = "No_such_house";
    street->Warp();
    EXPECT_FALSE(street->temp);
    EXPECT_EQ(player->transform()->position(), Vec3(10, 0, 5));
    // The door's id is written even when no house can be loaded.
    EXPECT_EQ(Mission_stealing::id_cops, 4);
}

}  // namespace
}  // namespace qn::test
