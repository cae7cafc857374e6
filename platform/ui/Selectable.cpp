/*
 * Keeps a control's pressed and interactable state and shows it as a tint on the target graphic.
 * Pointer events and setters change the state and then call refresh_tint(), which picks the
 * colour. While enabled, the control is registered with the UI service; disabling it undoes the
 * registration, the press and the tint.
 */
#include "platform/ui/Selectable.hpp"

#include "platform/engine/App.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/UiService.hpp"

namespace qn {

void Selectable::bind(Binder<Selectable>& b) {
    b.property("interactable", &Selectable::interactable, &Selectable::set_interactable);
    b.field("targetGraphic", &Selectable::target_graphic);
    // Each colour gets a setter that redraws the tint, so a change made by name shows at once.
    auto colour = [&b](const char* name, Color ColorBlock::*member) {
        b.property<Color>(name, [member](const Selectable& s) { return s.colors.*member; },
                          [member](Selectable& s, Color c) {
                              s.colors.*member = c;
                              s.refresh_tint();
                          });
    };
    colour("normalColor", &ColorBlock::normal_color);
    colour("highlightedColor", &ColorBlock::highlighted_color);
    colour("pressedColor", &ColorBlock::pressed_color);
    colour("disabledColor", &ColorBlock::disabled_color);
    b.property<float>("colorMultiplier", [](const Selectable& s) { return s.colors.color_multiplier; },
                      [](Selectable& s, float m) {
                          s.colors.color_multiplier = m;
                          s.refresh_tint();
                      });
}

void Selectable::set_interactable(bool on) {
    interactable_ = on;
    // Forgets the press, so that a control switched back on does not come up in its pressed
    // colour.
    if (!on) pressed_ = false;
    refresh_tint();
}

bool Selectable::is_interactable() const {
    if (!interactable_) return false;
    // The groups are collected again only when the hierarchy serial has moved on, which spares a
    // walk on each query. Their permission is still asked every time.
    if (groups_serial_ != CanvasGroup::hierarchy_serial()) {
        CanvasGroup::collect(game_object(), groups_);
        groups_serial_ = CanvasGroup::hierarchy_serial();
    }
    return CanvasGroup::allow_interaction(groups_);
}

void Selectable::refresh_tint() {
    Graphic* g = target_graphic.get();
    if (!g) return;
    // Disabled wins over pressed, as a group above may block the control in the middle of a press.
    const Color c = !is_interactable() ? colors.disabled_color : pressed_ ? colors.pressed_color : colors.normal_color;
    g->set_tint(c * colors.color_multiplier);
}

void Selectable::OnPointerDown(const PointerEventData& e) {
    if (e.button != 0 || !responds()) return;
    pressed_ = true;
    refresh_tint();
}

void Selectable::OnPointerUp(const PointerEventData& e) {
    // No responds() test here: a control blocked during the press must still let go of it.
    if (e.button != 0) return;
    pressed_ = false;
    refresh_tint();
}

void Selectable::Awake() {
    if (!target_graphic) target_graphic = get_component<Graphic>();
}

void Selectable::OnEnable() {
    game_object()->app().service<UiService>().add_selectable(this);
    refresh_tint();
}

void Selectable::OnDisable() {
    // The service may be absent here, so it is looked up and tested.
    if (auto* ui = game_object()->app().find_service<UiService>()) ui->remove_selectable(this);
    pressed_ = false;
    if (Graphic* g = target_graphic.get()) g->set_tint(Color::white());
}

}  // namespace qn
