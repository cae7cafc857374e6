#pragma once
// What an ad load asks for: targeting and test options, as the caller builds them.
#include <fmt/format.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qn {

enum class AdGender { Unknown = 0, Male = 1, Female = 2 };

struct AdRequest {
    std::vector<std::string> test_devices;
    std::vector<std::string> keywords;
    AdGender gender = AdGender::Unknown;
    // 0 when not given.
    int birthday_year = 0, birthday_month = 0, birthday_day = 0;
    // None: not said either way.
    std::optional<bool> tag_for_child_directed_treatment;
    std::vector<std::pair<std::string, std::string>> extras;

    // One line for the log: "test devices A, B; keywords game; gender male; birthday 1985-01-01; ...".
    std::string describe() const;
    // The same, appended to `out`.
    void describe_to(fmt::memory_buffer& out) const;
};

}  // namespace qn
