/*
 * Serves the game's texts for the current language, reading a language's JSON table from disk at
 * its first lookup and keeping it in memory. The static calls reach one shared instance through
 * App::current(), so they need a current App. Switching language only checks that the file exists;
 * parsing waits for the next get or has_key, and a broken file then acts as an empty table.
 * Changing the folder drops the loaded tables and the record of warnings but keeps the current
 * language.
 */
#include "platform/localization/LocalizationService.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/JsonFile.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"

#include <nlohmann/json.hpp>

#include <cctype>
#include <filesystem>

namespace qn {

namespace {

// Codes name files, so only letters, digits, '-' and '_' pass.
bool plausible_code(std::string_view code) {
    if (code.empty() || code.size() > 16) return false;
    for (char c : code)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}

}  // namespace

LocalizationService& LocalizationService::self() { return App::current().service<LocalizationService>(); }

std::string LocalizationService::file_of(std::string_view code) const {
    const std::string dir = dir_.empty() ? Settings::data_dir() + "/texts" : dir_;
    return dir + "/" + std::string(code) + ".json";
}

bool LocalizationService::table_exists(std::string_view code) const {
    std::error_code ec;
    // The code is checked first, so an odd one never becomes a path. With ec, a file system error
    // reads as false instead of throwing.
    return plausible_code(code) && std::filesystem::is_regular_file(file_of(code), ec);
}

LocalizationService::Table& LocalizationService::table(const std::string& code) {
    Table& t = tables_[code];
    if (t.loaded) return t;
    // Marked before reading, so a missing or broken file is logged once and not read again at each
    // lookup; set_texts_dir drops the mark with the table.
    t.loaded = true;
    const std::string file = file_of(code);
    nlohmann::json j;
    std::string text, why;
    if (!read_text_file(file, text, &why)) {
        log_error("Localization: {}; '{}' has no texts", why, code);
        return t;
    }
    if (!parse_json_text(text, file, j, &why)) {
        log_error("Localization: {} is not a JSON object of texts ({}); '{}' has no texts", file, why, code);
        return t;
    }
    if (!j.is_object()) {
        log_error("Localization: {} is not a JSON object of texts; '{}' has no texts", file, code);
        return t;
    }
    int skipped = 0;
    std::string first_bad;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.value().is_string() && !it.key().empty()) {
            t.texts.emplace(it.key(), it.value().get<std::string>());
        } else {
            // Keeps just the first bad key, so a file with many bad entries still gives one log
            // line.
            if (skipped++ == 0) first_bad = it.key();
        }
    }
    if (skipped > 0)
        log_error("Localization: {} has {} entries that are not texts (first: '{}'); they are left out", file, skipped,
                  first_bad);
    return t;
}

bool LocalizationService::set_language(std::string_view code) {
    LocalizationService& s = self();
    // The current code is accepted without looking for its file.
    if (code == s.current_) return true;
    if (!s.table_exists(code)) {
        log_error("Localization: no texts for language '{}'; keeping '{}'", code, s.current_);
        return false;
    }
    s.current_ = std::string(code);
    return true;
}

std::string LocalizationService::language() { return self().current_; }

std::string LocalizationService::get(std::string_view key) {
    LocalizationService& s = self();
    const Table& t = s.table(s.current_);
    if (auto it = t.texts.find(key); it != t.texts.end()) return it->second;
    // A code that set_language accepts holds no newline, so two different pairs of language and
    // key cannot share a mark.
    std::string mark = s.current_ + "\n" + std::string(key);
    if (s.warned_.insert(mark).second)
        log_warning("Localization: no text for key '{}' in '{}'", key, s.current_);
    return {};
}

bool LocalizationService::has_key(std::string_view key) {
    LocalizationService& s = self();
    return s.table(s.current_).texts.count(key) > 0;
}

void LocalizationService::set_texts_dir(std::string dir) {
    LocalizationService& s = self();
    s.dir_ = std::move(dir);
    s.tables_.clear();
    s.warned_.clear();
}

std::string LocalizationService::texts_dir() {
    LocalizationService& s = self();
    return s.dir_.empty() ? Settings::data_dir() + "/texts" : s.dir_;
}

}  // namespace qn
