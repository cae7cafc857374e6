// The sound device heard through OpenAL Soft's wave-file output: what plays is in the mix, measured
// with sox; clips decode from WAV and Ogg Vorbis files or are made in code.
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioListener.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/audio/Pcm.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/prefs/Prefs.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

using namespace qn;

namespace {

// OpenAL Soft reads its configuration once per process: one recording file for all the cases, written
// afresh each time a device opens.
std::string recording() {
    static const std::string file = [] {
        const std::string dir = ::testing::TempDir();
        const std::string wav = dir + "quennel_mix_" + std::to_string(::getpid()) + ".wav";
        const std::string conf = wav + ".conf";
        std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = " << wav << "\n";
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        return wav;
    }();
    return file;
}

// What `sox FILE -n stat` says on one of its lines ("RMS     amplitude:", "Rough   frequency:").
double sox_stat(const std::string& file, const std::string& line) {
    FILE* p = popen(("sox '" + file + "' -n stat 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[256];
    double value = -1;
    while (fgets(buf, sizeof buf, p)) {
        const std::string s(buf);
        if (s.rfind(line, 0) == 0) value = std::atof(s.substr(s.find(':') + 1).c_str());
    }
    pclose(p);
    return value;
}

struct DeviceFixture : ::testing::Test {
    std::string wav = recording();
    std::unique_ptr<AudioClip> hum = AudioClip::create("Engine", 2);
    std::unique_ptr<App> app;

    void SetUp() override {
        hum->synth = "hum";
        hum->frequency = 110;
        Settings::set("sound_device", 1);
    }
    void TearDown() override { Settings::reset(); }
    static void TearDownTestSuite() {
        std::remove(recording().c_str());
        std::remove((recording() + ".conf").c_str());
    }

    // A fresh game with its ears at the origin facing +z, a source at `at` playing the hum for `seconds`
    // of wall-clock time, then the device closed (which finishes the file).
    void record(Vec3 at, float pitch = 1, bool spatial = false, float seconds = 0.6f) {
        app = std::make_unique<App>(AppOptions{.seed = 1, .echo_log = false});
        app->create_object("Ears")->add_component<AudioListener>();
        GameObject* go = app->create_object("Radio");
        go->transform()->set_position(at);
        auto* s = go->add_component<AudioSource>();
        s->playOnAwake = false;
        s->loop = true;
        s->clip = hum.get();
        s->pitch = pitch;
        s->spatialBlend = spatial ? 1.0f : 0.0f;
        before_play();
        s->Play();
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::duration<float>(seconds)) {
            app->step(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        ASSERT_NE(app->service<AudioSystem>().device(), nullptr);
        EXPECT_TRUE(app->service<AudioSystem>().device()->is_open());
        app.reset();
    }
    std::function<void()> before_play = [] {};
    double rms() { return sox_stat(wav, "RMS     amplitude:"); }
};

TEST_F(DeviceFixture, APlayingClipIsHeardAndAMutedGameIsSilent) {
    record({0, 0, 2});
    const double heard = rms();
    EXPECT_GT(heard, 0.02) << "is sox installed?";

    before_play = [] { Prefs::set_int("option_sound", 0); };
    record({0, 0, 2});
    EXPECT_LT(rms(), 0.001);
}

TEST_F(DeviceFixture, AFarSourceIsQuieterThanANearOneAndPitchRaisesTheTone) {
    record({0, 0, 2}, 1, true);
    const double near = rms();
    const double low = sox_stat(wav, "Rough   frequency:");
    record({0, 0, 60}, 1, true);
    EXPECT_LT(rms(), near * 0.3) << "near " << near;

    record({0, 0, 2}, 2, true);
    const double high = sox_stat(wav, "Rough   frequency:");
    EXPECT_GT(high, low * 1.6) << "pitch 1: " << low << " Hz, pitch 2: " << high << " Hz";
}

// A small WAV written here, a broken one, and an Ogg Vorbis sound of the system's theme.
TEST(PcmDecoding, ReadsWavAndOggAndRefusesWhatItCannotRead) {
    Pcm tone;
    ASSERT_TRUE(Pcm::synthesize("tone", 440, 0.5f, tone));
    std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 0,  0, 0, 0, 'W', 'A', 'V', 'E',
                                'f', 'm', 't', ' ', 16, 0, 0, 0, 1,   0,   1,   0};
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(22050);
    put32(44100);
    wav.insert(wav.end(), {2, 0, 16, 0, 'd', 'a', 't', 'a'});
    put32(static_cast<uint32_t>(tone.samples.size() * 2));
    for (int16_t s : tone.samples)
        wav.insert(wav.end(), {static_cast<uint8_t>(s & 0xff), static_cast<uint8_t>((s >> 8) & 0xff)});
    Pcm back;
    std::string why;
    ASSERT_TRUE(Pcm::decode(wav, back, &why)) << why;
    EXPECT_EQ(back.samples, tone.samples);
    EXPECT_NEAR(back.seconds(), 0.5f, 0.01f);

    // Cut short: the data chunk claims more than the file holds.
    std::vector<uint8_t> cut(wav.begin(), wav.begin() + 60);
    EXPECT_FALSE(Pcm::decode(cut, back, &why));
    EXPECT_FALSE(Pcm::decode({'O', 'g', 'g', 'S', 1, 2, 3}, back, &why));
    EXPECT_FALSE(Pcm::decode({1, 2, 3}, back, &why));

    AudioClip message;
    message.name = "message";
    message.system_sound = "message";
    auto pcm = message.pcm();
    ASSERT_NE(pcm, nullptr) << "is sound-theme-freedesktop installed?";
    EXPECT_GT(pcm->seconds(), 0.1f);
}

}  // namespace
