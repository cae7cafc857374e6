/*
 * Checks how Mission_Message brings a record's lines to the HUD panel or the talking balloon, and
 * how they leave again. A request moves cur_id_text on, picks the text from the localised keys,
 * the sources or the plain texts, and the last argument decides between balloon and panel. Timed
 * parts are tested by running the world to just before and just after the moment something should
 * change. Skipping goes through the real button, to see which owner it reaches. The voice tests
 * lay clips in a temporary data folder, and the last one reads the voice files made by the build.
 */
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioLog.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/audio/Pcm.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/Button.hpp"
#include "tests/missions/mission_world.hpp"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <unistd.h>

namespace qn::test {
namespace {

// Gives each test a fresh world and one Talker, whose own record is reached through kit(). Tests
// that need another record add a second Talker, since index, routine and skip target belong to the
// record.
struct Panel : ::testing::Test {
    MissionWorld w;
    Talker* owner = nullptr;
    void SetUp() override { owner = w.app.create_object("Owner")->add_component<Talker>(); }
    Mission_Message& kit() { return owner->message_manager; }
    // Plain texts are named t0, t1 and so on, and sources s0, s1, so a failed check shows at once
    // which list the line came from and at which index.
    static std::vector<std::string> texts(int n) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) v.push_back("t" + std::to_string(i));
        return v;
    }
    static std::vector<Message_source> sources(int n, bool ignore_timer = false) {
        std::vector<Message_source> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            v[static_cast<size_t>(i)].test_message_text = "s" + std::to_string(i);
            v[static_cast<size_t>(i)].isIgnore_timer = ignore_timer;
        }
        return v;
    }
    // Goes through the button's own press, so a lost or doubled binding shows up as a wrong count
    // in the Talker's skips.
    void press_skip() {
        Button* b = w.skip_button->get_component<Button>();
        ASSERT_NE(b, nullptr);
        b->press();
    }
};

