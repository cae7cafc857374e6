// The room editor in the flat's own interior: catalogue requests, placing against the room's walls and
// other pieces, small pieces on set pieces, turning, selling, and the saved furniture list with its
// round trips and damaged records.
#include "PropertyFixture.hpp"
#include "city/property/Room_Sources.hpp"
#include "city/property/Room_customizer.hpp"
#include "city/property/Room_customizer_UI.hpp"
#include "city/property/Room_furniture.hpp"
#include "core/shared/Memory.hpp"
#include "platform/input/Input.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/render/MeshRenderer.hpp"

using namespace qn;
using namespace qn::test;

namespace {

// Drives the room editor inside an interior loaded at a height of 1000, from the catalogue request
// to the saved record. A test usually calls edit() to enter edit mode on a tab, requests a piece,
// moves it while the editor snaps and tests the place, and then confirms or cancels through
// numbered button events. Placed pieces are kept twice, in the editor's large and little lists and
// as slash-separated records in Prefs, with one counter for each family. Leaving and reopening the
// interior rebuilds the lists from the records, which is how the round trips are checked.
constexpr Vec3 kRoomAt{0, 1000, 0};

// The helpers speak to the editor through Buton_events(), where in these tests 2 turns the held
// piece, 3 places it, 4 cancels it and 5 sells it. Helpers that act on a held piece read
// ed->selected(), so a request has to come before them.
class RoomEditor : public PropertyWorld {
 protected:
    // A Ref and not a plain pointer, because the interior is destroyed and loaded again within one
    // test.
    Ref<GameObject> home;
    Room_customizer* ed = nullptr;

