#pragma once
// Reading the JSON files of data/ with errors that name the file and the place.
#include <nlohmann/json.hpp>

#include <string>

namespace qn {

// False and *error when the file cannot be read.
bool read_text_file(const std::string& file, std::string& out, std::string* error);
// False and *error ("<source>: broken JSON at line L, column C: ...") when the text does not parse.
bool parse_json_text(const std::string& text, const std::string& source, nlohmann::json& out, std::string* error);
bool read_json_file(const std::string& file, nlohmann::json& out, std::string* error);

}  // namespace qn
