/*
 * Fills a house ad's panel with localized texts and passes its button taps back to the ad. Awake
 * writes the fixed texts; after that show_state takes the ad's progress and rewrites the countdown
 * only when it changed. The ad is held weakly, so the panel does not keep it alive, and a tap does
 * nothing before attach has run or once the ad is gone.
 */
#include "platform/ads/HouseAdPanel.hpp"

#include "platform/ads/AdUnit.hpp"
#include "platform/ads/AdsService.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

namespace {

// Replaces the first "{0}" only: "Ends in {0}" with 3 gives "Ends in 3"; a text without the mark
// comes back unchanged.
std::string with_seconds(std::string text, int seconds) {
    const size_t at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, std::to_string(seconds));
    return text;
}

// A missing button, an empty key or a button without a Text leaves the label as the template made
// it.
void label(const Ref<GameObject>& button, const std::string& key) {
    GameObject* b = button.get();
    Text* t = b && !key.empty() ? b->get_component_in_children<Text>(true) : nullptr;
    if (t) t->text = LocalizationService::get(key);
}

void set_active(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get(); g && g->active_self() != on) g->set_active(on);
}

}  // namespace

void HouseAdPanel::bind(Binder<HouseAdPanel>& b) {
    b.field("text_title", &HouseAdPanel::text_title);
    b.field("text_body", &HouseAdPanel::text_body);
    b.field("text_countdown", &HouseAdPanel::text_countdown);
    b.field("button_close", &HouseAdPanel::button_close);
    b.field("button_more", &HouseAdPanel::button_more);
    b.field("key_title", &HouseAdPanel::key_title);
    b.field("key_body", &HouseAdPanel::key_body);
    b.field("key_countdown", &HouseAdPanel::key_countdown);
    b.field("key_done", &HouseAdPanel::key_done);
    b.field("key_close", &HouseAdPanel::key_close);
    b.field("key_more", &HouseAdPanel::key_more);
    b.op("Button_close", &HouseAdPanel::Button_close);
    b.op("Button_more", &HouseAdPanel::Button_more);
}

void HouseAdPanel::Awake() {
    if (text_title && !key_title.empty()) text_title->text = LocalizationService::get(key_title);
    if (text_body && !key_body.empty()) text_body->text = LocalizationService::get(key_body);
    label(button_close, key_close);
    label(button_more, key_more);
    set_active(button_more, !AdsService::house_url().empty());
}

void HouseAdPanel::attach(std::shared_ptr<AdUnit> unit) { unit_ = std::move(unit); }

void HouseAdPanel::show_state(int seconds_left, bool done, bool can_close) {
    // Set before the early returns, since the remembered state does not include can_close and the
    // countdown text may be absent.
    set_active(button_close, can_close);
    if (!text_countdown) return;
    // shown_seconds_ starts at -1, so the first call with 0 or more writes the text.
    if (seconds_left == shown_seconds_ && done == shown_done_) return;
    shown_seconds_ = seconds_left;
    shown_done_ = done;
    const std::string& key = done ? key_done : key_countdown;
    text_countdown->text = key.empty() ? std::string() : with_seconds(LocalizationService::get(key), seconds_left);
}

void HouseAdPanel::Button_close() {
    if (auto unit = unit_.lock()) unit->close_tapped();
}

void HouseAdPanel::Button_more() {
    if (auto unit = unit_.lock()) unit->more_tapped();
}

}  // namespace qn
