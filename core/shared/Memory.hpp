#pragma once
// Lists saved as one stored string, the fields joined by "/" with no escaping: reading splits at every
// "/" and keeps empty fields, so a key never written reads as one empty field.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

class Memory {
 public:
    static std::vector<std::string> Load(std::string_view key);
    // A record of a fixed number of fields: one that has another count is damaged, so the log says so
    // and the caller skips it.
    static std::optional<std::vector<std::string>> load_record(std::string_view key, size_t fields);
    static std::vector<std::string> split(std::string_view stored);
};

}  // namespace qn
