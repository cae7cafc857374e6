/*
 * Turns short text codes into walking targets and loads for the site's co-workers. Take_Message
 * splits a code with read_code, checks both indices against the AI list, directs the walker
 * through send and then handles the load. Start sends the first co-worker to its first point
 * without a code. portable_obj remembers the load taken up, so that a later put-down code can
 * switch it off.
 */
#include "jobs/construction/Builder_AI.hpp"

#include "city/people/AICharacterControl.hpp"
#include "city/pool/Pool.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"

#include <charconv>

namespace qn {

void Builder_AI::bind(Binder<Builder_AI>& b) {
    b.field("AI", &Builder_AI::AI);
    b.field("pool", &Builder_AI::pool);
    b.op("Take_Message", &Builder_AI::Take_Message);
}

namespace {

// A part that is not a whole number reads as 0.
int whole(std::string_view s) {
    // The whole text must be consumed: "1a" and an empty part give 0, while "-1" gives -1, which
    // Take_Message then rejects as a worker index.
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() ? v : 0;
}

}  // namespace

// "02301" gives worker 2, point 3 and take true, the 0 in fourth place being skipped. The point
// and the action are counted from the end, so in a text of three characters the parts overlap.
bool Builder_AI::read_code(const std::string& code, Code& out) {
    if (code.size() < 3) return false;
    const std::string_view c(code);
    out.worker = whole(c.substr(0, 2));
    out.point = whole(c.substr(c.size() - 3, 1));
    out.take = whole(c.substr(c.size() - 1, 1)) == 1;
    return true;
}

void Builder_AI::Start() {
    GameObject* cam = game_object()->app().main_camera_object();
    pool = cam ? cam->get_component<Pool>() : nullptr;
    // Checked here because send indexes both lists without a check of its own.
    if (!AI.empty() && !AI[0].move_points.empty()) send(0, 0);
}

// Both indices must be in range. The point is switched on before it becomes the walker's target; a
// missing point leaves the old target in place.
void Builder_AI::send(int worker, int point) {
    AI_Builder& w = AI[static_cast<size_t>(worker)];
    GameObject* p = w.move_points[static_cast<size_t>(point)].get();
    if (!p) {
        log_error("Builder_AI: point {} of co-worker {} is missing; the co-worker stays", point, worker);
        return;
    }
    p->set_active(true);
    if (AICharacterControl* walker = w.scr_AICharacterControl.get()) {
        walker->target = p->transform();
    } else {
        log_error("Builder_AI: co-worker {} has no walker; it cannot go to its point {}", worker, point);
    }
}

void Builder_AI::Take_Message(const std::string& code) {
    Code c;
    if (!read_code(code, c)) {
        log_error("Builder_AI: code '{}' is too short; ignored", code);
        return;
    }
    if (c.worker < 0 || static_cast<size_t>(c.worker) >= AI.size() || c.point < 0 ||
        static_cast<size_t>(c.point) >= AI[static_cast<size_t>(c.worker)].move_points.size()) {
        log_error("Builder_AI: code '{}' names no co-worker {} with a point {}; ignored", code, c.worker, c.point);
        return;
    }
    AI_Builder& w = AI[static_cast<size_t>(c.worker)];
    // The walk and the load are handled separately, so a missing point or walker does not stop the
    // load part below.
    send(c.worker, c.point);
    AICharacterControl* walker = w.scr_AICharacterControl.get();
    GameObject* body = walker ? walker->game_object() : nullptr;
    if (c.take) {
        GameObject* load =
            pool ? pool->Instantiate_obj(std::string(type_pick_obj_name(w.type_portable_object))) : nullptr;
        if (!load) {
            log_error("Builder_AI: no load of kind {} for co-worker {}", type_pick_obj_name(w.type_portable_object),
                      c.worker);
            return;
        }
        // Stored even when there is no walker body to carry the load, so that a later put-down
        // code still finds it.
        w.portable_obj = load;
        if (body) body->send_message("Take_obj", Arg(load));
    } else {
        // The body lets go first, then the load is switched off, so it does not stay lying on the
        // site.
        if (body) body->send_message("Drop_obj", Arg(false));
        if (GameObject* load = w.portable_obj.get()) load->set_active(false);
    }
}

}  // namespace qn
