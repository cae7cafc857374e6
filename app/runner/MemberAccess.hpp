#pragma once
// Where a script's member path leads inside a component: Component.field, Component.record.field,
// Component.list[2].Operation. Records (and lists of them) are entered by their address, so a script
// writes one field of a record or calls a record's operation on the record itself.
#include "app/runner/ScriptParser.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace qn {

class Component;
struct FieldInfo;
struct OpInfo;

struct MemberAccess {
    void* owner = nullptr;  // the component (as Component*) or the record that holds the member
    const FieldInfo* field = nullptr;
    const OpInfo* op = nullptr;
    std::vector<MemberStep> rest;  // steps below the field that are no records (".x", "[2]")
};

// `operation`: the path ends in an operation of the component or of a record. False and *error (naming
// the step that does not fit) when the path leads nowhere.
bool find_member(Component* comp, std::string_view type, std::string_view member, bool operation, MemberAccess& out,
                 std::string& error);

}  // namespace qn
