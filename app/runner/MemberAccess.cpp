/*
 * Follows a script's member path from a component through nested records to the field or operation
 * it names. The path is split into a first name and steps; the loop then alternates between a
 * field in hand and a record just entered, moving `out.owner` to each record's address. `where`
 * grows with the walk, so an error can show how far the path led.
 */
#include "app/runner/MemberAccess.hpp"

#include "platform/engine/Binding.hpp"
#include "platform/engine/Component.hpp"

#include <fmt/format.h>

namespace qn {

namespace {

const FieldInfo* field_named(const std::vector<FieldInfo>& fields, std::string_view name) {
    for (const FieldInfo& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

const OpInfo* op_named(const std::vector<OpInfo>& ops, std::string_view name) {
    for (const OpInfo& o : ops)
        if (o.name == name) return &o;
    return nullptr;
}

}  // namespace

bool find_member(Component* comp, std::string_view type, std::string_view member, bool operation, MemberAccess& out,
                 std::string& error) {
    // Reset at once, but `owner` may already be filled when a later step fails, so the result
    // counts only on true.
    out = MemberAccess{};
    std::string first;
    std::vector<MemberStep> steps;
    if (!parse_member_path(member, first, steps, &error)) return false;
    const ClassInfo* info = comp->class_info();
    if (!info) {
        error = fmt::format("{} binds nothing", type);
        return false;
    }
    out.owner = static_cast<void*>(comp);
    if (operation && steps.empty()) {
        out.op = info->find_op(first);
        if (!out.op) error = fmt::format("{} binds no operation '{}'", type, first);
        return out.op != nullptr;
    }
    const FieldInfo* f = info->find_field(first);
    if (!f) {
        error = fmt::format("{} binds no field '{}'", type, first);
        return false;
    }
    std::string where = std::string(type) + "." + first;
    // Steps up to `stop` lead to the member; an operation is the step at `stop`.
    const size_t stop = operation ? steps.size() - 1 : steps.size();
    // Both stay null until a record is entered, and afterwards describe the record `out.owner`
    // points to.
    const std::vector<FieldInfo>* record_fields = nullptr;
    const std::vector<OpInfo>* record_ops = nullptr;
    size_t i = 0;
    while (true) {
        if (f) {
            // A field: entered when it holds a record and something below it is asked for.
            const bool list = f->record_list;
            // A list is entered only when something follows its index. For a field, "list[2]" has
            // i = 0 and stop = 1, so the list itself is the member and [2] goes to `rest`;
            // "list[2].x" has stop = 2 and enters entry 2. An operation has its own name below, so
            // it must enter.
            const bool more = operation ? true : (list ? i + 1 < stop : i < stop);
            if (!f->record_at || !more) {
                if (operation) {
                    error = fmt::format("{} is no record, so it has no operation '{}'", where, steps[stop].name);
                    return false;
                }
                break;
            }
            void* inner = nullptr;
            if (list) {
                if (i >= stop || steps[i].index < 0) {
                    error = fmt::format("{} is a list of records: pick one with [i]", where);
                    return false;
                }
                inner = f->record_at(out.owner, steps[i].index);
                if (!inner) {
                    error = fmt::format("{} has no entry [{}]", where, steps[i].index);
                    return false;
                }
                where += fmt::format("[{}]", steps[i].index);
                ++i;
            } else {
                // The index -1 asks for the one record of a field that is no list.
                inner = f->record_at(out.owner, -1);
            }
            out.owner = inner;
            record_fields = f->record_fields;
            record_ops = f->record_ops;
            // Clearing `f` makes the next turn look inside the record, with the owner and both
            // tables already switched to it.
            f = nullptr;
            continue;
        }
        // Inside a record.
        if (i == stop) break;
        // An operation path stops before this point, at the record that should hold the operation.
        // Otherwise the step must name a field, since a list's index was used up on entering.
        const MemberStep& s = steps[i++];
        if (s.index >= 0) {
            error = fmt::format("{} is a record, it has no [{}]", where, s.index);
            return false;
        }
        f = record_fields ? field_named(*record_fields, s.name) : nullptr;
        if (!f) {
            error = fmt::format("the record {} has no field '{}'", where, s.name);
            return false;
        }
        where += "." + s.name;
    }
    if (operation) {
        out.op = record_ops ? op_named(*record_ops, steps[stop].name) : nullptr;
        if (!out.op) error = fmt::format("the record {} binds no operation '{}'", where, steps[stop].name);
        return out.op != nullptr;
    }
    out.field = f;
    // What the walk did not use is left to the caller: for "pos.x", where pos is no record,
    // `field` is pos and `rest` holds the step x.
    out.rest.assign(steps.begin() + static_cast<std::ptrdiff_t>(i), steps.end());
    return true;
}

}  // namespace qn