// The index walks one step per request, jumps by the one-argument forms, and stops one past the end.
TEST_F(Panel, TextOrderJumpsAndThePastTheEndRequest) {
    // A fresh index is -1 and each request adds 1 before showing, so the first shows text 0. With
    // two texts, the third request moves the index to 2 and leaves t1 on the panel; a fourth stays
    // at 2. If there are sources, their count sets the end and not that of the plain texts.
    struct Case {
        const char* name;
        int n_texts, n_sources;
        int start_cur;  // -1 fresh
        int jump;       // -1: none; else SendMessage_text(jump) first
        int nexts;
        const char* shows;
        int cur_after;
    } cases[] = {
        {"fresh shows text 0", 3, 0, -1, -1, 1, "t0", 0},
        {"again shows text 1", 3, 0, -1, -1, 2, "t1", 1},
        {"text 3 by number", 6, 0, -1, 3, 0, "t3", 3},
        {"after text 3 comes 4", 6, 0, -1, 3, 1, "t4", 4},
        {"index set to 4 shows 5", 6, 0, 4, -1, 1, "t5", 5},
        {"third of two keeps text 1", 2, 0, -1, -1, 3, "t1", 2},
        {"fourth of two changes nothing", 2, 0, -1, -1, 4, "t1", 2},
        {"sources win over plain texts", 3, 2, -1, -1, 2, "s1", 1},
        {"past the sources the text stays", 1, 2, -1, -1, 3, "s1", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new owner for each row, so the index starts fresh; the panel text is shared by the
        // rows and is emptied by hand.
        Talker* t = w.app.create_object(c.name)->add_component<Talker>();
        Mission_Message& m = t->message_manager;
        m.test_message_text = texts(c.n_texts);
        m.message_sources = sources(c.n_sources);
        w.message_text()->text = "";
        // Writing the index means that line counts as already shown: 4 makes the next request show
        // text 5.
        if (c.start_cur >= 0) m.cur_id_text = c.start_cur;
        if (c.jump >= 0) m.SendMessage_text(c.jump);
        // The last argument false sends the line to the panel; with true it would go to the
        // balloon.
        for (int i = 0; i < c.nexts; ++i) m.SendMessage_text(false, t, 0, false);
        EXPECT_EQ(w.message_text()->text, c.shows);
        EXPECT_EQ(m.cur_id_text, c.cur_after);
        EXPECT_TRUE(w.panel_in("Message_Enable"));
    }
}

TEST_F(Panel, FailTextClosesAsFailedAndStopsAtTheEndOfThePlainTexts) {
    kit().test_message_text = texts(4);
    // With a number the call jumps to that text; without one it goes on to the next. From 2 it
    // reaches t3, the last of four, and the call after that has nowhere to go.
    kit().SendMessage_text_fail(2);
    EXPECT_EQ(w.message_text()->text, "t2");
    EXPECT_EQ(kit().cur_id_text, 2);
    EXPECT_TRUE(w.panel_in("Message_Enable"));
    kit().SendMessage_text_fail();
    EXPECT_EQ(w.message_text()->text, "t3");
    kit().SendMessage_text_fail();  // at the end: no text change
    EXPECT_EQ(w.message_text()->text, "t3");

    // Sources without plain texts: the count tested is that of the plain texts, so nothing changes.
    Talker* other = w.app.create_object("Other")->add_component<Talker>();
    // This record has three sources but no plain texts, so even index 1 is past the end and the
    // other record's t3 stays on the panel.
    other->message_manager.message_sources = sources(3);
    other->message_manager.SendMessage_text_fail(1);
    EXPECT_EQ(w.message_text()->text, "t3");
    // Closes the panel by its failure animation, not by the ordinary fade-out.
    kit().Hide_Message_fail();
    EXPECT_TRUE(w.panel_in("Message_Fail"));
}

// Spoken lines: 0.1 s, then 6 s of real time, also while the game is paused; a line that ignores the
// timer, or has no source at its index, stays until hidden.
TEST_F(Panel, BalloonTiming) {
    // The balloon falls at 0.1 + 6 = 6.1 s, so it is looked at after 6.0 s and after 7.0 s. The
    // time scale of 0 shows that the count does not follow game time.
    struct Case {
        const char* name;
        int n_sources;
        bool ignore_timer;
        float time_scale;
        bool up_at_7s;
    } cases[] = {
        {"timed", 2, false, 1, false},
        {"timed while paused", 2, false, 0, false},
        {"ignores the timer", 2, true, 1, true},
        {"no source at its index", 0, false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has a world of its own, so a changed time scale or a balloon still up does not
        // reach the next one.
        MissionWorld world;
        Talker* t = world.app.create_object("Talker")->add_component<Talker>();
        t->message_manager.test_message_text = texts(2);
        t->message_manager.message_sources = sources(c.n_sources, c.ignore_timer);
        world.app.set_time_scale(c.time_scale);
        t->message_manager.SendMessage_text(false, t, 0, true);
        EXPECT_TRUE(world.balloon->active_self());
        // With no sources the plain text is spoken instead, and since there is no source to time
        // it, that balloon stays up.
        EXPECT_EQ(world.talking_text()->text, c.n_sources ? "s0" : "t0");
        // A spoken line leaves the message panel in its resting state.
        EXPECT_TRUE(world.panel_in("Message_Null"));
        world.seconds(6.0f);
        EXPECT_TRUE(world.balloon->active_self());
        world.seconds(1.0f);
        EXPECT_EQ(world.balloon->active_self(), c.up_at_7s);
        // Hiding works at once in all rows, whether the balloon is still up or has already gone.
        t->message_manager.Hide_Talking();
        EXPECT_FALSE(world.balloon->active_self());
    }
}

// The first line alone would end at 6.1 s. The second comes at 3.0 s and starts the count over, so
// the balloon must still be up at 8.0 s and be gone by 9.5 s, after its end at 9.1 s.
TEST_F(Panel, ASecondSpokenLineRestartsTheBalloonCount) {
    kit().message_sources = sources(2);
    kit().SendMessage_text(false, owner, 0, true);
    w.seconds(3.0f);
    kit().SendMessage_text(false, owner, 0, true);
    EXPECT_EQ(w.talking_text()->text, "s1");
    w.seconds(5.0f);  // 8 s after the first line
    EXPECT_TRUE(w.balloon->active_self());
    w.seconds(1.5f);
    EXPECT_FALSE(w.balloon->active_self());
}

TEST_F(Panel, AdviceFadesInAndOutAndASecondOneOnlyChangesTheText) {
    kit().test_message_text = {"hungry", "tired"};
    kit().Send_Advise(0);
    EXPECT_EQ(w.message_text()->text, "hungry");
    EXPECT_TRUE(w.panel_in("Message_Enable"));
    // Advice is picked by number and does not touch the index, so the record's own lines still
    // begin at text 0 afterwards.
    EXPECT_EQ(kit().cur_id_text, -1);
    w.seconds(2.0f);
    // Comes 2 s into the first advice and replaces the words without a new count: the panel still
    // closes just after 5 s from the first one, not from this one.
    kit().Send_Advise(1);
    EXPECT_EQ(w.message_text()->text, "tired");
    w.seconds(3.0f);  // 5.0 s after the first
    EXPECT_TRUE(w.panel_in("Message_Enable"));
    w.seconds(0.2f);
    EXPECT_TRUE(w.panel_in("Message_Disable"));
    // The routine's handle has to be empty after the fade, as it is what tells the next advice
    // that it must open the panel again.
    EXPECT_FALSE(kit().coroutine_talking);
    kit().Send_Advise(5);  // no such advice: the empty text
    EXPECT_EQ(w.message_text()->text, "");
}

// Once a spoken line has ended, the record's advice fades in again.
TEST_F(Panel, AdviceAfterAnEndedSpokenLineStillFades) {
    kit().message_sources = sources(1);
    kit().SendMessage_text(false, owner, 0, true);
    // Past the spoken line's end at 6.1 s. Its finished routine must not be taken for one still
    // running, or the advice would change the text and leave the panel closed.
    w.seconds(6.5f);
    EXPECT_FALSE(kit().coroutine_talking);
    kit().Send_Advise(0);
    EXPECT_TRUE(w.panel_in("Message_Enable"));
    w.seconds(5.3f);
    EXPECT_TRUE(w.panel_in("Message_Disable"));
}

TEST_F(Panel, LocalisationOnlyWhenKeysMatchTheSources) {
    // The keys are used when there are as many as sources. Two keys for two sources show the
    // localised "Skip"; three keys for two sources are ignored and the source's own s0 appears.
    struct Case {
        int n_keys;
        const char* first;
    } cases[] = {{3, "s0"}, {2, "Skip"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n_keys);
        Talker* t = w.app.create_object("Talker")->add_component<Talker>();
        t->message_manager.message_sources = sources(2);
        t->message_manager.key_localize_message_text = std::vector<std::string>(static_cast<size_t>(c.n_keys), "Skip");
        t->message_manager.SendMessage_text(false, t, 0, false);
        EXPECT_EQ(w.message_text()->text, c.first);
    }
    // The skip caption is the localised "Skip".
    EXPECT_EQ(w.skip_button->transform()->get_child(0)->game_object()->get_component<Text>()->text, "Skip");
}

TEST_F(Panel, SkipReachesTheOwnerThatBoundAndTheOwnerOfTheLatestLine) {
    Talker* later = w.app.create_object("Later")->add_component<Talker>();
    // Three sources for the three lines this record speaks in the test, so that each request still
    // finds one.
    kit().message_sources = sources(3);
    kit().SendMessage_text(false, owner, 0, true);
    // Another caller of the same record is not the skip target.
    kit().SendMessage_text(false, later, 0, true);
    // Moves the line past its first 0.1 s before the button is pressed.
    w.seconds(0.2f);
    press_skip();
    EXPECT_EQ(owner->skips, 1);
    EXPECT_EQ(later->skips, 0);

    // A second record binds and speaks; then the first speaks again: the button still reaches it.
    later->message_manager.message_sources = sources(2);
    // The skip button now belongs to the second record; the first has to win it back when it
    // speaks again below.
    later->message_manager.SendMessage_text(false, later, 0, true);
    w.seconds(0.2f);
    press_skip();
    EXPECT_EQ(later->skips, 1);
    kit().SendMessage_text(false, owner, 0, true);
    w.seconds(0.2f);
    press_skip();
    EXPECT_EQ(owner->skips, 2);
    EXPECT_EQ(later->skips, 1);
}

TEST_F(Panel, AFourArgumentCallNamesTheSkipTargetAfterAnotherFirstCall) {
    kit().message_sources = sources(2);
    // Advice names no one to receive a skip, so the record has been used once while its target is
    // still empty. The full request after it must fill the target in all the same.
    kit().Send_Advise(0);
    EXPECT_FALSE(kit().skip_taker);
    kit().SendMessage_text(false, owner, 0, true);
    EXPECT_EQ(kit().skip_taker.get(), owner->game_object());
    w.seconds(0.2f);
    press_skip();
    EXPECT_EQ(owner->skips, 1);
}

TEST_F(Panel, AnOwnerGoneBeforeItsAdviceEndsLeavesTheHubRoutineHarmless) {
    kit().test_message_text = {"hungry"};
    kit().Send_Advise(0);
    // The fade runs on the hub and not on the owner, so it goes on after the owner is destroyed.
    // It has to close the panel without touching the record that went with it.
    w.app.destroy(owner->game_object());
    w.seconds(5.5f);
    EXPECT_TRUE(w.panel_in("Message_Disable"));
}

// A 16-bit mono WAV of a tone, `seconds` long at 22050 Hz.
void write_wav(const std::filesystem::path& p, float seconds) {
    std::filesystem::create_directories(p.parent_path());
    // Two bytes for each sample: half a second makes 11025 samples and 22050 bytes.
    const uint32_t n = static_cast<uint32_t>(seconds * 22050), bytes = n * 2;
    std::ofstream o(p, std::ios::binary);
    // The bytes go out as they lie in memory. WAV numbers are little-endian, so this writer counts
    // on a little-endian machine.
    auto u32 = [&](uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    o.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte head, so it is the other 36 bytes of the header plus
    // the samples.
    u32(36 + bytes);
    o.write("WAVEfmt ", 8);
    // The format block in its fixed order: 16 bytes long, plain PCM, one channel, 22050 samples a
    // second, 44100 bytes a second, 2 bytes a sample, 16 bits.
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(44100);
    u16(2);
    u16(16);
    o.write("data", 4);
    u32(bytes);
    // A step of 0.1 radians per sample gives a tone of about 350 Hz, and the height of 8000 keeps
    // well within 16 bits.
    for (uint32_t i = 0; i < n; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.1f))));
}

