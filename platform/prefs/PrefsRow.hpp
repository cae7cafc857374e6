#pragma once
// One entry of the save as its file holds it: the key, a type code, the value and a checksum over the
// three. SQLite's own checks cover the file's pages, not what a value says: a byte flipped inside a
// text still reads as a text, and only the checksum tells.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace qn {

struct PrefsRow {
    using Value = std::variant<int, float, std::string>;
    // The type codes stored beside the values, in the order of `Value`.
    enum TypeCode { kInt = 0, kFloat = 1, kString = 2 };

    std::string key;
    Value value;

    static std::int64_t checksum(std::string_view key, const Value& v);

    // Reads columns key, type and value (and the checksum in column 3 when `with_sum`) of the statement's
    // current row. False when the row is malformed or its checksum does not match; `out.key` is set
    // either way.
    static bool read(sqlite3_stmt* st, bool with_sum, PrefsRow& out);
    // Binds key, type, value and checksum to parameters 1 to 4.
    static void bind(sqlite3_stmt* st, std::string_view key, const Value& v);
    // Every row of the save passes its checksum (a save of format 1 has none to pass); `first_bad` names
    // the first that does not. False also when the rows cannot be read.
    static bool all_sound(sqlite3* db, std::string& first_bad);
};

}  // namespace qn
