#include "platform/ads/AdRequest.hpp"

#include <fmt/format.h>

namespace qn {

namespace {

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

}  // namespace

std::string AdRequest::describe() const {
    std::string out;
    auto part = [&out](std::string s) { out += (out.empty() ? "" : "; ") + std::move(s); };
    if (!test_devices.empty()) part("test devices " + joined(test_devices));
    if (!keywords.empty()) part("keywords " + joined(keywords));
    if (gender != AdGender::Unknown) part(gender == AdGender::Male ? "gender male" : "gender female");
    if (birthday_year > 0) part(fmt::format("birthday {:04}-{:02}-{:02}", birthday_year, birthday_month, birthday_day));
    if (tag_for_child_directed_treatment)
        part(*tag_for_child_directed_treatment ? "child-directed" : "not child-directed");
    for (const auto& [key, value] : extras) part("extra " + key + "=" + value);
    return out.empty() ? "no options" : out;
}

}  // namespace qn
