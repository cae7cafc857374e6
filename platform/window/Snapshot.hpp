#pragma once
// Pictures of the current frame drawn off screen at the screen size the settings give, for the scenario
// runner's screenshot command and for tests. The first picture opens a hidden window for its GL
// context; without a display there is none, and the reason is given.
#include "platform/window/FrameRenderer.hpp"
#include "platform/window/Window.hpp"

#include <memory>
#include <string>

namespace qn {

class App;

class Snapshot {
 public:
    Snapshot();
    ~Snapshot();

    // An empty picture (and `why`) when there is nothing to draw with.
    Picture capture(App& app, std::string* why = nullptr);
    Picture capture(App& app, int width, int height, std::string* why = nullptr);
    // Captures and writes a PNG file.
    bool write(App& app, const std::string& path, std::string* why = nullptr);
    // The renderer, its context current (opened on first use); none without a display.
    FrameRenderer* renderer(std::string* why = nullptr) { return ready(why) ? renderer_.get() : nullptr; }

 private:
    bool ready(std::string* why);

    std::unique_ptr<Window> window_;
    std::unique_ptr<FrameRenderer> renderer_;  // after the window: gone before its context
    std::string failure_;
};

}  // namespace qn
