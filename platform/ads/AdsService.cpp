/*
 * Makes the ad units, steps them once a frame and answers their questions about length, fill and
 * reward from the settings. made_ owns the units from create() so they can be reused, units_ lists
 * weakly what is to be ticked, and on_show_ holds full-screen ads while they are visible. A unit
 * whose only owner is made_ counts as let go: begin_frame() destroys it and create() may renew it
 * for the next caller. Units call back during their tick, for the fill when a load ends and for a
 * panel when they are shown.
 */
#include "platform/ads/AdsService.hpp"

#include "platform/ads/HouseAdPanel.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/RectTransform.hpp"

#include <algorithm>

namespace qn {

namespace {

const char* panel_path(AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial: return "Prefabs/Ads/House_interstitial";
        case AdKind::RewardedVideo: return "Prefabs/Ads/House_rewarded_video";
        case AdKind::Banner: return "Prefabs/Ads/House_banner";
    }
    return "";
}

const char* fill_setting(AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial: return "ads_interstitial_fill";
        case AdKind::RewardedVideo: return "ads_rewarded_video_fill";
        case AdKind::Banner: return "ads_banner_fill";
    }
    return "";
}

// The anchor point of a banner position, (0, 0) bottom-left to (1, 1) top-right.
Vec2 anchor_of(AdPosition p) {
    switch (p) {
        case AdPosition::Top: return {0.5f, 1};
        case AdPosition::Bottom: return {0.5f, 0};
        case AdPosition::TopLeft: return {0, 1};
        case AdPosition::TopRight: return {1, 1};
        case AdPosition::BottomLeft: return {0, 0};
        case AdPosition::BottomRight: return {1, 0};
        case AdPosition::Center: return {0.5f, 0.5f};
    }
    return {0.5f, 1};
}

float seconds_setting(const char* key, float fallback) {
    const float s = Settings::get_float(key, fallback);
    // A negative setting becomes 0, so that wait is over at the first check.
    return s >= 0 ? s : 0;
}

}  // namespace

AdsService& AdsService::current() { return App::current().service<AdsService>(); }

void AdsService::initialize(const std::string& app_id) {
    if (initialized_) return;
    initialized_ = true;
    log_info("Ads: the house ads service is ready (application '{}')", app_id);
}

std::shared_ptr<AdUnit> AdsService::create(AdKind kind, std::string_view unit_id) {
    // A unit held by nobody else is gone for its caller (destroyed, or let go and so destroyed here).
    for (const std::shared_ptr<AdUnit>& ad : made_) {
        // A count of 1 means that only made_ holds the unit. A unit in on_show_, or one being
        // ticked right now, has a further owner and is passed over.
        if (ad.use_count() != 1 || ad->kind() != kind) continue;
        ad->destroy();
        if (!ad->is_destroyed()) continue;  // still on show: kept until it is closed
        ad->renew(unit_id);
        // Destroyed in this frame, it may still be on the list the next tick clears.
        const bool listed = std::any_of(units_.begin(), units_.end(), [&](const std::weak_ptr<AdUnit>& w) {
            // Neither pointer ordered before the other means the same owner; this compares without
            // locking the weak pointer.
            return !w.owner_before(ad) && !ad.owner_before(w);
        });
        if (!listed) units_.push_back(ad);
        return ad;
    }
    auto ad = std::make_shared<AdUnit>(kind, std::string(unit_id));
    made_.push_back(ad);
    units_.push_back(ad);
    return ad;
}

std::shared_ptr<AdUnit> AdsService::create_interstitial(std::string_view unit_id) {
    return create(AdKind::Interstitial, unit_id);
}

std::shared_ptr<AdUnit> AdsService::create_banner(std::string_view unit_id, Vec2 size, AdPosition position) {
    auto ad = create(AdKind::Banner, unit_id);
    // Set before the first tick can make the panel; make_panel() reads both only then, so a later
    // change shows only on a newly made panel.
    ad->banner_size = size;
    ad->banner_position = position;
    return ad;
}

std::shared_ptr<AdUnit> AdsService::rewarded_video() {
    if (!rewarded_) {
        // Held in rewarded_ and not in made_, so create() does not recycle it and begin_frame()
        // does not destroy it when callers let go. Its unit id comes with each load.
        rewarded_ = std::make_shared<AdUnit>(AdKind::RewardedVideo, "");
        units_.push_back(rewarded_);
    }
    return rewarded_;
}

