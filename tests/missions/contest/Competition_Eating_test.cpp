/*
 * Plays the eating contest through the calls the game makes: Take_Message to enter, Skip_talk
 * through the briefing, Button_action for a tap and Button_exit to leave. ContestWorld builds the
 * table, and its start_match and end_of_time carry a match past the countdown and past the clock.
 * Between the two, tests write scores and quotas straight into the component to set up an outcome.
 * They then read the result from the component, from Prefs and from the world clock. That clock
 * and the saved values are reached statically, so each world sets them anew for its own case.
 */
#include "city/people/IK_Manager_AI.hpp"
#include "missions/contest/Competition_Eating.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/ui/Image.hpp"
#include "tests/missions/mission_world.hpp"

namespace qn::test {
namespace {

// A table with five targets of four colours, two opponents, the podium and the HUD's money text.
struct ContestWorld {
    MissionWorld w;
    Competition_Eating* c = nullptr;

    // record is the saved best score, where 0 makes it a first play, and hour is the world clock
    // at entry. Both are in place before the contest is added, as it takes them into account from
    // its start.
    ContestWorld(int record, int hour) {
        log_capture::clear();
        w.app.step(1.0f / 60);  // the hub sets its clock as it starts
        Prefs::set_int("eat_comp_record", record);
        Prefs::set_int("player_money", 100);
        UI_element::time_world_h = static_cast<float>(hour);
        UI_element::time_world_m = 0;
        // The canvas lies two levels above the message text, and the money text has to hang under
        // it to be part of the HUD.
        GameObject* canvas = w.hub->text_message->transform()->parent()->parent()->game_object();
        w.hub->text_player_money = w.ui("Money", canvas)->add_component<Text>();
        GameObject* root = w.app.create_object("Contest");
        c = root->add_component<Competition_Eating>();
        c->panel_competition = w.ui("Panel", root);
        c->panel_buttons = w.ui("Buttons", c->panel_competition.get());
        for (int i = 0; i < 5; ++i)
            c->images_target.push_back(w.ui("Target", c->panel_competition.get())->add_component<Image>());
        c->target_colors = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}, Color{1, 1, 0, 1}};
        c->target_rotation = {0, 45, 90, 135};
        for (int i = 0; i < 3; ++i)
            c->text_add_scores.push_back(w.ui("Add", c->panel_competition.get())->add_component<Text>());
        // The order matters, as the modules are told apart by their place in the list. The third
        // one carries two texts, one for each opponent.
        for (const char* name : {"Wrong", "You", "Rival", "Record"}) {
            Localization_module m;
            m.name = name;
            m.text_target.push_back(w.ui(name, c->panel_competition.get())->add_component<Text>());
            if (std::string(name) == "Rival")
                m.text_target.push_back(w.ui(name, c->panel_competition.get())->add_component<Text>());
            c->localization_modules.push_back(m);
        }
        for (int i = 0; i < 2; ++i) {
            // The lists filled here run in parallel: index i in each of them belongs to the same
            // opponent, so they must grow together.
            GameObject* rival = w.app.create_object("Rival", root->transform());
            c->oponents_anim_human.push_back(rival->add_component<Animator>());
            rival->add_component<IK_Manager_AI>();
            c->oponents_point_sit.push_back(w.app.create_object("Sit", root->transform())->transform());
            c->point_stay_start.push_back(w.app.create_object("Stay", root->transform())->transform());
            c->IK_points.push_back(w.app.create_object("Hand", root->transform())->transform());
        }
        // Three places on the podium, for the player and the two opponents.
        for (int i = 0; i < 3; ++i) {
            c->point_stand.push_back(w.app.create_object("Stand", root->transform())->transform());
            c->Text_finish_position.push_back(w.ui("Place", c->panel_competition.get())->add_component<Text>());
        }
        // Text 0 is the refusal outside opening hours; the two after it are the briefing of a
        // first play.
        c->message_manager.test_message_text = {"closed", "brief 0", "brief 1"};
        w.app.step(1.0f / 60);
    }
    // Enters at an open hour and waits out the 3-2-1.
    void start_match() {
        c->Take_Message("EnterCompetition");
        // A little over the 3 s countdown, so the clock is running when the match is handed to the
        // test. The check ends just this helper if it fails, not the test that called it.
        w.seconds(3.1f);
        ASSERT_FALSE(c->isFinish);
    }
    void end_of_time() {
        // Leaves the clock a millisecond, less than one frame of about 17 ms, so the next step
        // ends the match by its normal way out.
        c->timer_manager.time_count = 0.001f;
        w.app.step(1.0f / 60);
        ASSERT_TRUE(c->isFinish);
    }
    // The row holds colour indices and id_target is the place in it now to be eaten. Ask again
    // after each tap, because a right one moves the place on.
    int right_colour() const { return c->id_new_targets[static_cast<size_t>(c->id_target)]; }
    // One further among the four colours, wrapping from 3 to 0, so it differs from the right one
    // whatever that is.
    int wrong_colour() const { return (right_colour() + 1) % 4; }
};

