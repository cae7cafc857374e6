/*
 * Runs a chain of web requests at start that can end with a banner on screen, and handles the
 * banner's two buttons. Start decides from stored counters whether to ask at all; exchange then
 * goes through the online check, the promotion number, the game's package name and the picture,
 * leaving at the first step that fails or says no. The panel is switched on last, so the link, the
 * number and the sprite are already set when ButtonAds is tapped on it. ButtonClose stores the
 * counter that later starts count down.
 */
#include "core/ads/AdsMyGames.hpp"

#include "platform/engine/Settings.hpp"
#include "platform/http/HttpService.hpp"
#include "platform/input/Application.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/NumberText.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/render/Texture2D.hpp"
#include "platform/ui/Image.hpp"

#include <cctype>

namespace qn {

namespace {

constexpr const char* kCommandPath = "/myAds/sendClickAds.php";
// The server's text answers are a word or a number; a picture is a banner, not a poster.
constexpr size_t kMaxAnswerBytes = 4096;
// 2 shifted left by 20 is 2 * 1048576 = 2097152 bytes, or 2 MiB.
constexpr size_t kMaxPictureBytes = size_t{2} << 20;

// Pairs the caller's size cap with the timeout setting, for which 10 is the fallback.
HttpService::Limits limits(size_t max_bytes) {
    return {Settings::get_float("promotion_timeout_seconds", 10), max_bytes};
}

// A host name, an IPv4 address or [IPv6], with an optional port: nothing that could change the path.
bool is_host(std::string_view h) {
    // The limit of 253 covers the whole text, port included.
    if (h.empty() || h.size() > 253) return false;
    size_t end = h.size();
    if (h.front() == '[') {
        // The closing bracket bounds the address, so the colons inside it are not taken for the
        // one before the port.
        end = h.find(']');
        if (end == std::string_view::npos) return false;
        for (char c : h.substr(1, end - 1))
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) return false;
        ++end;
    } else {
        const size_t colon = h.find(':');
        if (colon != std::string_view::npos) end = colon;
        if (end == 0) return false;
        for (char c : h.substr(0, end))
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.')) return false;
    }
    // Here end is the index just after the host. In "example.com:8080" it is 11 of 16, which
    // leaves 16 - 11 - 1 = 4 characters for the port.
    if (end == h.size()) return true;
    if (h[end] != ':' || end + 1 == h.size() || h.size() - end - 1 > 5) return false;
    for (char c : h.substr(end + 1))
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Returns a view into the caller's text, which must outlive it; text of spaces alone gives an
// empty view.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

void log_failure(const WebRequest& r) { log_warning("Ошибка: " + r.error()); }

}  // namespace

void AdsMyGames::bind(Binder<AdsMyGames>& b) {
    b.field("PanelBaner", &AdsMyGames::PanelBaner);
    b.property("textureAds", &AdsMyGames::textureAds);
    b.field("imageBanerAds", &AdsMyGames::imageBanerAds);
    b.field("closeAds", &AdsMyGames::closeAds);
    b.property("tempClose", &AdsMyGames::tempClose);
    b.property("numberAdsServer", &AdsMyGames::numberAdsServer);
    b.property("numberLine", &AdsMyGames::numberLine);
    b.field("comGame", &AdsMyGames::comGame);
    b.property("urlGames", &AdsMyGames::urlGames);
    b.op("ButtonAds", &AdsMyGames::ButtonAds);
    b.op("ButtonClose", &AdsMyGames::ButtonClose);
}

std::string AdsMyGames::server_address() {
    const std::string host = Settings::get_string("promotion_host");
    if (host.empty()) {
        log_info("Cross-promotion: no promotion server is set; nothing is asked");
        return {};
    }
    if (!is_host(host)) {
        log_error(
            "Cross-promotion: the setting promotion_host is not a host name (with a port at most); nothing is asked");
        return {};
    }
    return "http://" + host;
}

bool AdsMyGames::is_package_name(std::string_view s) {
    if (s.empty() || s.size() > 255) return false;
    // True at the beginning and after each dot. That refuses ".a" and "a..b" at the dot and "a."
    // at the final return, while a single name without dots passes.
    bool segment_start = true;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '.') {
            if (segment_start) return false;
            segment_start = true;
            continue;
        }
        if (segment_start ? !std::isalpha(u) : !(std::isalnum(u) || c == '_')) return false;
        segment_start = false;
    }
    return !segment_start;
}

