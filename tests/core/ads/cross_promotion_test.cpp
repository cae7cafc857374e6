/*
 * Runs the cross-promotion client against a local HTTP server that answers commands from a table
 * and records what it was asked. A start of the client goes through internetConnect, checkNewAds,
 * checkLinkGame and the picture download, and shows the banner if all four succeed. The tests
 * steer it through Settings, Prefs and the server's answers, then compare the recorded requests,
 * the log and the banner's state. Server handlers run on other threads, so the record, the answers
 * and the picture are shared under one mutex.
 */
#include "core/ads/AdsMyGames.hpp"
#include "core/register.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/http/HttpService.hpp"
#include "platform/input/Application.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/register.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "tests/platform/http/LocalServer.hpp"

#include <stb/stb_image_write.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

using namespace qn;
using qn::testing::LocalServer;

namespace {

std::string png(int w, int h) {
    // Four bytes per pixel, all 200. Widening w before multiplying keeps the size calculation out
    // of int.
    std::vector<uint8_t> pixels(size_t(w) * h * 4, 200);
    std::string out;
    // The encoder hands its bytes to the callback, which appends them by length, so zero bytes
    // inside the PNG survive in the string.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
        &out, w, h, 4, pixels.data(), w * 4);
    return out;
}

// The promotion server: an answer per command, a picture per language line, and what it was sent.
struct PromotionServer {
    std::mutex mutex;
    std::map<std::string, std::string> answers{
        {"internetConnect", "online"}, {"checkNewAds", "7"}, {"checkLinkGame", "org.example.other"}};
    std::string picture = png(64, 32);
    int delay_ms = 0;
    std::vector<std::string> heard;  // "command numberLine ..." in order; "picture N" for downloads
    LocalServer local;               // last: it stops, its handlers done, before the rest goes

    PromotionServer() {
        local.server.Post("/myAds/sendClickAds.php", [this](const httplib::Request& req, httplib::Response& res) {
            // The delay comes before the lock, so a waiting handler does not hold up sent() or the
            // other handler.
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
            std::lock_guard lock(mutex);
            std::string line = req.get_param_value("command");
            // Fields are added in this fixed order, whatever order the client sent them in, so the
            // tests can compare whole lines. Absent fields leave no trace: internetConnect is
            // recorded as the bare command.
            for (const char* f : {"numberLine", "fromGame", "numberAdsServer"})
                if (req.has_param(f)) line += std::string(" ") + f + "=" + req.get_param_value(f);
            heard.push_back(line);
            // A command without an entry, such as clickAds, gets an empty body. The lookup inserts
            // that entry, so it too must happen under the lock.
            res.set_content(answers[req.get_param_value("command")], "text/plain");
        });
        local.server.Get(R"(/myAds/AdsBaner_(\d+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            heard.push_back("picture " + std::string(req.matches[1]));
            res.set_content(picture, "image/png");
        });
        local.start();
    }
    // Returns a copy, so callers can compare it while handlers go on adding to the original.
    std::vector<std::string> sent() {
        std::lock_guard lock(mutex);
        return heard;
    }
};

struct Promotion : ::testing::Test {
    App app{{.seed = 8, .echo_log = false}};
    PromotionServer server;
    AdsMyGames* promo = nullptr;
    GameObject* banner = nullptr;

    void SetUp() override {
        register_platform_classes();
        register_core_classes();
        log_capture::clear();
        Settings::set("promotion_host", server.local.host());
        // Half a second keeps the time-out test short; its server waits 1.5 seconds.
        Settings::set("promotion_timeout_seconds", 0.5f);
        Settings::set("package_id", "org.quennel.game");
        // With 0 here the client would treat the run as the very first start and ask nothing.
        Prefs::set_int("firstStartGame", 1);
    }
    void TearDown() override { Settings::reset(); }

    // One start of the scene that holds the client; runs until the exchange is over.
    void start() {
        // Each call adds a new Banner and Promo to the same App and points the members at them;
        // stored Prefs carry over, which is how tests play several starts in a row.
        banner = app.create_object_with_transform("Banner", ClassRegistry::of<RectTransform>());
        auto* image = banner->add_component<Image>();
        banner->set_active(false);
        promo = app.create_object("Promo")->add_component<AdsMyGames>();
        promo->PanelBaner = banner;
        promo->imageBanerAds = image;
        promo->comGame = "Quennel";
        // The first frame lets the client send its opening request; before that in_flight() is
        // zero and the loop would end at once.
        app.step();
        // A wall-clock limit, so an exchange that never finishes fails the checks instead of
        // hanging the test.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (HttpService::current().in_flight() > 0 && std::chrono::steady_clock::now() < end) {
            app.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        app.run_frames(2);
    }
};

TEST_F(Promotion, StartsThatAskNothing) {
    struct Case {
        const char* why;
        int first_start, temp_close;
        const char* host;
        int first_start_after, temp_close_after;
    } cases[] = {
        {"the very first start", 0, 0, nullptr, 1, 0},
        {"skips left after a close", 1, 3, nullptr, 1, 2},
        {"no server set", 1, 0, "", 1, 0},
        {"a host that would change the path", 1, 0, "evil.example/x?", 1, 0},
    };
    for (const Case& c : cases) {
        Prefs::set_int("firstStartGame", c.first_start);
        Prefs::set_int("tempClose", c.temp_close);
        // A null host keeps the local server in place, so in those cases the stored values alone
        // must hold the client back. An empty string is a real setting: no server.
        if (c.host) Settings::set("promotion_host", c.host);
        start();
        EXPECT_EQ(Prefs::get_int("firstStartGame"), c.first_start_after) << c.why;
        EXPECT_EQ(Prefs::get_int("tempClose"), c.temp_close_after) << c.why;
        EXPECT_TRUE(server.sent().empty()) << c.why;
        EXPECT_FALSE(banner->active_self()) << c.why;
        Settings::set("promotion_host", server.local.host());
    }
    // Counts at the sending side, because a request to a host other than the local server would
    // not appear in sent().
    EXPECT_EQ(HttpService::current().requests_sent(), 0);
}

