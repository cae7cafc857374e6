// Mutates the game's own data files (byte flips, truncation, deep nesting, huge numbers, repeated keys,
// template cycles, control characters) and feeds each result to the loader that reads that kind of file.
// Meant for the sanitizer build: a crash or a sanitizer report stops it (the input is kept in
// <work>/last_input.json), and an input that takes longer than the per-input limit counts as a hang.
//
//   fuzz_data --data data --work /tmp/fuzz --seconds 180 --seed 1
#include "app/register.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/JsonFile.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/JsonDoc.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/scene/Template.hpp"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Whole seconds, since alarm() takes no fractions; main arms it anew for each input, so slow
// inputs do not add up.
constexpr unsigned kSecondsPerInput = 20;

// Runs in signal context, so it may use only async-signal-safe calls: write and _Exit, no stdio
// and no destructors. Exit code 3 tells a hang from a usage error (2) and a finished run (0).
void on_alarm(int) {
    static const char msg[] = "fuzz_data: HANG on the input in last_input.json\n";
    (void)!::write(2, msg, sizeof msg - 1);
    std::_Exit(3);
}

// Binary mode keeps each byte, because main writes this same string back to restore the file. A
// file that cannot be opened reads as empty.
std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the text has left the stream's
// buffer before the caller goes on.
void write_all(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary | std::ios::trunc) << s; }

// Every random choice is drawn from this one generator, so a seed repeats the same series of files
// and mutations on the same data and build.
struct Mutator {
    std::mt19937_64 rng;
    std::string own_template;  // the path of the file being mutated, for cycles

    // Gives an index in 0..n-1. For n = 0 it returns 0 without a draw, since n - 1 would wrap to
    // the largest size_t; callers must still check for an empty list before indexing.
    size_t pick(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0; }

    // Offsets of characters `c` in s.
    std::vector<size_t> all(const std::string& s, char c) {
        std::vector<size_t> out;
        for (size_t i = 0; i < s.size(); ++i)
            if (s[i] == c) out.push_back(i);
        return out;
    }
    // Finds runs that look like numbers, as (offset, length). It scans plain text, so digits
    // inside names and strings count too: {"x1": -2.5} gives (3, 1) and (7, 4).
    std::vector<std::pair<size_t, size_t>> numbers(const std::string& s) {
        std::vector<std::pair<size_t, size_t>> out;
        for (size_t i = 0; i < s.size();) {
            if ((s[i] >= '0' && s[i] <= '9') || s[i] == '-') {
                size_t j = i;
                while (j < s.size() && std::strchr("0123456789.eE+-", s[j])) ++j;
                out.emplace_back(i, j - i);
                i = j;
            } else {
                ++i;
            }
        }
        return out;
    }

