/*
 * Opens a small hidden window and a renderer on first need, then draws pictures through them; each
 * capture goes through ready(), which makes the GL context current.
 */
#include "platform/window/Snapshot.hpp"

#include "platform/input/Screen.hpp"

namespace qn {

Snapshot::Snapshot() = default;
Snapshot::~Snapshot() {
    // The renderer's GL objects can only be deleted while their own context is current.
    if (window_) window_->make_current();
    renderer_.reset();
}

bool Snapshot::ready(std::string* why) {
    if (renderer_) {
        window_->make_current();
        return true;
    }
    // A failed opening is kept in failure_, so later calls report the same reason without trying
    // again.
    if (failure_.empty()) {
        window_ = Window::open({.title = "Quennel (off screen)", .width = 64, .height = 64, .hidden = true, .vsync = false}, &failure_);
        if (window_) renderer_ = std::make_unique<FrameRenderer>();
        else if (failure_.empty()) failure_ = "no window";
    }
    if (!renderer_ && why) *why = failure_;
    return renderer_ != nullptr;
}

Picture Snapshot::capture(App& app, std::string* why) { return capture(app, Screen::width(), Screen::height(), why); }

Picture Snapshot::capture(App& app, int width, int height, std::string* why) {
    if (!ready(why)) return {};
    return renderer_->capture(app, width, height);
}

bool Snapshot::write(App& app, const std::string& path, std::string* why) {
    const Picture p = capture(app, why);
    // Width 0 marks an empty picture; `why` was already filled in by ready() if there was no
    // renderer.
    if (p.width == 0) return false;
    if (!p.write_png(path)) {
        if (why) *why = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace qn
