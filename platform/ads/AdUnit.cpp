/*
 * A state machine for one ad, advanced by tick(). load() and show() set a state and the panel's
 * buttons set flags; the next ticks act on them and raise the events, so no handler runs inside
 * the caller's own call. An interstitial or video goes from Loading to Loaded, waits for show(),
 * and ends as Used; a banner goes from Loading straight to Showing. Handlers can change the ad, so
 * the state is checked again after a raise before the show goes on.
 */
#include "platform/ads/AdUnit.hpp"

#include "platform/ads/AdsService.hpp"
#include "platform/ads/HouseAdPanel.hpp"
#include "platform/engine/App.hpp"
#include "platform/input/Application.hpp"
#include "platform/log/Log.hpp"

#include <cmath>
#include <iterator>

namespace qn {

AdUnit::AdUnit(AdKind kind, std::string unit_id) : kind_(kind), unit_id_(std::move(unit_id)) {}

AdUnit::~AdUnit() { close_panel(); }

std::string_view AdUnit::kind_name() const {
    switch (kind_) {
        case AdKind::Interstitial: return "interstitial";
        case AdKind::RewardedVideo: return "rewarded video";
        case AdKind::Banner: return "banner";
    }
    return "ad";
}

void AdUnit::load(const AdRequest& request) {
    if (may_load()) begin_load(request);
}

void AdUnit::load(const AdRequest& request, std::string unit_id) {
    if (!may_load()) return;
    // Changed only once the load is allowed, so an ad on show keeps the id it was loaded with.
    unit_id_ = std::move(unit_id);
    begin_load(request);
}

// An ad that is loading or already loaded passes: the wait starts over and a ready ad has to load
// anew.
bool AdUnit::may_load() const {
    if (state_ == State::Destroyed || orphaned_) return false;
    if (is_showing()) {
        log_warning("Ads: the {} is on show; it is not loaded again now", kind_name());
        return false;
    }
    return true;
}

void AdUnit::begin_load(const AdRequest& request) {
    fmt::memory_buffer line;
    fmt::format_to(std::back_inserter(line), "Ads: {} '{}' requested (", kind_name(), unit_id_);
    request.describe_to(line);
    line.push_back(')');
    log_info(std::string_view(line.data(), line.size()));
    close_panel();  // a banner on show is replaced by the new one
    state_ = State::Loading;
    // Counted down in tick(), so even a setting of 0 gives its answer on a later tick, not inside
    // load().
    load_left_ = AdsService::load_seconds();
}

// Needs the ad to be owned by a shared_ptr, because it passes shared_from_this() to the service.
// The panel and the opening event come with the next tick.
void AdUnit::show() {
    if (state_ == State::Destroyed || orphaned_) return;
    if (state_ != State::Loaded) {
        log_info("Ads: the {} is not loaded; nothing is shown", kind_name());
        return;
    }
    if (kind_ == AdKind::Banner) return;  // a banner shows itself once loaded
    App* app = App::current_or_null();
    AdsService* service = app ? &app->service<AdsService>() : nullptr;
    // One full-screen ad at a time: a second one over it would wait, unseen, to be closed as well. This
    // one stays loaded for the next moment.
    if (const AdUnit* on_show = service ? service->full_screen_on_show() : nullptr) {
        log_info("Ads: {} '{}' not shown: the {} is still on show", kind_name(), unit_id_, on_show->kind_name());
        return;
    }
    log_info("Ads: {} '{}' shown", kind_name(), unit_id_);
    state_ = State::ShowAsked;
    // The ad stays while it is on show, whoever held it.
    if (service) service->keep_while_showing(shared_from_this());
}

void AdUnit::destroy() {
    if (state_ == State::Destroyed) return;
    // Cleared before the check below, so an ad that stays on the screen runs on without telling
    // anyone, its reward included.
    clear_handlers();
    if (is_showing() && kind_ != AdKind::Banner) {
        // The ad keeps ticking until it is closed; end_show() then turns it into Destroyed. This
        // also holds for a show that was asked for but not yet drawn.
        orphaned_ = true;
        return;
    }
    close_panel();
    state_ = State::Destroyed;
}

// The way back out of Destroyed, which load() and show() refuse. Every field that a past show
// could have left set is put back here.
void AdUnit::renew(std::string_view unit_id) {
    close_panel();
    clear_handlers();
    unit_id_.assign(unit_id);
    state_ = State::Idle;
    load_left_ = shown_for_ = 0;
    reward_granted_ = close_asked_ = more_asked_ = orphaned_ = false;
    banner_size = {320, 50};
    banner_position = AdPosition::Top;
}

// Works in the middle of a raise too: AdSignal walks a copy and skips handlers that are no longer
// subscribed.
void AdUnit::clear_handlers() {
    loaded.clear();
    failed_to_load.clear();
    opening.clear();
    started.clear();
    rewarded.clear();
    closed.clear();
    left_application.clear();
}

void AdUnit::close_tapped() {
    if (is_showing()) close_asked_ = true;
}

void AdUnit::more_tapped() {
    if (is_showing()) more_asked_ = true;
}

void AdUnit::close_panel() {
    if (GameObject* p = panel_.get()) {
        // The destructor comes through here as well, possibly when there is no App any more.
        if (App* app = App::current_or_null()) app->destroy(p);
    }
    panel_.reset();
}

void AdUnit::end_show() {
    close_panel();
    close_asked_ = more_asked_ = false;
    // A banner gets here only when its panel could not be made; it stays Showing, so the next tick
    // tries again.
    state_ = orphaned_ ? State::Destroyed : kind_ == AdKind::Banner ? State::Showing : State::Used;
}

void AdUnit::tick(float real_dt, AdsService& service) {
    switch (state_) {
        case State::Loading:
            load_left_ -= real_dt;
            if (load_left_ <= 0) finish_load(service);
            return;
        case State::ShowAsked:
            state_ = State::Showing;
            shown_for_ = 0;
            reward_granted_ = false;
            close_asked_ = more_asked_ = false;
            opening.raise();
            if (state_ != State::Showing) return;  // a handler destroyed the ad
            if (kind_ == AdKind::RewardedVideo) started.raise();
            if (state_ != State::Showing) return;
            // A step of zero time makes the panel in the same frame as the opening event and lets
            // the full length count from here.
            step_show(0, service);
            return;
        case State::Showing: step_show(real_dt, service); return;
        default: return;
    }
}

void AdUnit::finish_load(AdsService& service) {
    const std::string fill = service.fill_of(kind_);
    if (fill == "fill") {
        log_info("Ads: {} '{}' loaded", kind_name(), unit_id_);
        // Set before the raise, so a handler of `loaded` can call show() at once, and one of
        // `failed_to_load` can call load().
        state_ = kind_ == AdKind::Banner ? State::Showing : State::Loaded;
        loaded.raise();
        return;
    }
    const std::string message = fill == "no fill" ? "No fill" : "Network Error";
    log_info("Ads: {} '{}' failed to load: {}", kind_name(), unit_id_, message);
    state_ = State::Failed;
    failed_to_load.raise(message);
}

void AdUnit::step_show(float real_dt, AdsService& service) {
    shown_for_ += real_dt;
    // The panel is the game's drawing of the ad: a scene change takes it away, the ad stays on show.
    if (!panel_) {
        GameObject* p = service.make_panel(*this);
        if (!p) {
            // Nothing to watch: the ad ends at once, without a reward.
            end_show();
            if (kind_ != AdKind::Banner) closed.raise();
            return;
        }
        panel_ = p;
    }
    if (more_asked_) {
        more_asked_ = false;
        // A banner reports opening, left_application and closed for each tap and stays on show; a
        // full-screen ad ends with the tap, and a video left before its reward closes without one.
        if (kind_ == AdKind::Banner) opening.raise();
        if (state_ != State::Showing) return;
        const std::string url = AdsService::house_url();
        if (!url.empty()) Application::open_url(url);
        left_application.raise();
        if (state_ != State::Showing) return;
        if (kind_ != AdKind::Banner) end_show();
        closed.raise();
        return;
    }
    if (kind_ == AdKind::Banner) return;
    const float length = kind_ == AdKind::RewardedVideo ? AdsService::rewarded_video_seconds()
                                                        : AdsService::interstitial_close_seconds();
    const float left = length - shown_for_;
    // The flag grants the reward once, though the video stays on the screen after its end until it
    // is closed.
    if (kind_ == AdKind::RewardedVideo && left <= 0 && !reward_granted_) {
        reward_granted_ = true;
        const AdReward r = AdsService::reward();
        log_info("Ads: rewarded video '{}' watched to the end", unit_id_);
        rewarded.raise(r);
        if (state_ != State::Showing) return;
    }
    if (close_asked_ && (kind_ == AdKind::RewardedVideo || left <= 0)) {
        if (kind_ == AdKind::RewardedVideo && !reward_granted_)
            log_info("Ads: rewarded video '{}' closed before its end: no reward", unit_id_);
        log_info("Ads: {} '{}' closed", kind_name(), unit_id_);
        // Ends the show before `closed` is raised: a handler that loads the next ad would be
        // refused while this one still counts as showing.
        end_show();
        closed.raise();
        return;
    }
    // A tap during an interstitial's wait is dropped, not kept, so the ad does not close by itself
    // when the wait is over.
    close_asked_ = false;
    if (auto* look = panel_ ? panel_->get_component<HouseAdPanel>() : nullptr) {
        // Rounded up: 3.2 seconds into a 5-second video, 1.8 are left and the panel gets 2; it
        // gets 0 only when the time is really over.
        const int seconds = left > 0 ? static_cast<int>(std::ceil(left)) : 0;
        // A video can be left at any time (and loses its reward); an interstitial only after its wait.
        look->show_state(seconds, left <= 0, kind_ == AdKind::RewardedVideo || left <= 0);
    }
}

}  // namespace qn