void AdsService::keep_while_showing(std::shared_ptr<AdUnit> ad) {
    // This extra owner keeps a shown ad from counting as let go, even when its caller drops it.
    if (std::find(on_show_.begin(), on_show_.end(), ad) == on_show_.end()) on_show_.push_back(std::move(ad));
}

// Banners are not on this list, since show() returns before adding them. The state is checked
// because an ad that has ended stays listed until begin_frame() clears it, and a handler of
// `closed` may already want to show another.
const AdUnit* AdsService::full_screen_on_show() const {
    for (const std::shared_ptr<AdUnit>& ad : on_show_)
        if (ad->is_showing()) return ad.get();
    return nullptr;
}

void AdsService::begin_frame() {
    if (units_.empty()) return;
    // One that its caller let go without destroying it stops here, as if it were gone.
    for (const std::shared_ptr<AdUnit>& ad : made_)
        if (ad.use_count() == 1 && !ad->is_destroyed()) ad->destroy();
    std::erase_if(units_, [](const std::weak_ptr<AdUnit>& w) {
        auto ad = w.lock();
        return !ad || ad->is_destroyed();
    });
    // A handler may make new ads: walk a copy.
    walk_.assign(units_.begin(), units_.end());
    // Unscaled time, so ads load and count down even while the game's own time is stopped.
    const float dt = App::current().unscaled_delta_time();
    for (const std::weak_ptr<AdUnit>& w : walk_)
        if (auto ad = w.lock()) ad->tick(dt, *this);
    walk_.clear();
    // Done after the ticks, so an ad that closed in this frame is released now and can be reused.
    std::erase_if(on_show_, [](const std::shared_ptr<AdUnit>& ad) { return !ad->is_showing(); });
}

std::string AdsService::fill_of(AdKind kind) {
    const std::string fill = Settings::get_string(fill_setting(kind), "fill");
    if (fill == "fill" || fill == "no fill" || fill == "error") return fill;
    // One flag for each kind: fill_of() runs at the end of every load, and a wrong setting is
    // reported only the first time.
    bool& warned = warned_fill_[static_cast<int>(kind)];
    if (!warned)
        log_warning("Ads: the setting {} is '{}', not \"fill\", \"no fill\" or \"error\"; the ads fill",
                    fill_setting(kind), fill);
    warned = true;
    return "fill";
}

float AdsService::load_seconds() { return seconds_setting("ads_load_seconds", 1); }
float AdsService::interstitial_close_seconds() { return seconds_setting("ads_interstitial_close_seconds", 3); }
float AdsService::rewarded_video_seconds() { return seconds_setting("ads_rewarded_video_seconds", 5); }

AdReward AdsService::reward() {
    return {Settings::get_string("ads_reward_type", "coins"), Settings::get_float("ads_reward_amount", 10)};
}

std::string AdsService::house_url() { return Settings::get_string("ads_house_url"); }

// Returns null when the panel cannot be made; step_show() then ends a full-screen ad without a
// reward.
GameObject* AdsService::make_panel(AdUnit& unit) {
    Template* t = Resources::load_template(panel_path(unit.kind()));
    GameObject* go = t ? instantiate(t) : nullptr;
    if (!go) {
        log_error("Ads: the {} has no panel to show it ({})", unit.kind_name(), panel_path(unit.kind()));
        return nullptr;
    }
    auto* look = go->get_component<HouseAdPanel>();
    if (!look) {
        log_error("Ads: {} has no HouseAdPanel", panel_path(unit.kind()));
        // The instance already exists here and would otherwise stay in the scene with nothing to
        // control it.
        App::current().destroy(go);
        return nullptr;
    }
    look->attach(unit.shared_from_this());
    if (unit.kind() == AdKind::Banner) {
        // The banner's own rectangle is the first child's: the template root covers the screen.
        if (go->transform()->child_count() > 0) {
            if (auto* rt = dynamic_cast<RectTransform*>(go->transform()->get_child(0))) {
                const Vec2 a = anchor_of(unit.banner_position);
                // Pivot and anchor are the same point, so the banner lies inside the screen edge:
                // for Top, (0.5, 1), its top middle sits on the screen's top middle and its 50
                // pixels hang down.
                rt->set_pivot(a);
                rt->place(a, a, {0, 0}, unit.banner_size);
            }
        }
    }
    return go;
}

}  // namespace qn