void AdsMyGames::Start() {
    // The first start only leaves its mark and returns before tempClose is looked at.
    if (Prefs::get_int("firstStartGame") == 0) {
        Prefs::set_int("firstStartGame", 1);
        return;
    }
    tempClose = Prefs::get_int("tempClose");
    // Each skipped start uses up one. After a close with closeAds at 5, five starts read 5, 4, 3,
    // 2 and 1 and skip; the sixth reads 0 and goes on to ask.
    if (tempClose > 0) {
        Prefs::set_int("tempClose", tempClose - 1);
        return;
    }
    numberLine = Application::system_language_name() == "Russian" ? 1 : 0;
    std::string server = server_address();
    // The routine takes its own copy of the address, because it goes on running after Start has
    // returned.
    if (!server.empty()) start_routine(exchange(std::move(server)));
}

// A coroutine that hands control back at each wait. Every early co_return comes before the panel
// is touched, so a broken chain shows nothing.
Routine AdsMyGames::exchange(std::string server) {
    HttpService& http = HttpService::current();
    const std::string command_url = server + kCommandPath;
    const std::string line = std::to_string(numberLine);

    auto online = http.post_form(command_url, {{"command", "internetConnect"}}, limits(kMaxAnswerBytes));
    co_await wait_request(online);
    if (!online->succeeded()) co_return log_failure(*online);
    // The answer has to match exactly; it is not trimmed first.
    if (online->text() != "online") co_return;

    auto news =
        http.post_form(command_url, {{"command", "checkNewAds"}, {"numberLine", line}}, limits(kMaxAnswerBytes));
    co_await wait_request(news);
    if (!news->succeeded()) co_return log_failure(*news);
    // The number goes straight into the member that ButtonAds later stores and reports.
    if (!parse_int(news->text(), numberAdsServer)) {
        log_warning("Cross-promotion: the server's promotion number is not a whole number; no banner");
        co_return;
    }
    // A promotion number of 1 ends the exchange without a banner.
    if (numberAdsServer == 1) co_return;

    auto link =
        http.post_form(command_url, {{"command", "checkLinkGame"}, {"numberLine", line}}, limits(kMaxAnswerBytes));
    co_await wait_request(link);
    if (!link->succeeded()) co_return log_failure(*link);
    const std::string_view answer = trimmed(link->text());
    // An empty answer, or this very game, leaves nothing to promote.
    if (answer.empty() || answer == Application::identifier()) co_return;
    // The answer goes into a store link: only a package name may.
    if (!is_package_name(answer)) {
        log_warning("Cross-promotion: the server's game is not a package name; no banner");
        co_return;
    }
    urlGames = std::string(answer);

    auto picture = http.get(server + "/myAds/AdsBaner_" + line + ".png", limits(kMaxPictureBytes));
    co_await wait_request(picture);
    if (!picture->succeeded()) co_return log_failure(*picture);
    // Decoded into a local first, so a picture that fails to load leaves the members as they were.
    auto texture = std::make_unique<Texture2D>();
    if (!texture->load_image(picture->bytes())) {
        log_warning("Cross-promotion: the banner picture cannot be shown");
        co_return;
    }
    texture->name = "AdsBaner_" + line;
    const Rect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    // The sprite is made from the bare texture pointer. Moving the unique_ptr afterwards changes
    // the owner but not the texture's address, so that pointer stays good.
    sprite_ = Sprite::create(texture.get(), whole, {0.5f, 0.5f}, 100);
    texture_ = std::move(texture);
    textureAds = texture_.get();
    if (Image* image = imageBanerAds.get()) image->sprite = sprite_.get();
    if (GameObject* panel = PanelBaner.get()) panel->set_active(true);
    log_info("Cross-promotion: the banner of {} is shown", urlGames);
}

void AdsMyGames::ButtonAds() {
    // Without a package name accepted by exchange there is no link to build, and the tap does
    // nothing.
    if (urlGames.empty()) return;
    Application::open_url("market://details?id=" + urlGames);
    Prefs::set_int("numberAds", numberAdsServer);
    const std::string server = server_address();
    if (!server.empty()) {
        // The result of the click report is not waited for, so the panel closes at once whatever
        // the server answers.
        HttpService::current().post_form(server + kCommandPath,
                                         {{"command", "clickAds"},
                                          {"fromGame", comGame},
                                          {"numberAdsServer", std::to_string(numberAdsServer)},
                                          {"numberLine", std::to_string(numberLine)}},
                                         limits(kMaxAnswerBytes));
    }
    if (GameObject* panel = PanelBaner.get()) panel->set_active(false);
}

void AdsMyGames::ButtonClose() {
    if (GameObject* panel = PanelBaner.get()) panel->set_active(false);
    tempClose = closeAds;
    Prefs::set_int("tempClose", tempClose);
}

}  // namespace qn
