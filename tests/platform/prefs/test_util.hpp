/*
 * Gives a test its own new directory and a quiet, emptied log, and removes the directory when the
 * test ends. The fixture hands out full paths through file(), and the free helpers work on such
 * paths without knowing the fixture. Reading and writing go through binary streams, so bytes come
 * back exactly as stored.
 */
#pragma once
// Shared by the preferences tests: a scratch folder per test, and raw file helpers.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/log/Log.hpp"

namespace qn::prefs_test {

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_capture::set_echo(false);
        log_capture::clear();
        std::string tmpl = (std::filesystem::temp_directory_path() / "qn_prefs_XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable string, and dir_ can only be
        // taken after the call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // Owner rights are restored first, because a test that removed them would otherwise block
        // the deletion.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

inline std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on a file as another program would, beside the store.
inline void run_sql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only; the calling test runs on.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

}  // namespace qn::prefs_test
