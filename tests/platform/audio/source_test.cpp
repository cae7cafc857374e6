// Sources play for their clip's length over |pitch| in real time, stop when disabled, pause with the
// listener, and record what they played.
#include "platform/audio/AudioListener.hpp"
#include "platform/audio/AudioLog.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"
#include "platform/scene/Resources.hpp"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qn;

namespace {

// Steps an App frame by frame to see how long audio sources sound, when they fall silent and what
// the play log keeps. Each test gets a fresh App, a 1 s clip and a 0.25 s clip; make() adds a
// source without automatic start, and frames_playing() turns its duration into a frame count that
// can be compared exactly. The play log, the listener's pause flag and the captured messages are
// static, so a test clears or restores them around the steps that depend on them.
struct AudioFixture : ::testing::Test {
    App app{{.seed = 1, .echo_log = false}};
    std::unique_ptr<AudioClip> beep = AudioClip::create("beep", 1);
    std::unique_ptr<AudioClip> step = AudioClip::create("step", 0.25f);

    AudioSource* make(const char* name = "Radio", AudioClip* clip = nullptr) {
        GameObject* go = app.create_object(name);
        auto* s = go->add_component<AudioSource>();
        // Outside a build the source is already enabled when add_component returns, so clearing
        // the flag here governs later enables, not this first one.
        s->playOnAwake = false;
        s->clip = clip ? clip : beep.get();
        return s;
    }
    // Frames of 1/60 s until the source stops (at most `limit`).
    int frames_playing(AudioSource* s, int limit = 1000) {
        int n = 0;
        // The state is read before each step, so a source that is already silent gives 0, and one
        // that never ends gives the limit instead of hanging the test.
        while (s->isPlaying() && n < limit) {
            app.step(1.0f / 60);
            ++n;
        }
        return n;
    }
};

using AudioPlayback = AudioFixture;

TEST_F(AudioPlayback, PlaysForLengthOverPitchInRealTime) {
    struct Case {
        float pitch;
        float time_scale;
        int frames;
    };
    // Expected frames are 60 * length / |pitch|: for the 1 s clip, pitch -2 gives 60 / 2 = 30 and
    // pitch 0.5 gives 120. Time scales 0 and 0.25 still give 60, because playback follows unscaled
    // time.
    const std::vector<Case> cases = {{1, 1, 60}, {2, 1, 30}, {-2, 1, 30}, {0.5f, 1, 120}, {1, 0, 60}, {1, 0.25f, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE("pitch " + std::to_string(c.pitch) + " scale " + std::to_string(c.time_scale));
        app.set_time_scale(c.time_scale);
        AudioSource* s = make();
        s->pitch = c.pitch;
        s->Play();
        EXPECT_TRUE(s->isPlaying());
        EXPECT_EQ(frames_playing(s), c.frames);
        // A clip that has run out goes back to position 0 rather than staying at its end.
        EXPECT_FLOAT_EQ(s->time(), 0);
    }
    app.set_time_scale(1);

    // A loop plays until stopped; its time is the position in the clip.
    AudioSource* s = make();
    s->loop = true;
    s->Play();
    // Two whole passes of the 1 s clip and half of a third, which leaves the position at 0.5.
    app.run_frames(150, 1.0f / 60);  // 2.5 s
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
    s->loop = false;  // read live: ends at the end of this pass
    EXPECT_EQ(frames_playing(s), 30);
}

TEST_F(AudioPlayback, StopsWhenDisabledOrDeactivatedAndPausesWithTheListener) {
    AudioSource* s = make();
    s->Play();
    s->set_enabled(false);
    EXPECT_FALSE(s->isPlaying());
    s->set_enabled(true);  // no playOnAwake: stays silent
    EXPECT_FALSE(s->isPlaying());

    s->Play();
    s->game_object()->set_active(false);
    EXPECT_FALSE(s->isPlaying());
    // Both logs hold traces of the plays above, so they are emptied to show what the refused Play
    // alone adds.
    log_capture::clear();
    AudioLog::clear();
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(log_capture::contains("AudioSource on 'Radio': Play ignored"));
    EXPECT_TRUE(AudioLog::entries().empty());

    // playOnAwake starts the clip whenever the source comes on.
    s->playOnAwake = true;
    // The flag is read each time the source is enabled, not just at creation: this source was
    // created with it off and still starts here.
    s->game_object()->set_active(true);
    EXPECT_TRUE(s->isPlaying());

    app.run_frames(30, 1.0f / 60);
    AudioListener::pause = true;
    // A listener pause freezes the position but not the playing state: 30 frames reached 0.5 s,
    // and these 600 add nothing.
    app.run_frames(600, 1.0f / 60);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
    AudioListener::pause = false;

    // Unlike the listener's pause, pausing the source makes isPlaying false. The position survives
    // 60 frames of silence, so the remaining 0.5 s takes 30 frames after UnPause.
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    app.run_frames(60, 1.0f / 60);
    s->UnPause();
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
    EXPECT_EQ(frames_playing(s), 30);
}

TEST_F(AudioPlayback, OneShotsPlayAlongsideAndEverythingIsRecorded) {
    AudioSource* s = make("Player");
    s->volume = 0.8f;
    s->PlayOneShot(step.get(), 0.5f);
    EXPECT_EQ(s->clip.get(), beep.get());  // untouched
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(frames_playing(s), 15);

    // One idle frame sets the next plays apart in the log: 15 frames of one-shot plus this one put
    // them at 16/60 s.
    app.step(1.0f / 60);
    s->Play();
    s->PlayOneShot(step.get());
    // The one-shot ends after 15 of these frames while the 60-frame clip is only half way, so the
    // source still counts as playing.
    app.run_frames(30, 1.0f / 60);
    EXPECT_TRUE(s->isPlaying());  // the clip goes on after the one-shot
    s->Stop();
    EXPECT_FALSE(s->isPlaying());

    // The reference stays bound to the live log, so the size checks further down see later entries
    // without fetching it again.
    const auto& log = AudioLog::entries();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].source, "Player");
    EXPECT_EQ(log[0].clip, "step");
    EXPECT_EQ(log[0].kind, AudioPlayKind::OneShot);
    // The recorded volume is the product of the source's and the call's: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(log[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(log[0].time, 0);
    EXPECT_EQ(log[1].clip, "beep");
    EXPECT_EQ(log[1].kind, AudioPlayKind::Play);
    EXPECT_NEAR(log[1].time, 16.0f / 60, 1e-4f);
    EXPECT_EQ(AudioLog::count("step", "Player"), 2);
    EXPECT_EQ(AudioLog::count("step", "Other"), 0);

