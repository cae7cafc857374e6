// Speaks the talking balloon's lines at build time with espeak-ng, in each language of the list.
//
//   make_voices ESPEAK LIST DATA_DIR STAMP   reads the list (data/voices.json) and writes
//                                            DATA_DIR/Resources/Voices/<language>/<key>.wav
//
// The list names the components whose texts are spoken ("speakers") and the espeak-ng voice of each
// language ("voices": {"en": "en"}). The keys are those of the speakers' "message_manager" records in
// the templates and scenes; each key's text comes from DATA_DIR/texts/<language>.json. A line whose
// text has not changed since it was last spoken (the text beside its clip says so) is not spoken again.
// The text reaches espeak-ng through a file, never through a shell.
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

int fail(const std::string& why) {
    std::fprintf(stderr, "make_voices: %s\n", why.c_str());
    return 1;
}

bool read_json(const fs::path& p, Json& out) {
    std::ifstream in(p);
    out = Json::parse(in, nullptr, false);
    return !out.is_discarded();
}

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keys go into file names: letters, digits and underscores only.
bool plain_key(const std::string& k) {
    if (k.empty() || k.size() > 80) return false;
    for (char c : k)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

void collect(const Json& j, const std::set<std::string>& speakers, std::set<std::string>& keys) {
    if (j.is_object()) {
        const auto type = j.find("type");
        const auto fields = j.find("fields");
        if (type != j.end() && type->is_string() && speakers.count(type->get<std::string>()) && fields != j.end() &&
            fields->is_object()) {
            const auto mm = fields->find("message_manager");
            if (mm != fields->end() && mm->is_object()) {
                const auto list = mm->find("key_localize_message_text");
                if (list != mm->end() && list->is_array())
                    for (const Json& k : *list)
                        if (k.is_string() && !k.get<std::string>().empty()) keys.insert(k.get<std::string>());
            }
        }
        for (const auto& [name, v] : j.items()) collect(v, speakers, keys);
    } else if (j.is_array()) {
        for (const Json& v : j) collect(v, speakers, keys);
    }
}

bool speak(const std::string& espeak, const std::string& voice, const fs::path& text_file, const fs::path& wav) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        execl(espeak.c_str(), espeak.c_str(), "-v", voice.c_str(), "-f", text_file.c_str(), "-w", wav.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return fail("usage: make_voices ESPEAK LIST DATA_DIR STAMP");
    const std::string espeak = argv[1];
    const fs::path data = argv[3];
    Json list;
    if (!read_json(argv[2], list) || !list.is_object()) return fail(std::string(argv[2]) + ": not a JSON object");
    std::set<std::string> speakers;
    for (const Json& s : list.value("speakers", Json::array()))
        if (s.is_string()) speakers.insert(s.get<std::string>());
    const Json voices = list.value("voices", Json::object());
    if (speakers.empty() || !voices.is_object() || voices.empty()) return fail("the list needs speakers and voices");

    std::set<std::string> keys;
    std::vector<fs::path> files;
    for (const fs::path& dir : {data / "Resources" / "Prefabs", data / "scenes"}) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    }
    for (const fs::path& f : files) {
        Json j;
        if (read_json(f, j)) collect(j, speakers, keys);
    }

    int spoken = 0, kept = 0;
    for (const auto& [code, voice_json] : voices.items()) {
        if (!plain_key(code) || !voice_json.is_string()) return fail("bad voice entry '" + code + "'");
        Json texts;
        if (!read_json(data / "texts" / (code + ".json"), texts) || !texts.is_object())
            return fail("no texts for '" + code + "'");
        const fs::path out = data / "Resources" / "Voices" / code;
        std::error_code ec;
        fs::create_directories(out, ec);
        if (ec) return fail("cannot make " + out.string());
        for (const std::string& key : keys) {
            const auto t = texts.find(key);
            if (!plain_key(key) || t == texts.end() || !t->is_string() || t->get<std::string>().empty()) {
                std::fprintf(stderr, "make_voices: no '%s' text for '%s'; that line stays silent\n", code.c_str(),
                             key.c_str());
                continue;
            }
            const std::string text = t->get<std::string>();
            const fs::path wav = out / (key + ".wav"), said = out / (key + ".txt");
            if (fs::exists(wav) && read_text(said) == text) {
                ++kept;
                continue;
            }
            {
                std::ofstream o(said, std::ios::binary | std::ios::trunc);
                o << text;
            }
            if (!speak(espeak, voice_json.get<std::string>(), said, wav)) {
                fs::remove(said, ec);
                return fail("espeak-ng could not speak '" + key + "' in '" + code + "'");
            }
            ++spoken;
        }
    }
    std::ofstream(argv[4], std::ios::trunc) << keys.size() << " lines\n";
    std::printf("make_voices: %zu talking lines, %d spoken, %d kept\n", keys.size(), spoken, kept);
    return 0;
}
