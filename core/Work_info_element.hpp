#pragma once
// A job's career record in the phone. Only the parts the phone touches exist so far; levels,
// experience and demands come with the job careers.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <string>

namespace qn {

class UI_WorkInfo;

struct Work_info_element {
    std::string name;
    std::string name_localize_key;
    Ref<UI_WorkInfo> source;
    std::string pprefs_key_job;

    bool CheckOpenedOrNot() { return true; }
    void Show() {}

    static void bind(RecordBinder<Work_info_element>& b);
};

}  // namespace qn
