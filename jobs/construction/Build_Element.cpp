/*
 * Takes one building element through its states: pieces are planted, concrete is poured and sets,
 * the pieces are carried off and the body remains. Action lays out a state (renderers, child tags,
 * stock kinds, panel rows) and then asks the parent object to save it. Plant, Add_Concrete and
 * Remove each report one step and call Action when their count is complete; the other changes of
 * state come from callers. Tags and renderers also serve as memory, since Plant and Remove read
 * them to tell whether a piece was already handled.
 */
#include "jobs/construction/Build_Element.hpp"

#include "platform/audio/AudioSource.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Random.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "player/carrying/Obj_stock.hpp"

namespace qn {

void Build_Element::bind(Binder<Build_Element>& b) {
    b.field("concreteMaxCount", &Build_Element::concreteMaxCount);
    b.field("concreteCount", &Build_Element::concreteCount);
    b.field("workforms", &Build_Element::workforms);
    b.field("plant", &Build_Element::plant);
    b.field("place", &Build_Element::place);
    b.field("ASource", &Build_Element::ASource);
    b.field("clip_Plant", &Build_Element::clip_Plant);
    b.field("my_MeshRenderer", &Build_Element::my_MeshRenderer);
    b.field("workform_Count", &Build_Element::workform_Count);
    b.field("state", &Build_Element::state);
    b.field("texts", &Build_Element::texts);
    b.field("processing_line", &Build_Element::processing_line);
    b.op("Action", &Build_Element::Action);
    b.op("Plant", &Build_Element::Plant);
    b.op("Add_Concrete", &Build_Element::Add_Concrete);
    b.op("Remove", &Build_Element::Remove);
    b.op("Disable_enable_element", &Build_Element::Disable_enable_element);
}

void Build_Element::Awake() {
    // Replaces a renderer bound in the scene with the one on this object; without one, show_body
    // does nothing.
    my_MeshRenderer = get_component<MeshRenderer>();
    if (!texts.empty()) {
        write_counts();
        if (Image* bar = processing_line.get()) bar->set_fill_amount(0);
    }
}

void Build_Element::Action(int id_action) {
    state = id_action;
    switch (state) {
        case kEmpty:
            for (Ref<MeshRenderer>& p : workforms)
                if (p) p->game_object()->set_active(false);
            show_body(false);
            if (!texts.empty()) {
                show_panel(false);
                show_row(1, false);
            }
            break;
        case kFormwork:
            for (Ref<MeshRenderer>& p : workforms) {
                if (!p) continue;
                p->game_object()->set_active(true);
                // Opens the piece for Plant, which ignores a piece with no child tagged this way.
                tag_children(p.get(), "Plant_Place");
                draw(p.get(), plant.get());
            }
            show_body(false);
            show_panel(true);
            show_row(0, true);
            break;
        case kPour:
            for (Ref<MeshRenderer>& p : workforms) {
                if (!p) continue;
                p->game_object()->set_active(true);
                tag_children(p.get(), "Stock");
                // Turns the pieces' stocks into pour points for concrete, leaving their counts as
                // they are.
                set_kind(p.get(), -1);
                draw(p.get(), place.get());
            }
            show_body(false);
            show_panel(true);
            show_row(0, false);
            show_row(1, true);
            break;
        // The body's renderer is not touched here; coming from kPour it is already hidden.
        case kSetting:
            for (Ref<MeshRenderer>& p : workforms) {
                if (!p) continue;
                p->game_object()->set_active(true);
                tag_children(p.get(), "Untagged");
                draw(p.get(), place.get());
            }
            show_panel(false);
            show_row(1, false);
            break;
        case kDismantle:
            // Remove counts down from this number, so it is set afresh and does not depend on
            // Plant having run.
            workform_Count = piece_count();
            for (Ref<MeshRenderer>& p : workforms) {
                if (!p) continue;
                p->game_object()->set_active(true);
                // One piece in five comes away as rubbish, drawn anew each time.
                const int draw_kind = random_int(0, 4);
                tag_children(p.get(), "Stock");
                // Each stock on the piece gets the same drawn kind and one more item to take.
                set_kind(p.get(), draw_kind == 1 ? static_cast<int>(Type_pick_Obj::Garbage)
                                                 : static_cast<int>(Type_pick_Obj::WorkForm));
                draw(p.get(), place.get());
            }
            show_panel(true);
            show_row(3, true);
            // The body appears while the pieces still stand, so it is there as they come away.
            show_body(true);
            break;
        case kDone:
            for (Ref<MeshRenderer>& p : workforms) {
                if (!p) continue;
                p->game_object()->set_active(true);
                // Hides the piece but keeps its object active; a switched-off renderer is also how
                // Remove knows a piece is gone.
                p->set_enabled(false);
                tag_children(p.get(), "Untagged");
            }
            if (!texts.empty()) show_panel(false);
            show_body(true);
            break;
        default: break;
    }
    // Comes after the switch, so the parent is called with the new state fully laid out. An id
    // that matches no case changes no visuals but is still stored and sent.
    if (Transform* parent = transform()->parent()) {
        parent->game_object()->send_message("Save_BuildElement", Arg(static_cast<Component*>(this)));
    } else {
        log_error("Build_Element '{}': no building above it; state {} is not saved", object_name(), state);
    }
}

void Build_Element::Plant(GameObject* go) {
    const int i = piece_index(go);
    if (i < 0) return;
    MeshRenderer* piece = workforms[static_cast<size_t>(i)].get();
    // A piece takes one plank: once planted its markers are closed, whoever reports a second one.
    if (!has_child_tagged(piece, "Plant_Place")) return;
    tag_children(piece, "Untagged");
    // The clip list is checked before an index is drawn from it. A missing, disabled or inactive
    // source only costs the sound; the piece still counts.
    if (AudioSource* s = ASource.get();
        s && !clip_Plant.empty() && s->enabled() && s->game_object()->active_in_hierarchy())
        s->PlayOneShot(clip_Plant[static_cast<size_t>(random_index(static_cast<int>(clip_Plant.size())))].get());
    draw(piece, place.get());
    ++workform_Count;
    write_counts();
    // The last piece moves the element on. Action then tags the children "Stock", replacing the
    // "Untagged" set above, so this call has to come after it.
    if (workform_Count == piece_count()) Action(kPour);
}

void Build_Element::Add_Concrete() {
    // Concrete reported after the maximum is reached is ignored, so kSetting is not entered a
    // second time from here.
    if (concreteCount >= concreteMaxCount) return;
    // One call adds two units: with a maximum of 10, the fifth call reaches it and starts the
    // setting.
    concreteCount += 2;
    write_counts();
    if (concreteCount >= concreteMaxCount) Action(kSetting);
}

void Build_Element::Remove(GameObject* go) {
    const int i = piece_index(go);
    if (i < 0) return;
    MeshRenderer* piece = workforms[static_cast<size_t>(i)].get();
    // Carried away already (through another of its points): it counts once.
    if (!piece->enabled()) return;
    // The tag is cleared along with the renderer, so a piece that is gone no longer carries
    // "Stock" on its children.
    tag_children(piece, "Untagged");
    piece->set_enabled(false);
    --workform_Count;
    if (workform_Count <= 0) Action(kDone);
}

// Switches pieces, body and panel together without changing or saving the state; what is shown
// follows isEnable, not the state.
void Build_Element::Disable_enable_element(bool isEnable) {
    for (Ref<MeshRenderer>& p : workforms)
        if (p) p->game_object()->set_active(isEnable);
    show_body(isEnable);
    show_panel(isEnable);
}

// Matches the piece's own object, not its children; null or a foreign object gives -1, and callers
// then do nothing.
int Build_Element::piece_index(const GameObject* go) const {
    if (!go) return -1;
    for (size_t i = 0; i < workforms.size(); ++i)
        if (const MeshRenderer* p = workforms[i].get(); p && p->game_object() == go) return static_cast<int>(i);
    return -1;
}

bool Build_Element::has_child_tagged(const MeshRenderer* piece, const char* tag) {
    for (const Transform* c : piece->transform()->children())
        if (c->game_object()->compare_tag(tag)) return true;
    return false;
}

// Reaches direct children only; the piece's own tag stays as it is.
void Build_Element::tag_children(MeshRenderer* piece, const char* tag) {
    for (Transform* c : piece->transform()->children()) c->game_object()->set_tag(tag);
}

// kind -1: the pour point's kind (Concrete) without a count; others also hold one piece to take.
void Build_Element::set_kind(MeshRenderer* piece, int kind) {
    for (Transform* c : piece->transform()->children()) {
        Obj_stock* s = c->game_object()->get_component<Obj_stock>();
        if (!s) continue;
        if (kind < 0) {
            s->type = Type_pick_Obj::Concrete;
        } else {
            s->type = static_cast<Type_pick_Obj>(kind);
            s->Count += 1;
        }
    }
}

// Without a material the piece keeps its current look.
void Build_Element::draw(MeshRenderer* piece, Material* look) {
    if (look) piece->set_material(look);
}

void Build_Element::show_body(bool on) {
    if (MeshRenderer* r = my_MeshRenderer.get()) r->set_enabled(on);
}

// The panel is found from the first text: its parent is the row, and the row's parent is the
// panel. Without that text there is no panel to switch.
void Build_Element::show_panel(bool on) {
    if (texts.empty() || !texts[0]) return;
    Transform* row = texts[0]->transform()->parent();
    if (Transform* panel = row ? row->parent() : nullptr) panel->game_object()->set_active(on);
}

// Hides a text together with its row; an index past the end is skipped, so an element may have
// fewer texts than Action names.
void Build_Element::show_row(size_t text, bool on) {
    if (text >= texts.size() || !texts[text]) return;
    if (Transform* row = texts[text]->transform()->parent()) row->game_object()->set_active(on);
}

void Build_Element::write_text(size_t text, const std::string& s) {
    if (text < texts.size())
        if (Text* t = texts[text].get()) t->text = s;
}

// Text 0 counts planted pieces and text 1 concrete, as in "3/8" and "4/10"; the same indexes pick
// the rows in Action.
void Build_Element::write_counts() {
    write_text(0, std::to_string(workform_Count) + "/" + std::to_string(piece_count()));
    write_text(1, std::to_string(concreteCount) + "/" + std::to_string(concreteMaxCount));
}

}  // namespace qn