    void SetUp() override {
        PropertyWorld::SetUp();
        Prefs::set_int("player_money", 5000);
        open_home();
    }
    // The saved furniture is read while the interior starts, so records and counters a test wants
    // loaded must be written before this call. It also renews ed, and pointers to pieces of the
    // earlier interior must not be used afterwards.
    void open_home() {
        home = instantiate(Resources::load_template("Prefabs/Rooms/Home"), kRoomAt, identity_quat());
        ASSERT_TRUE(home);
        ed = home->transform()->find("Room_editor")->game_object()->get_component<Room_customizer>();
        frames(2);
    }
    void leave_home() {
        destroy(home.get());
        frames(1);
    }
    // Tabs are numbered from 1 while the vector starts at 0, so tab(1) is rooms[0].
    Room_Sources* tab(int k) { return ed->rooms[static_cast<size_t>(k - 1)].get(); }
    void edit(int room = 1) {
        ed->EditMode();
        ed->Buton_events(-1);
        Room_customizer::Add_Room_Sources(tab(room));
        // The long wait lets the camera finish its move to the tab, since new pieces turn by the
        // camera and select() projects through it.
        frames(60);
    }
    // Returns whatever is held after one frame: the new piece, null if nothing was created, or the
    // earlier piece if one was already held and the request was dropped.
    Room_furniture* request(const std::string& piece, int cost, const std::string& material = "") {
        Room_customizer::Load_object_from_resources(piece, cost, material);
        frames(1);
        return ed->selected();
    }
    // Moves the held piece in the room's frame and lets the snap and the placement test run.
    void move_to(float x, float z) {
        // Only x and z are replaced. The height is left to the editor, which lifts a small piece
        // onto the furniture below it.
        Room_furniture* p = ed->selected();
        Vec3 local = p->transform()->local_position();
        p->transform()->set_local_position({x, local.y, z});
        frames(30);
    }
    Room_furniture* buy(const std::string& piece, int cost, float x, float z, int turns = 0) {
        Room_furniture* p = request(piece, cost);
        // Turning comes before moving, so that the frames run by move_to() test the piece with its
        // final footprint.
        for (int i = 0; i < turns; ++i) ed->Buton_events(2);
        move_to(x, z);
        EXPECT_TRUE(ed->can_place()) << piece << " at " << x << ", " << z;
        ed->Buton_events(3);
        ed->Buton_events(-1);
        frames(1);
        return p;
    }
    // Clicks the piece's body near one corner of its top (what stands in its middle is not hit).
    bool select(Room_furniture* p) {
        ed->Buton_events(-1);
        BoxCollider* body = p->box_collider.get();
        Vec3 at = body->transform()->transform_point(body->center() + Vec3{0, body->size().y / 2, 0});
        at += Vec3{0.3f, 0, 0.3f};
        // The click goes through the real picking path, so the piece must be in the camera's view,
        // and the result tells whether it was this piece that was hit.
        const Vec3 s = cam->get_component<Camera>()->WorldToScreenPoint(at);
        InputDriver::set_mouse_position({s.x, s.y});
        InputDriver::mouse_button_down(0);
        frames(1);
        InputDriver::mouse_button_up(0);
        frames(1);
        return ed->selected() == p;
    }
    static std::string record(const char* family, int i) { return Prefs::get_string(family + std::to_string(i)); }
    // Field 2 of a record holds the quarter turns, after x and z.
    static int turns_of(const char* family, int i) { return std::stoi(Memory::Load(family + std::to_string(i))[2]); }
};

TEST_F(RoomEditor, ThePanelStandsInTheHudAndGoesWithTheInterior) {
    // Held by a Ref so that the test can see it turn empty: the panel stands outside the
    // interior's own tree, so destroying the interior does not remove it by itself.
    Ref<GameObject> holder = ed->panel_editmode->parent()->game_object();
    EXPECT_EQ(holder->transform()->parent(), hud->transform()->parent());
    EXPECT_EQ(holder->transform()->sibling_index(), 1);  // after the HUD: the canvas has no more here
    EXPECT_TRUE(holder->active_self());
    leave_home();
    EXPECT_FALSE(holder);
    open_home();
    // The HUD and one new holder make two; a third child would mean the first panel had been left
    // behind.
    EXPECT_EQ(hud->transform()->parent()->child_count(), 2);
}

TEST_F(RoomEditor, PlacingAgainstTheRoomAndOtherPieces) {
    edit();
    // New pieces face the camera behind them: turned a quarter, 1 wide along x and 2 deep along z.
    Room_furniture* sofa = buy("Sofa", 300, 0, 2);
    EXPECT_NEAR(sofa->transform()->local_euler_angles().y, 270, 0.01f);
    struct Case {
        const char* name;
        float x, z;
        bool allowed;
    } cases[] = {
        {"free floor", -1, -1, true},          {"against the east wall", 3, 0, true},
        {"into the east wall", 4, 0, false},   {"against the north wall", -2, 3, true},
        {"into the north wall", -2, 4, false}, {"onto the sofa", 0, 2, false},
        {"half over the sofa", 0, 3, false},   {"beside the sofa", -1, 2, true},
        {"outside the flat", 12, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh wardrobe and cancels it, so the sofa is the only piece in the way
        // and no case depends on the one before. The footprint matters, not just the distance: one
        // unit off is allowed at x -1 but refused at z 3, along the sofa's longer side.
        request("Wardrobe", 250);
        move_to(c.x, c.z);
        EXPECT_EQ(ed->can_place(), c.allowed);
        ed->Buton_events(4);  // cancel: a new piece goes away
        frames(1);
    }
    // Refused over the sofa, the sofa's footprint lights up as the obstacle.
    request("Wardrobe", 250);
    move_to(0, 2);
    EXPECT_TRUE(sofa->ray_box_mesh->enabled());
    ed->Buton_events(3);  // placing while refused does nothing
    EXPECT_TRUE(ed->selected());
    ed->Buton_events(4);
    EXPECT_FALSE(sofa->ray_box_mesh->enabled());
    // Only the sofa was paid for, 5000 - 300; the cancelled wardrobes cost nothing.
    EXPECT_EQ(Prefs::get_int("player_money"), 4700);
    EXPECT_EQ(Prefs::get_int("furniture_count_large"), 1);
}

TEST_F(RoomEditor, PlacingBuysSavesAndSnapsToTheGrid) {
    edit();
    Room_furniture* sofa = request("Sofa", 300, "Fabric_blue");
    ASSERT_TRUE(sofa);
    EXPECT_FALSE(sofa->isBuyed);
    // The place is off the grid on purpose: -1.4 snaps to -1 and 2.6 to 3, and both the transform
    // and the record have to hold the snapped values.
    move_to(-1.4f, 2.6f);
    ed->Buton_events(3);
    frames(1);
    EXPECT_TRUE(sofa->isBuyed);
    EXPECT_EQ(sofa->cost, 300);
    EXPECT_EQ(Prefs::get_int("player_money"), 4700);
    EXPECT_EQ(Prefs::get_string("id_complete_aim"), "0404");
    EXPECT_EQ(sofa->transform()->local_position(), Vec3(-1, 0, 3));
    EXPECT_EQ(sofa->transform()->parent(), tab(1)->transform());
    ASSERT_EQ(Prefs::get_int("furniture_count_large"), 1);
    // The record is x, z, turns, piece, cost and material. The turns are left to
    // QuarterTurnsAreSaved.
    const auto f = Memory::Load("furn_lar0");
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[0], "-1");
    EXPECT_EQ(f[1], "3");
    EXPECT_EQ(f[3], "Sofa");
    EXPECT_EQ(f[4], "300");
    EXPECT_EQ(f[5], "Fabric_blue");
}

TEST_F(RoomEditor, ADroppedRequestDoesNotChangeThePrice) {
    edit();
    Room_furniture* sofa = request("Sofa", 300);
    Room_customizer::Load_object_from_resources("Bed", 500, "");
    frames(1);
    EXPECT_EQ(ed->selected(), sofa);  // the request made while a piece is held is dropped
    move_to(0, 2);
    ed->Buton_events(3);
    EXPECT_EQ(Prefs::get_int("player_money"), 4700);
    // The record is checked as well as the money: had the Bed's request overwritten the pending
    // price, both would show 500.
    EXPECT_EQ(Memory::Load("furn_lar0")[4], "300");
}

TEST_F(RoomEditor, TooLittleMoneyBuysNothing) {
    edit();
    Prefs::set_int("player_money", 100);
    GameObject* entry = app.create_object("Entry");
    auto* ui = entry->add_component<Room_customizer_UI>();
    ui->path = "Sofa";
    ui->cost = 300;
    // The entry gets a frame to start with its path and cost set before it is clicked.
    frames(1);
    ui->Event_click();
    frames(2);
    EXPECT_FALSE(ed->selected());
    // The money falling short between the catalogue and placing takes nothing either.
    Prefs::set_int("player_money", 1000);
    ui->Event_click();
    frames(1);
    ASSERT_TRUE(ed->selected());
    move_to(0, 2);
    Prefs::set_int("player_money", 100);
    ed->Buton_events(3);
    // The refused piece stays in hand, so the player can still cancel it.
    EXPECT_TRUE(ed->selected());
    EXPECT_EQ(Prefs::get_int("player_money"), 100);
    EXPECT_EQ(Prefs::get_int("furniture_count_large"), 0);
    EXPECT_TRUE(log_capture::contains("nothing is bought"));
}

TEST_F(RoomEditor, QuarterTurnsAreSaved) {
    edit();
    // The starting turn depends on the camera, so it is measured from an unturned chair. From a
    // base of 3, one turn wraps to 0 and four turns come back to 3.
    const int base = [&] {
        buy("Chair", 50, -3, 0);
        return turns_of("furn_lar", 0);
    }();
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        // Each chair goes one unit further along x to keep clear of the last. The first one took
        // record 0, so chair k is record k.
        buy("Chair", 50, -3 + static_cast<float>(k), 0, k);
        EXPECT_EQ(turns_of("furn_lar", k), (base + k) % 4);
    }
}

