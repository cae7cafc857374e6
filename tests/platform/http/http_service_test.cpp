/*
 * Sends real requests to a web server on the same machine and checks how answers and failures come
 * back to the game. A test adds its routes, starts the server, sends through the current
 * HttpService and then steps the App, because a request is finished by a frame and not at the
 * moment the answer arrives. The fixture gives each test a new App and server and an empty log.
 */
#include "platform/engine/App.hpp"
#include "platform/http/HttpService.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"
#include "tests/platform/http/LocalServer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace qn;
using qn::testing::LocalServer;

namespace {

// Steps frames until `done` or a few seconds of real time have gone.
bool pump(App& app, const std::function<bool()>& done, double seconds = 5) {
    // The limit is in real time, not frames, because the server and the worker run on their own
    // threads whatever the frame count.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before each step, so a request that is already done costs no extra
    // frame.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        app.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Members are destroyed in reverse order, so the server is stopped and its thread joined before
// the App goes.
struct Http : ::testing::Test {
    App app{{.seed = 1, .echo_log = false}};
    LocalServer local;
    void SetUp() override {
        register_platform_classes();
        log_capture::clear();
    }
};

TEST_F(Http, AFormPostSendsItsFieldsInOrderAndTheAnswerArrivesAtAFrameStart) {
    // The handler fills these on the server's thread; the test reads them once the request is
    // done.
    std::string body, type;
    local.server.Post("/form", [&](const httplib::Request& req, httplib::Response& res) {
        body = req.body;
        type = req.get_header_value("Content-Type");
        res.set_content("online", "text/plain");
    });
    local.start();
    HttpService& http = HttpService::current();
    auto r =
        http.post_form(local.url("/form"), {{"command", "internetConnect"}, {"numberLine", "1"}, {"x", "a b&c=d"}});
    // Long enough for a local answer to arrive, with no frame stepped in between.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(r->is_done()) << "answers are handed over by the frame, not by the worker";
    ASSERT_TRUE(pump(app, [&] { return r->is_done(); }));
    EXPECT_TRUE(r->succeeded()) << r->error();
    EXPECT_EQ(r->status(), 200);
    EXPECT_EQ(r->text(), "online");
    // Inside a value, space, & and = are escaped as %20, %26 and %3D; left bare, the last two
    // would split "a b&c=d" into more fields.
    EXPECT_EQ(body, "command=internetConnect&numberLine=1&x=a%20b%26c%3Dd");
    EXPECT_EQ(type, "application/x-www-form-urlencoded");
    EXPECT_EQ(http.requests_sent(), 1);
    EXPECT_TRUE(log_capture::contains("HTTP: POST " + local.url("/form")));
}

TEST_F(Http, FailuresEndTheRequestWithTheirReason) {
    local.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        // Five times the 0.3 second timeout used below.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        res.set_content("late", "text/plain");
    });
    local.server.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
        // 65536 bytes against a limit of 1024.
        res.set_content(std::string(64 * 1024, 'x'), "text/plain");
    });
    local.server.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/elsewhere"); });
    local.server.Get("/elsewhere",
                     [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    local.start();
    // "onnect" matches the word with or without a capital C.
    struct Case {
        std::string url;
        std::string error_part;
    } cases[] = {
        {local.url("/slow"), "timed out"},
        {local.url("/huge"), "the answer is larger than 1024 bytes"},
        {local.url("/missing"), "HTTP 404"},
        {local.url("/moved"), "HTTP 302"},  // redirects are not followed
        {"http://127.0.0.1:1/", "onnect"},
        {"file:///etc/passwd", "only http and https addresses are requested"},
        {"http://127.0.0.1/a b", "a space or a control character"},
    };
    HttpService& http = HttpService::current();
    for (const Case& c : cases) {
        auto r = http.get(c.url, {.timeout_seconds = 0.3f, .max_bytes = 1024});
        ASSERT_TRUE(pump(app, [&] { return r->is_done(); })) << c.url;
        EXPECT_FALSE(r->succeeded()) << c.url;
        EXPECT_NE(r->error().find(c.error_part), std::string::npos) << c.url << ": " << r->error();
        // A failed request hands over no body, not even the part read before the limit.
        EXPECT_TRUE(r->bytes().empty()) << c.url;
    }
    // Of the seven addresses, the file one and the one with a space are refused. The failed
    // connection still counts as sent.
    EXPECT_EQ(http.requests_sent(), 5) << "refused addresses are never sent";
}

TEST_F(Http, ARequestLetGoOrStillRunningWhenTheGameEndsIsDroppedQuietly) {
    local.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        res.set_content("late", "text/plain");
    });
    local.start();
    {
        // A second App inside the block, so the service ends here while the server is still
        // running.
        App game{{.seed = 2, .echo_log = false}};
        HttpService::current().get(local.url("/slow"));  // nobody keeps it
        auto kept = HttpService::current().get(local.url("/slow"));
        // One frame, so both requests are normally still waiting for the 300 ms answer when the
        // block closes.
        game.step();
    }  // the worker stops with the game's service
    // Getting here without a crash or a hang is the result.
    SUCCEED();
}

}  // namespace
