/*
 * Reads a whole file into a string and parses it as JSON, where failure is a false return plus a
 * message through the optional error pointer, and read_json_file chains both steps with the file
 * path as the source named in parse messages.
 */
#include "platform/scene/JsonFile.hpp"

#include <fstream>
#include <sstream>

namespace qn {

bool read_text_file(const std::string& file, std::string& out, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read '" + file + "'";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    out = std::move(ss).str();
    return true;
}

bool parse_json_text(const std::string& text, const std::string& source, nlohmann::json& out, std::string* error) {
    try {
        out = nlohmann::json::parse(text);
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // The library's text reads "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
        std::string what = e.what();
        if (size_t p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        if (error) *error = source + ": broken JSON: " + what;
        return false;
    }
}

bool read_json_file(const std::string& file, nlohmann::json& out, std::string* error) {
    std::string text;
    if (!read_text_file(file, text, error)) return false;
    return parse_json_text(text, file, out, error);
}

}  // namespace qn
