#pragma once
// The screen's size in pixels (the settings "screen_width", "screen_height"; 1920 x 1080 unless set) and
// its pixel density (the "screen_dpi" setting, 0 when unknown, as on a desktop).
namespace qn {

class Screen {
 public:
    static int width();
    static int height();
    static float dpi();
};

}  // namespace qn
