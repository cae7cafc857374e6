#pragma once
// Directs the site's co-workers by short codes that the site's trigger relays send: each code sends
// one co-worker to one of its points and has it take up a new load or put its load down where it
// stands. The co-workers walk by themselves; this keeps no plan of its own.
//
// A code is five characters: the co-worker's index in the first two, the point's index third from the
// end, the action last (1 take up, anything else put down); the fourth is not read.
#include "jobs/construction/AI_Builder.hpp"
#include "platform/engine/Component.hpp"

#include <string>
#include <vector>

namespace qn {

class Pool;

class Builder_AI : public Component {
 public:
    static void bind(Binder<Builder_AI>& b);

    std::vector<AI_Builder> AI;
    Ref<Pool> pool;

    void Start() override;

    void Take_Message(const std::string& code);

    struct Code {
        int worker = 0;
        int point = 0;
        bool take = false;
    };
    // False for a text too short to hold the three parts.
    static bool read_code(const std::string& code, Code& out);

 private:
    void send(int worker, int point);
};

}  // namespace qn
