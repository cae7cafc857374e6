#pragma once
// What the game calls to read and write its save: forwards to the store the App installed.
#include <string>
#include <string_view>

#include "platform/prefs/PrefsStore.hpp"

namespace qn {

struct Prefs {
    // The store stays owned by the caller; install nullptr before destroying it.
    static void install(PrefsStore* store);
    static PrefsStore* store();

    // With no store installed, reads give the defaults and the first write logs an error.
    static int get_int(std::string_view key);
    static float get_float(std::string_view key);
    static std::string get_string(std::string_view key);

    static void set_int(std::string_view key, int v);
    static void set_float(std::string_view key, float v);
    static void set_string(std::string_view key, std::string_view v);

    static bool has_key(std::string_view key);
    static void delete_key(std::string_view key);
    static void delete_all();
};

}  // namespace qn