    log_capture::clear();
    s->PlayOneShot(nullptr);
    EXPECT_TRUE(log_capture::contains("PlayOneShot with no clip"));
    s->clip = nullptr;
    s->Play();  // nothing to play
    EXPECT_FALSE(s->isPlaying());
    // Neither the null one-shot nor Play without a clip leaves an entry.
    EXPECT_EQ(log.size(), 3u);

    // Bounded, oldest first out; a fresh App starts empty.
    for (size_t i = 0; i < AudioLog::kCapacity + 10; ++i) s->PlayOneShot(beep.get());
    // With the 3 entries from before, capacity + 13 plays were recorded in all, so the first 13
    // are dropped: those 3 and the first ten of the loop. That is why no "step" is left.
    EXPECT_EQ(log.size(), AudioLog::kCapacity);
    EXPECT_EQ(AudioLog::count("step"), 0);
    // Past the bound the newest entry still comes last, in every way of reading.
    s->PlayOneShot(step.get());
    EXPECT_EQ(log.size(), AudioLog::kCapacity);
    EXPECT_EQ(log[0].clip, "beep");
    EXPECT_EQ(log[log.size() - 1].clip, "step");
    EXPECT_EQ(log.rbegin()->clip, "step");
    EXPECT_EQ(std::prev(log.end())->clip, "step");
    {
        // Constructing another App empties the log even though the fixture's own App is still
        // alive.
        App fresh({.seed = 1, .echo_log = false});
        EXPECT_TRUE(AudioLog::entries().empty());
    }
}

TEST_F(AudioPlayback, ClipsLoadByPathAndSourcesFromSceneData) {
    register_platform_classes();
    auto* call = Resources::load<AudioClip>("Sounds/UI/Phone_call");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->name, "Phone_call");
    EXPECT_GT(call->length, 0);

    struct Case {
        const char* json;
        const char* what;
    };
    const std::vector<Case> cases = {
        {R"({"type": "AudioClip"})", "length: missing"},
        {R"({"type": "AudioClip", "length": -1})", "length: a clip's length"},
        {R"({"type": "AudioClip", "length": 1, "loop": true})", "loop: unknown key"},
    };
    for (const Case& c : cases) {
        std::string error;
        // A refused asset is reported by a false result and a text that names the offending key,
        // not by an exception.
        EXPECT_FALSE(Resources::add_from_json("Sounds/Bad", Json::parse(c.json), &error));
        EXPECT_NE(error.find(c.what), std::string::npos) << error;
    }

    // The build holds back the enable hook until the fields are set. Without it the source would
    // be enabled inside add_component, before it had its clip.
    app.begin_build();
    auto* s = app.create_object("Phone")->add_component<AudioSource>();
    const Json fields = Json::parse(R"({"clip": {"asset": "Sounds/UI/Phone_call"}, "volume": 0.5, "pitch": 1.5,
                                       "loop": false, "mute": false, "playOnAwake": true, "spatialBlend": 0,
                                       "dopplerLevel": 0})");
    for (auto it = fields.begin(); it != fields.end(); ++it)
        s->class_info()->find_field(it.key())->set(static_cast<Component*>(s), it.value(), &Resources::asset_resolver());
    app.end_build();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(AudioLog::count("Phone_call", "Phone"), 1);
    EXPECT_EQ(frames_playing(s), 120);  // 3 s at pitch 1.5
    // Play is also bound as an operation, so a message of that name starts the clip again; the
    // result is the number of receivers reached.
    EXPECT_EQ(s->game_object()->send_message("Play"), 1);
    EXPECT_TRUE(s->isPlaying());
}

}  // namespace
