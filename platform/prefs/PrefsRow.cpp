/*
 * Turns a save entry into SQLite columns and back, sealed with a hash of its key, type code and
 * value. bind stores that hash and read computes it again from what the columns gave, so both must
 * feed checksum the same bytes. all_sound runs read over the whole table until a row fails. The
 * variant's index doubles as the stored type code, which ties the order of Value to files already
 * written.
 */
#include "platform/prefs/PrefsRow.hpp"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace qn {
namespace {

// FNV-1a, 64 bits: every single changed byte changes the result.
struct Fnv {
    std::uint64_t h = 0xcbf29ce484222325ull;
    void add(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 0x100000001b3ull;
        }
    }
    // Low byte first whatever the machine's byte order, so a file's sums hold anywhere: 258 is
    // added as 2, 1, 0, 0.
    void add_u32(std::uint32_t v) {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        add(b, 4);
    }
};

// sqlite3_bind_text reads a null pointer as SQL NULL, which an empty view may carry.
const char* text_ptr(std::string_view s) { return s.data() ? s.data() : ""; }

std::string column_text(sqlite3_stmt* st, int col) {
    // The text is fetched before its length, because fetching may convert the column and change
    // the byte count. Passing the length keeps zero bytes inside a text.
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return std::string(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(st, col)));
}

}  // namespace

std::int64_t PrefsRow::checksum(std::string_view key, const Value& v) {
    Fnv f;
    f.add(key.data(), key.size());
    // Without these two bytes, key "ab" with text "c" would hash like key "a" with text "bc", and
    // the int 0 like the float 0.
    const unsigned char sep[2] = {0, static_cast<unsigned char>(v.index())};
    f.add(sep, 2);
    if (const int* i = std::get_if<int>(&v)) {
        f.add_u32(static_cast<std::uint32_t>(*i));
    } else if (const float* x = std::get_if<float>(&v)) {
        // Every NaN is stored as NULL and reads back as the one quiet NaN.
        std::uint32_t bits = 0x7fc00000u;
        if (!std::isnan(*x)) std::memcpy(&bits, x, 4);
        f.add_u32(bits);
    } else {
        const std::string& s = std::get<std::string>(v);
        f.add(s.data(), s.size());
    }
    return static_cast<std::int64_t>(f.h);
}

bool PrefsRow::read(sqlite3_stmt* st, bool with_sum, PrefsRow& out) {
    out.key = column_text(st, 0);
    if (sqlite3_column_type(st, 0) != SQLITE_TEXT || sqlite3_column_type(st, 1) != SQLITE_INTEGER) return false;
    const std::int64_t type = sqlite3_column_int64(st, 1);
    const int storage = sqlite3_column_type(st, 2);
    if (type == kInt && storage == SQLITE_INTEGER) {
        const std::int64_t v = sqlite3_column_int64(st, 2);
        // Refused rather than cut down: 2147483648 would otherwise turn into a negative int.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
        out.value.emplace<int>(static_cast<int>(v));
    } else if (type == kFloat && (storage == SQLITE_FLOAT || storage == SQLITE_NULL)) {
        // SQLite keeps no NaN: it is written as NULL.
        out.value.emplace<float>(storage == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                        : static_cast<float>(sqlite3_column_double(st, 2)));
    } else if (type == kString && storage == SQLITE_TEXT) {
        out.value.emplace<std::string>(column_text(st, 2));
    } else {
        return false;
    }
    if (!with_sum) return true;
    return sqlite3_column_type(st, 3) == SQLITE_INTEGER && sqlite3_column_int64(st, 3) == checksum(out.key, out.value);
}

void PrefsRow::bind(sqlite3_stmt* st, std::string_view key, const Value& v) {
    // SQLITE_STATIC means SQLite keeps the pointer and makes no copy, so key and value must stay
    // alive and unchanged until the statement has been stepped.
    sqlite3_bind_text(st, 1, text_ptr(key), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(st, 2, static_cast<int>(v.index()));
    if (const int* i = std::get_if<int>(&v)) {
        sqlite3_bind_int(st, 3, *i);
    } else if (const float* f = std::get_if<float>(&v)) {
        // A double holds every float exactly; NaN has no SQL value and is stored as NULL.
        if (std::isnan(*f)) {
            sqlite3_bind_null(st, 3);
        } else {
            sqlite3_bind_double(st, 3, static_cast<double>(*f));
        }
    } else {
        const std::string& s = std::get<std::string>(v);
        sqlite3_bind_text(st, 3, text_ptr(s), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    sqlite3_bind_int64(st, 4, checksum(key, v));
}

bool PrefsRow::all_sound(sqlite3* db, std::string& first_bad) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) != SQLITE_OK) return false;
    const bool checksummed = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int64(st, 0) >= 2;
    sqlite3_finalize(st);
    if (!checksummed) return true;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value, sum FROM prefs", -1, &st, nullptr) != SQLITE_OK) return false;
    PrefsRow row;
    int rc = 0;
    bool sound = true;
    while (sound && (rc = sqlite3_step(st)) == SQLITE_ROW) sound = PrefsRow::read(st, true, row);
    sqlite3_finalize(st);
    if (!sound) first_bad = row.key;
    // A read error also ends the loop with `sound` still true, so only SQLITE_DONE proves that the
    // whole table was seen. first_bad stays as it was in that case.
    return sound && rc == SQLITE_DONE;
}

}  // namespace qn
