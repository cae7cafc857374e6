#pragma once
// One entry of an object pool: the template its objects are made from and the names it is asked for by.
#include "platform/engine/Binding.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/scene/Template.hpp"

#include <string>
#include <vector>

namespace qn {

struct main_pool {
    std::string inspector_name;
    std::vector<std::string> names;
    Ref<Template> template_;
    int count_in_pool = 0;
    std::vector<Ref<GameObject>> objects;

    static void bind(RecordBinder<main_pool>& b) {
        b.field("inspector_name", &main_pool::inspector_name);
        b.field("names", &main_pool::names);
        b.field("template", &main_pool::template_);
        b.field("count_in_pool", &main_pool::count_in_pool);
        b.field("objects", &main_pool::objects);
    }
};

}  // namespace qn