// The place is the number of opponents who score at least as much as the player, with 0 for first.
// A tie therefore goes against the player: 480 against 480 and 490 is place 2, and 480 three times
// is place 2 as well.
TEST(Contest, PlacesAndTieBreaks) {
    struct Case {
        int s0, s1, s2, place;
    } places[] = {{500, 499, 490, 0}, {499, 500, 490, 1}, {490, 500, 499, 2},
                  {480, 480, 490, 2}, {480, 490, 470, 1}, {480, 480, 480, 2}};
    for (const Case& p : places) EXPECT_EQ(Competition_Eating::Get_finish_position(p.s0, p.s1, p.s2), p.place);

    // When time is up, equal scores are pulled apart at the opponents' cost. Opponent 0 loses 1
    // point for a tie with the player or with the other opponent, 500 becoming 499; opponent 1
    // loses 2 for a tie with the player, 500 becoming 498.
    struct Tie {
        const char* name;
        int player, o0, o1, want0, want1;
    } ties[] = {
        {"opponent 0 ties the player", 500, 500, 490, 499, 490},
        {"opponents tie each other", 480, 490, 490, 489, 490},
        {"opponent 1 ties the player", 500, 300, 500, 300, 498},
        {"no ties", 400, 300, 200, 300, 200},
    };
    for (const Tie& t : ties) {
        SCOPED_TRACE(t.name);
        ContestWorld cw(735, 19);
        cw.start_match();
        cw.c->scores_player = t.player;
        cw.c->oponents_scores = {t.o0, t.o1};
        cw.c->oponents_bites = {1000, 1000};
        cw.end_of_time();
        EXPECT_EQ(cw.c->oponents_scores[0], t.want0);
        EXPECT_EQ(cw.c->oponents_scores[1], t.want1);
    }
}

TEST(Contest, TapsScoreOnlyWhileTheClockRuns) {
    ContestWorld cw(735, 20);
    cw.c->Take_Message("EnterCompetition");
    cw.c->Button_action(0);
    EXPECT_EQ(cw.c->scores_player, 0) << "the 3-2-1 is still on";
    cw.w.seconds(3.1f);
    // Five right taps at 10 points each make 50. The colour is looked up afresh in each round,
    // since the target moves on with every bite.
    for (int i = 0; i < 5; ++i) cw.c->Button_action(cw.right_colour());
    EXPECT_EQ(cw.c->scores_player, 50);
    EXPECT_EQ(cw.c->id_target, 0) << "a new row after the fifth bite";
    // A wrong tap costs 15, so from 10 the score would fall to -5 and is held at 0. From 30,
    // below, it drops to 15.
    cw.c->scores_player = 10;
    cw.c->Button_action(cw.wrong_colour());
    EXPECT_EQ(cw.c->scores_player, 0) << "never below 0";
    cw.c->scores_player = 30;
    cw.c->Button_action(cw.wrong_colour());
    EXPECT_EQ(cw.c->scores_player, 15);
    cw.end_of_time();
    // A right colour on purpose: the score must stay because the match is over, not because the
    // tap was wrong.
    cw.c->Button_action(cw.right_colour());
    EXPECT_EQ(cw.c->scores_player, 15) << "time is up";
}

TEST(Contest, OpponentsEatTheirQuotaFromTheRecord) {
    ContestWorld cw(735, 19);
    cw.start_match();
    for (int i = 0; i < 2; ++i) {
        // Quotas are counted in bites of 10 points, so 49 to 69 bites are 490 to 690 points, which
        // stays under the record of 735.
        EXPECT_GE(cw.c->oponents_bites[static_cast<size_t>(i)], 49);
        EXPECT_LE(cw.c->oponents_bites[static_cast<size_t>(i)], 69);
    }
    // Long enough to outlast the match. The margin of 12 in the comparison below is one missing
    // bite of 10 points plus the 2 points a tie break can take.
    cw.w.seconds(61);
    EXPECT_TRUE(cw.c->isFinish);
    // The time runs out at about the last bite: each ends at its quota, or one bite short of it.
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(cw.c->oponents_scores[static_cast<size_t>(i)], cw.c->oponents_bites[static_cast<size_t>(i)] * 10,
                    12);
}

