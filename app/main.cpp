#include "platform/engine/App.hpp"
#include "platform/engine/Log.hpp"

#include <cstdio>

int main() {
    qn::App app;
    std::printf("Quennel: the engine core runs (objects, life cycle, messages, routines, time).\n");
    app.run_frames(60);
    std::printf("Ran %lld frames, %.2f s of game time.\n", static_cast<long long>(app.frame_count()), app.time());
    return 0;
}
