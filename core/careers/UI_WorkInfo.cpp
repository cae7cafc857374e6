/*
 * Draws one job's row as open or locked and keeps no flag of its own: whether the overlay object
 * is shown is the state. IsClosed and IsOpen switch that overlay, and locked() reads it back for
 * OnEnable, Show and the arrow click. Call IsOpen or IsClosed before Show, because Show leaves the
 * icon and the progress line alone on a locked row.
 */
#include "core/careers/UI_WorkInfo.hpp"

#include "core/shared/Shown.hpp"
#include "platform/math/Math.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Outline.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void UI_WorkInfo::bind(Binder<UI_WorkInfo>& b) {
    b.field("image_arrow", &UI_WorkInfo::image_arrow);
    b.field("image_work_icon", &UI_WorkInfo::image_work_icon);
    b.field("text_work_name", &UI_WorkInfo::text_work_name);
    b.field("text_work_lvl", &UI_WorkInfo::text_work_lvl);
    b.field("text_work_progres", &UI_WorkInfo::text_work_progres);
    b.field("image_cur_lvl", &UI_WorkInfo::image_cur_lvl);
    b.field("fon_outline", &UI_WorkInfo::fon_outline);
    b.field("image_fon", &UI_WorkInfo::image_fon);
    b.field("text_not_received", &UI_WorkInfo::text_not_received);
    b.field("panels_father", &UI_WorkInfo::panels_father);
    b.field("openNeed_icon", &UI_WorkInfo::openNeed_icon);
    b.field("text_opedNeed", &UI_WorkInfo::text_opedNeed);
    b.field("text_openNeed_lvl", &UI_WorkInfo::text_openNeed_lvl);
    b.field("spriteHide", &UI_WorkInfo::spriteHide);
    b.field("eventArrowOnClick", &UI_WorkInfo::eventArrowOnClick);
    b.op("ButtonArrowClick", &UI_WorkInfo::ButtonArrowClick);
}

// The line has no reference of its own; it is found as the bar's parent, so moving the bar in the
// hierarchy changes what gets hidden.
GameObject* UI_WorkInfo::progress_line() const {
    const Image* bar = image_cur_lvl.get();
    Transform* p = bar ? bar->transform()->parent() : nullptr;
    return p ? p->game_object() : nullptr;
}

GameObject* UI_WorkInfo::locked_overlay() const {
    const Image* icon = openNeed_icon.get();
    Transform* p = icon ? icon->transform()->parent() : nullptr;
    return p ? p->game_object() : nullptr;
}

bool UI_WorkInfo::locked() const { return shown(locked_overlay()); }

void UI_WorkInfo::OnEnable() {
    if (locked()) set_shown(image_arrow, false);
}

void UI_WorkInfo::IsClosed(Sprite* sprite, const std::string& need, const std::string& lvl) {
    set_shown(progress_line(), false);
    set_shown(text_work_name, false);
    if (Image* icon = image_work_icon.get()) icon->sprite = spriteHide;
    if (Image* i = openNeed_icon.get()) i->sprite = sprite;
    if (Text* t = text_opedNeed.get()) t->text = need;
    if (Text* t = text_openNeed_lvl.get()) t->text = lvl;
    set_shown(locked_overlay(), true);
    set_shown(text_not_received, false);
}

void UI_WorkInfo::IsOpen(Sprite* sprite) {
    set_shown(text_work_name, true);
    if (Image* icon = image_work_icon.get()) icon->sprite = sprite;
    set_shown(locked_overlay(), false);
    // Only a starting state: Show, called afterwards, chooses between this text and the progress
    // line.
    set_shown(text_not_received, true);
}

void UI_WorkInfo::Show(bool, Sprite* sprite, int cur_lvl, float cur_exp) {
    if (Text* t = text_work_lvl.get()) t->text = "LvL" + std::to_string(cur_lvl);
    // cur_exp is a fraction of the current level: 0.25 fills a quarter of the bar and reads "25%".
    if (Image* bar = image_cur_lvl.get()) bar->set_fill_amount(cur_exp);
    if (Text* t = text_work_progres.get()) t->text = std::to_string(cut(cur_exp * 100)) + "%";
    if (locked()) return;
    if (Image* icon = image_work_icon.get()) icon->sprite = sprite;
    if (!text_not_received) return;
    // Both must be zero: a job at level 1 with no experience yet shows its progress line, not the
    // text.
    const bool untouched = cur_lvl == 0 && cur_exp == 0;
    set_shown(progress_line(), !untouched);
    set_shown(text_not_received, untouched);
}

void UI_WorkInfo::ButtonArrowClick() {
    // A locked row swallows the click, so the event's listeners never run for it.
    if (locked()) return;
    eventArrowOnClick.invoke();
}

}  // namespace qn