// 740 beats the record of 735, so the money goes from 100 to 250 and the record is saved. 735
// equals it and counts as no new record: money and record stay, even though the player still comes
// first.
TEST(Contest, ANewRecordPaysAndTheTableCanBePlayedAgain) {
    struct Case {
        int score;
        int want_money, want_record;
    } cases[] = {{740, 250, 740}, {735, 100, 735}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.score);
        ContestWorld cw(735, 19);
        cw.start_match();
        cw.c->scores_player = k.score;
        // Both opponents are far behind, so the two cases differ in nothing but the record.
        cw.c->oponents_scores = {100, 90};
        cw.c->oponents_bites = {1, 1};
        cw.end_of_time();
        // Waits out the finish after the clock has stopped; the reward, the aim and the moved
        // clock are looked at once the match has let the player go.
        cw.w.seconds(9.2f);
        EXPECT_FALSE(cw.c->in_match());
        EXPECT_EQ(Prefs::get_int("player_money"), k.want_money);
        EXPECT_EQ(Prefs::get_int("eat_comp_record"), k.want_record);
        EXPECT_EQ(Prefs::get_string("id_complete_aim"), "0204");
        EXPECT_EQ(UI_element::time_world_h, 21);
        // The minute is checked as a range from 1 to 44, while the hour is fixed at 21.
        EXPECT_GE(UI_element::time_world_m, 1);
        EXPECT_LE(UI_element::time_world_m, 44);
        EXPECT_TRUE(cw.w.orbit->enabled());
        // A second match on the same table has its buttons again.
        UI_element::time_world_h = 19;
        // Entering asks for the hour again, and the finished match had moved the clock to 21, so
        // it was put back to 19 above.
        cw.start_match();
        EXPECT_TRUE(cw.c->panel_buttons->active_self());
    }
}

TEST(Contest, ClosedOutsideTheEveningExceptOnTheFirstPlay) {
    // 18 is one hour before the earliest that other tests play at, and a record above 0 rules out
    // the exception for a first play.
    ContestWorld late(735, 18);
    late.c->Take_Message("EnterCompetition");
    EXPECT_FALSE(late.c->in_match());
    EXPECT_EQ(late.w.message_text()->text, "closed");

    ContestWorld first(0, 15);
    EXPECT_TRUE(first.c->isFirst_play);
    first.c->Take_Message("EnterCompetition");
    // Covers the briefing's two texts when nobody skips them; after that the match begins by
    // itself.
    first.w.seconds(12.2f);
    EXPECT_TRUE(first.c->in_match());
    // A first play starts from a saved record of 0 and is given 735 to beat, which is saved at
    // once, before the match has a result.
    EXPECT_EQ(first.c->record, 735);
    EXPECT_EQ(Prefs::get_int("eat_comp_record"), 735);
    first.end_of_time();
    first.c->Button_exit();
    EXPECT_EQ(UI_element::time_world_h, 15) << "a first play out of hours leaves the clock";
    EXPECT_FALSE(first.c->isFirst_play);
}

TEST(Contest, SkipsAfterTheBriefingStartNoSecondMatch) {
    ContestWorld cw(0, 15);
    cw.c->Take_Message("EnterCompetition");
    // One skip for each of the two briefing texts; the second one leads into the match.
    cw.c->Skip_talk();
    cw.c->Skip_talk();
    EXPECT_TRUE(cw.c->in_match());
    cw.w.seconds(3.1f);
    // Kept for comparison: a match started over would set its quotas again, and the clock now
    // running would be cut off.
    const int bites = cw.c->oponents_bites[0];
    cw.c->Skip_talk();
    EXPECT_EQ(cw.c->oponents_bites[0], bites);
    EXPECT_FALSE(cw.c->isFinish);
}

TEST(Contest, TakenAwayMidMatchGivesThePlayerBack) {
    ContestWorld cw(735, 19);
    cw.start_match();
    // The contest takes the orbit camera away for the match, so whichever way the match ends has
    // to bring it back.
    EXPECT_FALSE(cw.w.orbit->enabled());
    // No frame is run between this and the checks, so the camera must be returned within the call
    // itself.
    cw.c->game_object()->set_active(false);
    EXPECT_TRUE(cw.w.orbit->enabled());
    EXPECT_TRUE(log_capture::contains("went away during a match"));
}

}  // namespace
}  // namespace qn::test
