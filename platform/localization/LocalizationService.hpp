#pragma once
// The game's texts by key in the current language, from flat {"key": "text"} tables
// (data/texts/<code>.json). The language starts as "en"; each App starts afresh.
#include "platform/engine/Service.hpp"

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace qn {

class LocalizationService : public Service {
 public:
    // Switches to the language of that code ("en", "ru"). A code without a table logs an error and keeps
    // the current language. Returns whether it switched.
    static bool set_language(std::string_view code);
    static std::string language();
    // The text of `key` in the current language; an unknown key gives "" and one warning per key and
    // language.
    static std::string get(std::string_view key);
    static bool has_key(std::string_view key);
    // Where the tables are (tests point it at a fixture folder); drops what was loaded.
    static void set_texts_dir(std::string dir);
    static std::string texts_dir();

 private:
    struct Table {
        bool loaded = false;
        std::map<std::string, std::string, std::less<>> texts;
    };
    static LocalizationService& self();
    std::string file_of(std::string_view code) const;
    bool table_exists(std::string_view code) const;
    Table& table(const std::string& code);

    std::string dir_;
    std::string current_ = "en";
    std::map<std::string, Table, std::less<>> tables_;
    std::set<std::string, std::less<>> warned_;  // "code\nkey"
};

}  // namespace qn