TEST_F(RoomEditor, SmallPiecesStandOnSetPiecesOnly) {
    edit();
    Room_furniture* stand = buy("Nightstand", 80, -2, 3);
    buy("Sofa", 300, -3, 0);
    Room_furniture* lamp = request("Lamp", 40);
    move_to(-3, 0);
    EXPECT_FALSE(ed->can_place());  // a sofa is no set piece
    move_to(-2, 3);
    EXPECT_TRUE(ed->can_place());
    // The lamp's world height is the interior's 1000 plus the nightstand's top at 0.6, which shows
    // that it was lifted and does not stand in the floor.
    EXPECT_NEAR(lamp->transform()->position().y, kRoomAt.y + 0.6f, 0.02f);
    ed->Buton_events(3);
    frames(1);
    // The lamp hangs under the stand and not under the tab, which is what makes it follow when the
    // stand is moved.
    EXPECT_EQ(lamp->transform()->parent(), stand->transform());
    ASSERT_EQ(stand->set_objects.size(), 1u);
    EXPECT_EQ(Prefs::get_int("furniture_count_little"), 1);
    // Moving the set piece carries the lamp and saves both.
    ASSERT_TRUE(select(stand));
    move_to(-1, 1);
    ed->Buton_events(3);
    frames(1);
    EXPECT_EQ(Memory::Load("furn_lar0")[0], "-1");
    // The small piece is saved in the room's coordinates: after the move the lamp reads -1 and 1
    // like the stand, although its offset from its parent is zero along both axes.
    EXPECT_EQ(Memory::Load("furn_lit0")[0], "-1");
    EXPECT_EQ(Memory::Load("furn_lit0")[1], "1");
}