    // Takes the text by value, so the caller's original stays whole for the restore. `kind`
    // reports the chosen case even when the text had nothing for that case to change and comes
    // back as it was.
    std::string mutate(std::string s, int& kind) {
        kind = static_cast<int>(pick(8));
        switch (kind) {
            case 0: {  // byte flips
                for (size_t n = 1 + pick(4); n > 0 && !s.empty(); --n) s[pick(s.size())] = static_cast<char>(pick(256));
                break;
            }
            // The new length runs from 0 to the full size, so both an empty file and an uncut one
            // can come out.
            case 1: s.resize(pick(s.size() + 1)); break;  // truncation
            case 2: {  // deep nesting in place of a value
                const size_t depth = std::vector<size_t>{255, 256, 257, 300, 5000, 100000}[pick(6)];
                auto nums = numbers(s);
                std::string open = pick(2) ? std::string(depth, '[') : [&] {
                    std::string o;
                    for (size_t i = 0; i < depth; ++i) o += "{\"a\":";
                    return o;
                }();
                // The first character tells which form was chosen; depth is never 0, so there is
                // one.
                std::string close = open[0] == '[' ? std::string(depth, ']') : std::string(depth, '}');
                // With no number to replace, the nest becomes the whole text. The object form then
                // ends in a key without a value, while the array form is still valid JSON.
                if (nums.empty()) return open + close;
                auto [at, len] = nums[pick(nums.size())];
                // The nest is balanced around a 1, so a number that was a value stays a value: at
                // a depth of 2, 7 would become [[1]].
                s.replace(at, len, open + "1" + close);
                break;
            }
            case 3: {  // huge and edge numbers
                // Values just past common limits: 1e400 overflows a double, 1e39 only a float,
                // 4294967297 is 2^32 + 1, and 9007199254740993 is 2^53 + 1, which a double cannot
                // hold exactly.
                static const char* huge[] = {"1e400", "-1e400", "4294967297", "1e300", "1e39", "-0", "18446744073709551616",
                                             "9007199254740993", "1e-400", "-2147483649", "1e30", "1e-30", "0"};
                auto nums = numbers(s);
                for (size_t n = 1 + pick(3); n > 0 && !nums.empty(); --n) {
                    auto [at, len] = nums[pick(nums.size())];
                    s.replace(at, len, huge[pick(std::size(huge))]);
                    // A replacement shifts whatever follows it (1 to 1e400 adds four characters),
                    // so the old offsets are stale and must be found again.
                    nums = numbers(s);
                }
                break;
            }
            case 4: {  // a key twice, or an empty key
                auto braces = all(s, '{');
                if (braces.empty()) break;
                const size_t at = braces[pick(braces.size())] + 1;
                // Each piece ends in a comma so that it joins the members already there; in an
                // empty object that comma is left trailing. "components" and "type" make a repeat
                // only where the object already has that key.
                static const char* keys[] = {"\"name\": 1, \"name\": 2, ", "\"\": 1, ", "\"components\": [], ",
                                             "\"type\": \"Template\", ", "\"x\": 1, \"x\": 1, "};
                s.insert(at, keys[pick(std::size(keys))]);
                break;
            }
            case 5: {  // a template that names itself, or a cycle through another file
                const size_t t = s.find("\"template\"");
                const std::string self = own_template.empty() ? "Prefabs/Missing" : own_template;
                if (t != std::string::npos) {
                    // q1 and q2 are the quotes around the value after the colon, and only the text
                    // between them is replaced. The npos test keeps q1 + 1 from wrapping to 0 and
                    // searching from the start.
                    const size_t q1 = s.find('"', s.find(':', t) + 1);
                    const size_t q2 = q1 == std::string::npos ? q1 : s.find('"', q1 + 1);
                    if (q2 != std::string::npos) s.replace(q1 + 1, q2 - q1 - 1, self);
                } else if (const size_t c = s.find("\"children\": ["); c != std::string::npos) {
                    // 13 is the length of the search text, so the new child lands right after the
                    // bracket; 11 does the same for "object" below. Both searches match only this
                    // exact spacing.
                    s.insert(c + 13, "{\"template\": \"" + self + "\"}, ");
                } else if (const size_t o = s.find("\"object\": {"); o != std::string::npos) {
                    s.insert(o + 11, "\"children\": [{\"template\": \"" + self + "\"}], ");
                }
                break;
            }
            case 6: {  // control characters and escapes inside strings
                auto quotes = all(s, '"');
                if (quotes.empty()) break;
                // A doubled backslash writes a JSON escape for the parser to decode; a single one
                // puts the raw byte in the file. The last entry is not valid UTF-8.
                static const char* junk[] = {"\\u001b[31m", "\x1b]0;x\x07", "\\n[error] x", "\\u0000", "\xc2\x9b", "\xff\xfe"};
                // The quote picked may open or close a string, so the junk can also land between
                // tokens.
                s.insert(quotes[pick(quotes.size())] + 1, junk[pick(std::size(junk))]);
                break;
            }
            default: {  // a long run of one value
                auto brackets = all(s, '[');
                if (brackets.empty()) break;
                std::string many;
                // 1000 to 100999 elements at two bytes each, so up to about 200 KB is added.
                for (size_t i = 0, n = 1000 + pick(100000); i < n; ++i) many += "0,";
                s.insert(brackets[pick(brackets.size())] + 1, many);
                break;
            }
        }
        return s;
    }
};

// The path under Resources/ without ".json".
std::string resource_path(const fs::path& file, const fs::path& resources) {
    // The file must lie under `resources` and end in ".json", whose five characters are cut:
    // Prefabs/A.json gives Prefabs/A. main lists only files with that extension.
    std::string rel = fs::relative(file, resources).generic_string();
    return rel.substr(0, rel.size() - 5);
}