TEST_F(Promotion, TheChainStopsWhereTheServerSaysNoOrAnswersBadly) {
    // The requests field tells how far the chain got: 1 stops after internetConnect, 2 after
    // checkNewAds, 3 after checkLinkGame, 4 after the picture. A null log means that no message is
    // required. The answer is a std::string because a PNG contains zero bytes.
    struct Case {
        const char* why;
        const char* command;
        std::string answer;
        size_t requests;
        const char* log;
    } cases[] = {
        {"offline", "internetConnect", "offline", 1, nullptr},
        {"online with a newline is not online", "internetConnect", "online\n", 1, nullptr},
        {"no promotion", "checkNewAds", "1", 2, nullptr},
        {"not a number", "checkNewAds", "seven", 2, "not a whole number"},
        {"no game", "checkLinkGame", "", 3, nullptr},
        {"this game itself", "checkLinkGame", "org.quennel.game", 3, nullptr},
        {"a link that is no package", "checkLinkGame", "x&id=../../evil", 3, "not a package name"},
        {"a broken picture", "picture", "not a png at all", 4, "cannot be shown"},
        {"a picture too large to decode", "picture", png(5000, 4), 4, "cannot be shown"},
        {"a picture too large to download", "picture", std::string(3 << 20, 'x'), 4,
         "Ошибка: the answer is larger than"},
    };
    for (const Case& c : cases) {
        {
            // The lock must be released before start(): handlers need it to answer, and would
            // otherwise block until the client timed out.
            std::lock_guard lock(server.mutex);
            server.heard.clear();
            server.answers = {
                {"internetConnect", "online"}, {"checkNewAds", "7"}, {"checkLinkGame", "org.example.other"}};
            server.picture = png(64, 32);
            // "picture" is no command of the protocol; it marks the cases that replace the image
            // body, with all three commands answered normally.
            if (std::string(c.command) == "picture") server.picture = c.answer;
            else server.answers[c.command] = c.answer;
        }
        // Clearing per case keeps a message from an earlier case, such as "cannot be shown", from
        // satisfying a later one.
        log_capture::clear();
        start();
        EXPECT_EQ(server.sent().size(), c.requests) << c.why;
        EXPECT_FALSE(banner->active_self()) << c.why;
        if (c.log) {
            EXPECT_TRUE(log_capture::contains(c.log)) << c.why;
        }
    }
}

TEST_F(Promotion, ASlowServerEndsTheExchangeWithTheError) {
    // Three times the 0.5 second time-out, so the very first request already fails.
    server.delay_ms = 1500;
    start();
    EXPECT_TRUE(log_capture::contains("Ошибка: ")) << "time-out";
    EXPECT_FALSE(banner->active_self());
}

TEST_F(Promotion, ABannerIsShownTappedAndClosed) {
    Settings::set("system_language", "Russian");
    start();
    EXPECT_EQ(server.sent(), (std::vector<std::string>{"internetConnect", "checkNewAds numberLine=1",
                                                       "checkLinkGame numberLine=1", "picture 1"}));
    // The lines below use the sprite, so the test stops here if the banner is not up.
    ASSERT_TRUE(banner->active_self());
    Sprite* sprite = banner->get_component<Image>()->sprite.get();
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->rect.width, 64);
    EXPECT_EQ(sprite->rect.height, 32);
    EXPECT_EQ(sprite->pivot, Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->pixelsPerUnit, 100);

    promo->ButtonAds();
    EXPECT_EQ(Application::opened_urls().back(), "market://details?id=org.example.other");
    EXPECT_EQ(Prefs::get_int("numberAds"), 7);
    EXPECT_FALSE(banner->active_self());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // No frames are stepped here, so the click report has to reach the server without them. It is
    // the fifth request, after the four of the exchange.
    while (server.sent().size() < 5 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(server.sent().back(), "clickAds numberLine=1 fromGame=Quennel numberAdsServer=7");

    promo->ButtonClose();
    EXPECT_EQ(Prefs::get_int("tempClose"), 5);
    const size_t before = server.sent().size();
    // ButtonClose stored 5. Each start takes one off and asks nothing, leaving 4, 3, 2, 1 and 0;
    // the next start finds 0 and runs the exchange. The server still answers 7, the number saved
    // by the tap, and the banner shows all the same.
    for (int skip = 4; skip >= 0; --skip) {
        start();
        EXPECT_EQ(Prefs::get_int("tempClose"), skip);
    }
    EXPECT_EQ(server.sent().size(), before) << "five starts skipped";
    start();
    EXPECT_TRUE(banner->active_self()) << "the sixth start after a close shows it again";
}

TEST_F(Promotion, ATapWithoutAGameDoesNothing) {
    // A very first start asks nothing, so the client has no game to open when tapped.
    Prefs::set_int("firstStartGame", 0);
    start();
    // The list of opened addresses is static and may hold entries from earlier tests, so the count
    // is compared with itself.
    const size_t urls = Application::opened_urls().size();
    promo->ButtonAds();
    EXPECT_EQ(Application::opened_urls().size(), urls);
    EXPECT_EQ(Prefs::get_int("numberAds"), 0);
}

}  // namespace
