/*
 * Turns the options of an ad request into one log line, appending only those that are set, in a
 * fixed order. describe() wraps describe_to() for callers that want a string.
 */
#include "platform/ads/AdRequest.hpp"

#include <fmt/format.h>

#include <iterator>

namespace qn {

void AdRequest::describe_to(fmt::memory_buffer& out) const {
    // Written straight into the buffer: the log line of every load is formed without the heap.
    const size_t start = out.size();
    auto part = [&out, start](std::string_view head) {
        // Compared with `start`, not with zero: the caller's buffer may already hold text, and the
        // first part must get no separator.
        if (out.size() > start) out.append(std::string_view("; "));
        out.append(head);
    };
    auto list = [&out](const std::vector<std::string>& items) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (i > 0) out.append(std::string_view(", "));
            out.append(items[i]);
        }
    };
    if (!test_devices.empty()) {
        part("test devices ");
        list(test_devices);
    }
    if (!keywords.empty()) {
        part("keywords ");
        list(keywords);
    }
    if (gender != AdGender::Unknown) part(gender == AdGender::Male ? "gender male" : "gender female");
    if (birthday_year > 0) {
        // Writes only the separator; the date is then formatted in place, so 1985, 1, 2 becomes
        // "birthday 1985-01-02".
        part("");
        fmt::format_to(std::back_inserter(out), "birthday {:04}-{:02}-{:02}", birthday_year, birthday_month,
                       birthday_day);
    }
    // Tests whether a value is present, so an explicit false is still written.
    if (tag_for_child_directed_treatment)
        part(*tag_for_child_directed_treatment ? "child-directed" : "not child-directed");
    for (const auto& [key, value] : extras) {
        part("extra ");
        out.append(key);
        out.push_back('=');
        out.append(value);
    }
    if (out.size() == start) out.append(std::string_view("no options"));
}

std::string AdRequest::describe() const {
    fmt::memory_buffer out;
    describe_to(out);
    return fmt::to_string(out);
}

}  // namespace qn
