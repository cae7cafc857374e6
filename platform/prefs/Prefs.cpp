/*
 * Forwards preference calls to a single process-wide store pointer, which install sets and which
 * is neither owned nor locked here. Reads without a store quietly give 0, an empty string or
 * false, while writes pass through store_for_write, which logs the loss.
 */
#include "platform/prefs/Prefs.hpp"

#include "platform/log/Log.hpp"

namespace qn {
namespace {

PrefsStore* g_store = nullptr;
bool g_reported_missing = false;

// Returns the store, or null after logging (once per install) that the write goes nowhere.
PrefsStore* store_for_write(std::string_view key) {
    if (!g_store && !g_reported_missing) {
        g_reported_missing = true;
        log_error("No preferences store is installed; \"{}\" and later writes are not saved", key);
    }
    return g_store;
}

}  // namespace

void Prefs::install(PrefsStore* store) {
    g_store = store;
    // Removing a store counts as an install too, so the first write after install(nullptr) is
    // logged again.
    g_reported_missing = false;
}

PrefsStore* Prefs::store() { return g_store; }

int Prefs::get_int(std::string_view key) { return g_store ? g_store->get_int(key) : 0; }
float Prefs::get_float(std::string_view key) { return g_store ? g_store->get_float(key) : 0.0f; }
std::string Prefs::get_string(std::string_view key) { return g_store ? g_store->get_string(key) : std::string(); }
bool Prefs::has_key(std::string_view key) { return g_store && g_store->has_key(key); }

void Prefs::set_int(std::string_view key, int v) {
    if (PrefsStore* s = store_for_write(key)) s->set_int(key, v);
}
void Prefs::set_float(std::string_view key, float v) {
    if (PrefsStore* s = store_for_write(key)) s->set_float(key, v);
}
void Prefs::set_string(std::string_view key, std::string_view v) {
    if (PrefsStore* s = store_for_write(key)) s->set_string(key, v);
}
void Prefs::delete_key(std::string_view key) {
    if (PrefsStore* s = store_for_write(key)) s->delete_key(key);
}
void Prefs::delete_all() {
    // No key is involved, so this text takes the key's place in the log line.
    if (PrefsStore* s = store_for_write("(delete all)")) s->delete_all();
}

}  // namespace qn