TEST_F(RoomEditor, SellingASetPiecePaysForEverythingOnItAndRewritesTheList) {
    edit();
    buy("Chair", 50, -3, 3);
    // A Ref, since selling destroys the stand and the last check looks for that.
    Ref<Room_furniture> stand = buy("Nightstand", 80, -1, 3);
    buy("Lamp", 40, -1, 3);
    buy("Fridge", 300, 2, 0);
    // Chair, nightstand and fridge take records 0, 1 and 2; the lamp goes to the other family and
    // uses up no number here.
    const std::string fridge = record("furn_lar", 2);
    // Emptied so that the balance afterwards is the proceeds alone.
    Prefs::set_int("player_money", 0);
    ASSERT_TRUE(select(stand.get()));
    ed->Buton_events(5);
    frames(60);
    // A fifth of each price comes back: 80 / 5 = 16 for the nightstand and 40 / 5 = 8 for the lamp
    // on it.
    EXPECT_EQ(Prefs::get_int("player_money"), 16 + 8);
    EXPECT_EQ(Prefs::get_int("furniture_count_large"), 2);
    EXPECT_EQ(Prefs::get_int("furniture_count_little"), 0);
    EXPECT_EQ(record("furn_lar", 1), fridge);  // moved down into the sold piece's place
    ASSERT_EQ(ed->l_room_furniture_large.size(), 2u);
    EXPECT_FALSE(stand);
}

TEST_F(RoomEditor, TheFurnitureIsWhereItWasAfterLeavingAndComingBack) {
    edit();
    // Turned once, so that the record compared later holds a turn the test chose.
    buy("Sofa", 300, -1, 2, 1);
    buy("Kitchen_table", 200, -2, -2);
    buy("Television", 400, -2, -2);
    ed->EditMode();
    // Copied as whole strings, so that a difference in any field after loading shows up.
    const auto before = std::vector<std::string>{record("furn_lar", 0), record("furn_lar", 1), record("furn_lit", 0)};
    leave_home();
    open_home();
    ASSERT_EQ(ed->l_room_furniture_large.size(), 2u);
    ASSERT_EQ(ed->l_room_furniture_little.size(), 1u);
    Room_furniture* sofa = ed->l_room_furniture_large[0].get();
    Room_furniture* table = ed->l_room_furniture_large[1].get();
    Room_furniture* tv = ed->l_room_furniture_little[0].get();
    EXPECT_EQ(sofa->transform()->local_position(), Vec3(-1, 0, 2));
    EXPECT_TRUE(sofa->isBuyed);
    // The new television must hang under the new table, so the link has to be made again while
    // loading.
    EXPECT_EQ(tv->transform()->parent(), table->transform());
    EXPECT_NEAR(tv->transform()->position().y, kRoomAt.y + 0.75f, 0.02f);
    // Nothing is written by loading.
    EXPECT_EQ((std::vector<std::string>{record("furn_lar", 0), record("furn_lar", 1), record("furn_lit", 0)}), before);
}

