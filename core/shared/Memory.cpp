/*
 * Turns a stored preference string back into its list of fields; for a fixed-size record the
 * caller gets either a list of exactly the asked length or nothing.
 */
#include "core/shared/Memory.hpp"

#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"

namespace qn {

std::vector<std::string> Memory::split(std::string_view stored) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = stored.find('/', from)) != std::string_view::npos; from = at + 1)
        out.emplace_back(stored.substr(from, at - from));
    // The part after the last "/" is added even when empty: "a/b/" gives "a", "b" and "".
    out.emplace_back(stored.substr(from));
    return out;
}

std::vector<std::string> Memory::Load(std::string_view key) { return split(Prefs::get_string(key)); }

std::optional<std::vector<std::string>> Memory::load_record(std::string_view key, size_t fields) {
    std::vector<std::string> v = Load(key);
    if (v.size() == fields) return v;
    log_warning("Saved list '{}' has {} fields, not {}; skipped", key, v.size(), fields);
    return std::nullopt;
}

}  // namespace qn