// Expects `file` to hold `text` already, because the loaders below are given paths or names, not
// the text. Parse results are ignored: refusing bad input is a fine outcome, and only a crash or a
// hang counts.
void feed(const fs::path& data, const fs::path& file, const std::string& text, int index_of_scene) {
    // The plain readers first, then the loader of the file's own kind, on a fresh game.
    nlohmann::json j;
    std::string why;
    qn::parse_json_text(text, file.string(), j, &why);
    qn::JsonDoc doc;
    doc.parse(text, file.string(), &why);

    // The game's seed is the same for each input, whatever --seed says, so only the mutation
    // differs between runs.
    qn::App app({.seed = 1, .echo_log = false});
    qn::Settings::set_data_dir(data.string());
    const std::string rel = fs::relative(file, data).generic_string();
    if (rel == "settings.json") {
        qn::Settings::load_file(file.string());
    } else if (rel.starts_with("texts/")) {
        qn::LocalizationService::set_language(file.stem().string());
        qn::LocalizationService::get("Hold");
    } else if (rel == "scenes/index.json") {
        qn::SceneManager::scene_count();
        qn::SceneManager::load_scene(1);
        app.step();
    } else if (rel.starts_with("scenes/")) {
        qn::SceneManager::load_scene_file_now(file.string());
        app.run_frames(2);
        // A scene with a known index is loaded a second time by that index; -1 means it has none.
        if (index_of_scene >= 0) {
            qn::SceneManager::load_scene(index_of_scene);
            app.run_frames(2);
        }
    } else if (rel.starts_with("Resources/")) {
        qn::Asset* a = qn::Resources::load_asset(resource_path(file, data / "Resources"));
        // The cast gives null for a null asset as well as for one of another type, so only a
        // template that loaded is instantiated.
        if (auto* t = dynamic_cast<qn::Template*>(a)) {
            qn::instantiate(t, nullptr);
            app.run_frames(2);
        }
    }
    qn::Settings::reset();
}

}  // namespace

int main(int argc, char** argv) {
    std::string data_arg = "data", work_arg = "/tmp/quennel-fuzz";
    double seconds = 60;
    unsigned long long seed = 1;
    // A negative count means no limit, leaving the time as the only bound.
    long max_inputs = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--data") data_arg = v;
        else if (k == "--work") work_arg = v;
        else if (k == "--seconds") seconds = std::stod(v);
        else if (k == "--seed") seed = std::stoull(v);
        else if (k == "--inputs") max_inputs = std::stol(v);
        else {
            std::fprintf(stderr, "usage: fuzz_data [--data DIR] [--work DIR] [--seconds S] [--seed N] [--inputs N]\n");
            return 2;
        }
    }
    qn::register_platform_classes();
    qn::register_game_classes();
    qn::log_capture::set_echo(false);

    // A copy of the data to damage one file at a time.
    const fs::path work = fs::path(work_arg);
    const fs::path data = work / "data";
    // Erases the whole work directory, including the last input kept by an earlier run, so copy
    // that away before starting again and never point --work at anything worth keeping.
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(data_arg, data, fs::copy_options::recursive);
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(data))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Directory order is unspecified; sorting lets a seed pick the same files each time.
    std::sort(files.begin(), files.end());

    // Must come before the first alarm(), since an unhandled SIGALRM ends the process without a
    // message.
    std::signal(SIGALRM, on_alarm);
    Mutator m{std::mt19937_64(seed), {}};
    long inputs = 0;
    // One slot for each case of mutate(), in the order of its switch; the labels in the final
    // printf follow the same order.
    long per_kind[8] = {};
    const auto start = std::chrono::steady_clock::now();
    // Both limits are checked only between inputs, so the last one may run past the time asked
    // for.
    while ((max_inputs < 0 || inputs < max_inputs) &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        const fs::path& file = files[m.pick(files.size())];
        const std::string original = read_all(file);
        const std::string rel = fs::relative(file, data).generic_string();
        m.own_template = rel.starts_with("Resources/") ? resource_path(file, data / "Resources") : "";
        int kind = 0;
        const std::string text = m.mutate(original, kind);
        write_all(work / "last_input.json", text);
        // The name is kept beside the text because feed() picks the loader by the file's path.
        write_all(work / "last_input.name", rel + "\n");
        write_all(file, text);
        ::alarm(kSecondsPerInput);
        feed(data, file, text, rel == "scenes/Menu.json" ? 0 : rel == "scenes/QuennelTouch.json" ? 1 : -1);
        ::alarm(0);
        // Put back before the next pick, so that only one file is damaged at a time and damage
        // never piles up.
        write_all(file, original);
        ++inputs;
        ++per_kind[kind];
        qn::log_capture::clear();
    }
    // The zeros are fixed text: a crash or a hang would have ended the process before this line.
    std::printf("fuzz_data: %ld inputs in %.0f s (flips %ld, cuts %ld, nesting %ld, numbers %ld, keys %ld, cycles %ld, "
                "controls %ld, long lists %ld): 0 crashes, 0 hangs\n",
                inputs, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), per_kind[0],
                per_kind[1], per_kind[2], per_kind[3], per_kind[4], per_kind[5], per_kind[6], per_kind[7]);
    return 0;
}
