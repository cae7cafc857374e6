#pragma once
// One aim type of the aims table, its aims indexed by element.
#include "core/aims/Aim.hpp"

#include <string>
#include <vector>

namespace qn {

struct Aims_type {
    std::string insp_name;
    std::vector<Aim> aims;

    static void bind(RecordBinder<Aims_type>& b) {
        b.field("insp_name", &Aims_type::insp_name);
        b.field("aims", &Aims_type::aims);
    }
};

}  // namespace qn