// A spoken line plays its key's clip in the current language from the balloon; a panel line, a key
// the build did not speak, or one that is not a plain name, plays none.
TEST_F(Panel, ASpokenLinePlaysTheClipOfItsKeyInTheLanguage) {
    const std::string data_before = Settings::data_dir();
    // The process number in the folder name keeps test runs going on side by side out of each
    // other's files.
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("qn_voices_" + std::to_string(::getpid()));
    // The two clips differ in length, so the length that was loaded tells which language's file
    // was taken.
    write_wav(data / "Resources/Voices/en/Skip.wav", 0.5f);
    write_wav(data / "Resources/Voices/ru/Skip.wav", 0.75f);
    Settings::set_data_dir(data.string());
    // The row with a path as its key would lead back to the English clip, which does exist. It
    // stays silent because the key is refused, not because the file is missing.
    struct Case {
        const char* language;
        const char* key;
        bool spoken;
        const char* clip;  // nullptr: none plays
        float length;
    } cases[] = {
        {"en", "Skip", true, "Voices/en/Skip", 0.5f},
        {"ru", "Skip", true, "Voices/ru/Skip", 0.75f},
        {"en", "Skip", false, nullptr, 0},
        {"en", "menu_back", true, nullptr, 0},
        {"en", "../en/Skip", true, nullptr, 0},  // a key reaches no file outside its language's folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.key + (c.spoken ? " spoken" : " in the panel"));
        LocalizationService::set_language(c.language);
        // Emptied for each row, so that a clip started in an earlier one is not counted here.
        AudioLog::clear();
        Talker* t = w.app.create_object("Talker")->add_component<Talker>();
        t->message_manager.message_sources = sources(1);
        t->message_manager.key_localize_message_text = {c.key};
        t->message_manager.SendMessage_text(false, t, 0, c.spoken);
        // Fetched after the request and checked for null further down, where a clip is expected;
        // the silent rows do without it.
        auto* voice = w.balloon->get_component<AudioSource>();
        if (!c.clip) {
            EXPECT_TRUE(AudioLog::entries().empty());
            continue;
        }
        EXPECT_EQ(AudioLog::count(c.clip, "Talking"), 1);
        ASSERT_NE(voice, nullptr);
        ASSERT_NE(voice->clip.get(), nullptr);
        EXPECT_NEAR(voice->clip->length, c.length, 0.01f);
        EXPECT_TRUE(voice->isPlaying());
        // Hiding the balloon silences it.
        t->message_manager.Hide_Talking();
        EXPECT_FALSE(voice->isPlaying());
    }
    // The data folder and the language are shared by the whole process, so both are put back for
    // the tests that run after this one.
    Settings::set_data_dir(data_before);
    LocalizationService::set_language("en");
    std::filesystem::remove_all(data);
}

// The build speaks the story's talking lines in both languages (when it has espeak-ng), as clips the
// game can read.
TEST(Voices, TheBuildSpeaksTheStorysLinesInBothLanguages) {
    const std::filesystem::path voices = std::filesystem::path(QUENNEL_DATA_DIR) / "Resources/Voices";
    // Skips when the voices folder is missing as a whole; once it exists, both languages must have
    // the story's line.
    if (!std::filesystem::exists(voices)) GTEST_SKIP() << "built without espeak-ng";
    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        std::ifstream in(voices / language / "story0_0.wav", std::ios::binary);
        // Reads the file to its end as raw bytes. The extra brackets around the first argument
        // keep the line from being read as a function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Pcm pcm;
        std::string why;
        ASSERT_TRUE(Pcm::decode(bytes, pcm, &why)) << why;
        // Half a second is a floor for real speech, so a clip that decodes but is all but empty
        // fails too.
        EXPECT_GT(pcm.seconds(), 0.5f);
        // A line only ever shown in the panel is not spoken.
        EXPECT_FALSE(std::filesystem::exists(voices / language / "menu_start.wav"));
    }
}

}  // namespace
}  // namespace qn::test