TEST_F(RoomEditor, DamagedRecordsAreSkippedAndKeptInTheSave) {
    // The interior is closed first, so that the records below are read by the next opening.
    leave_home();
    const std::vector<std::string> saved = {
        "1/2/0/Sofa/300/Fabric_red",  // good
        "1/2/0",                      // cut short
        "0/0/0/Spaceship/10/",        // no such piece
        "40/0/0/Bed/500/",            // outside the walls
        "0/0/0/../Rooms/Home/1/",     // a path out of the furniture folder
        "x/0/0/Bed/500/",             // not a number
    };
    for (size_t i = 0; i < saved.size(); ++i) Prefs::set_string("furn_lar" + std::to_string(i), saved[i]);
    Prefs::set_int("furniture_count_large", 8);  // two records more than there are
    open_home();
    // Of the five bad records, the unknown piece and the one outside the walls get messages of
    // their own, which leaves three.
    EXPECT_EQ(log_capture::count("is damaged"), 3);
    EXPECT_TRUE(log_capture::contains("no piece of these rooms"));
    EXPECT_TRUE(log_capture::contains("outside the room"));
    EXPECT_TRUE(log_capture::contains("missing records"));
    // A skipped record still keeps its slot in the list, so that a piece's index stays equal to
    // its record's number. Dropping the slot would make a later sale rewrite the wrong record.
    ASSERT_EQ(ed->l_room_furniture_large.size(), saved.size());
    ASSERT_TRUE(ed->l_room_furniture_large[0]);
    // The counter falls from 8 to the 6 records that exist, while their text, damaged or not,
    // stays as it was.
    EXPECT_EQ(Prefs::get_int("furniture_count_large"), 6);
    for (size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(record("furn_lar", static_cast<int>(i)), saved[i]);
    // Buying and selling around the damaged records loses none of them.
    edit();
    buy("Chair", 50, -3, 3);
    EXPECT_EQ(Prefs::get_int("furniture_count_large"), 7);
    ASSERT_TRUE(select(ed->l_room_furniture_large[0].get()));
    ed->Buton_events(5);
    frames(1);
    EXPECT_EQ(Prefs::get_int("furniture_count_large"), 6);
    // With record 0 sold, each later one moves down by one: the damaged records go from 1-5 to 0-4
    // and the chair from 6 to 5.
    for (size_t i = 1; i < saved.size(); ++i) EXPECT_EQ(record("furn_lar", static_cast<int>(i - 1)), saved[i]);
    EXPECT_EQ(Memory::Load("furn_lar5")[3], "Chair");
}

TEST_F(RoomEditor, ScreenAnglesCountCounterClockwiseFromTheRight) {
    // Angles run from 0 up to 360 and not into the negative, so down and to the right is 315 and
    // not -45. Two equal points have no direction and give 0.
    struct Case {
        Vec2 to;
        float angle;
    } cases[] = {{{1, 0}, 0}, {{0, 1}, 90}, {{-1, 0}, 180}, {{0, -1}, 270}, {{1, -1}, 315}, {{0, 0}, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(Room_customizer::angleBetweenPoints({5, 5}, Vec2{5, 5} + c.to), c.angle, 1e-3);
}

TEST_F(RoomEditor, ATabRightBelowTheCameraSendsItStraightUp) {
    edit(1);
    Transform* view = tab(2)->camera_rot_place.get();
    // The camera is put exactly on the tab's view point, so there is no sideways direction to work
    // with, and the target must still be a usable point 10.5 above.
    cam->transform()->set_position(view->position());
    Room_customizer::Add_Room_Sources(tab(2));
    EXPECT_EQ(Room_customizer::new_pos_cam_room, view->position() + Vec3(0, 10.5f, 0));
    EXPECT_TRUE(tab(2)->flor->active_self());
    EXPECT_FALSE(tab(1)->flor->active_self());
}

TEST_F(RoomEditor, ChoosingATabCancelsTheHeldPiece) {
    edit(1);
    // A Ref to the object, so that the check below can tell a destroyed piece from one merely let
    // go.
    Ref<GameObject> sofa = request("Sofa", 300)->game_object();
    Room_customizer::Add_Room_Sources(tab(3));
    frames(1);
    EXPECT_FALSE(ed->selected());
    EXPECT_FALSE(sofa);
    EXPECT_EQ(Prefs::get_int("player_money"), 5000);
}

TEST_F(RoomEditor, PanningStopsAtTheAreaEdgeOnEachAxisAlone) {
    edit(1);
    Transform* pivot = ed->camera_point_tr.get();
    // The pivot starts on the area's x limit, so a further step that way must be held back while z
    // stays free.
    pivot->set_position({ed->cam_max->position().x, pivot->position().y, 0});
    const Vec3 start = pivot->position();
    InputDriver::touch_begin(0, {900, 500});
    frames(1);
    // Far to the left on screen: the pivot would go right beyond the area, and along its up axis.
    InputDriver::touch_move(0, {880, 480});
    frames(1);
    InputDriver::touch_end(0);
    frames(1);
    // The limit is applied to each axis by itself: x stays while z still moves. Refusing the whole
    // step would make the view stick at the edge.
    EXPECT_EQ(pivot->position().x, start.x);
    EXPECT_NE(pivot->position().z, start.z);
    EXPECT_EQ(pivot->position().y, start.y);
}

TEST_F(RoomEditor, ATwoFingerTurnAcrossZeroTurnsTheShortWay) {
    edit(1);
    const float yaw = cam->transform()->euler_angles_world().y;
    InputDriver::touch_begin(0, {500, 500});
    frames(1);
    // With the fingers 100 apart across, an offset of 17.6327 is 10 degrees, since tan(10) * 100 =
    // 17.6327.
    InputDriver::touch_begin(1, {600, 500 - 17.6327f});  // 350 degrees
    frames(1);
    InputDriver::touch_move(1, {600, 500 + 17.6327f});  // 10 degrees
    frames(1);
    // From 350 to 10 a plain subtraction gives -340, while the short way is 20. Only the size is
    // checked, so the test does not fix the direction.
    EXPECT_NEAR(std::fabs(ed->turn_step()), 20, 0.05f);
    const float turned = delta_angle(yaw, cam->transform()->euler_angles_world().y);
    EXPECT_NEAR(std::fabs(turned), 20, 0.05f);
    InputDriver::touch_end(1);
    InputDriver::touch_end(0);
    frames(1);
}

}  // namespace
