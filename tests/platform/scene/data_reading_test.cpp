// Reading data files as a hostile one would be written: what is not a regular file, nesting, repeated
// keys, numbers past the double range, huge values in messages, and what reaches the log.
#include "platform/engine/JsonFile.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/JsonDoc.hpp"
#include "platform/scene/SceneManager.hpp"
#include "tests/platform/scene/test_classes.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace qn;
using namespace qn::scene_test;

namespace {

namespace fs = std::filesystem;

// Each instance owns one fresh directory and removes it with all its contents when it goes out of
// scope, so tests leave nothing behind and never see each other's files.
struct TempDir {
    fs::path path;
    TempDir() {
        // The process id keeps test programs running side by side apart, and the object's address
        // does the same for several instances alive in one process.
        path = fs::temp_directory_path() / ("quennel-data-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(path);
    }
    ~TempDir() {
        // With an error_code, remove_all reports failure through it instead of throwing, which
        // matters because an exception leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // Makes the folders on the way first, so a nested name such as data/scenes/index.json works in
    // an empty directory. Writing the same name again replaces the old content, which the loops
    // below rely on when they rewrite one file for each case.
    std::string write(const std::string& rel, const std::string& text) const {
        const fs::path p = path / rel;
        fs::create_directories(p.parent_path());
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the caller gets the path. Binary mode keeps the bytes exactly as the case gives them.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
};

// Gives arrays nested to the asked depth with nothing inside: deep(2) is [[]]. The tests use 256
// as the deepest text still accepted and 5000 as one that is refused.
std::string deep(size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// A text that must be refused, with fragments of the error. Every fragment has to appear, but the
// rest of the wording is left free.
struct TextCase {
    const char* name;
    std::string text;
    std::vector<const char*> expected;
};

// Shared by the test of the two readers and by the one that goes through settings, texts, index
// and assets. The second takes just the texts starting with '[', so the first character of a new
// case decides whether it runs there too.
const std::vector<TextCase>& broken_texts() {
    static const std::vector<TextCase> cases = {
        {"deep nesting", deep(5000), {"f.json: broken JSON", "nested deeper than 256 levels"}},
        {"number past the double range", "{\"a\": [1,\n 1e400]}", {"1e400", "line 2, column", "(at a[1])"}},
        {"negative number past the range", "[-1e400]", {"-1e400"}},
        {"duplicate key", R"({"objects": [{"name": "A", "components": [], "components": []}]})",
         {"duplicate key 'components'", "(at objects[0])"}},
        {"duplicate key among many", "{" + [] {
             std::string s;
             // Gives forty different keys, k0 to k39, each followed by a comma, so that the second
             // k7 can be appended straight after them. The repeat is then far from its first use,
             // and comparing neighbouring keys would not find it.
             for (int i = 0; i < 40; ++i) s += "\"k" + std::to_string(i) + "\": 0, ";
             return s;
         }() + "\"k7\": 1}",
         {"duplicate key 'k7'"}},
        {"cut short", R"({"objects": [{"name": "A")", {"broken JSON", "line 1"}},
        {"empty", "", {"broken JSON"}},
    };
    return cases;
}

TEST(DataReading, BrokenTextGivesOneErrorNamingTheFileAndPlaceInBothReaders) {
    for (const TextCase& c : broken_texts()) {
        SCOPED_TRACE(c.name);
        std::string a, b;
        Json j;
        JsonDoc doc;
        // Both readers get the same text and file name and are held to the same fragments, so a
        // change to the message of one has to be made in the other as well.
        EXPECT_FALSE(parse_json_text(c.text, "f.json", j, &a));
        EXPECT_FALSE(doc.parse(c.text, "f.json", &b));
        for (const char* e : c.expected) {
            EXPECT_NE(a.find(e), std::string::npos) << e << " not in: " << a;
            EXPECT_NE(b.find(e), std::string::npos) << e << " not in: " << b;
        }
    }
    // The limit itself is fine, and an empty key is a key like any other (overrides use it).
    Json j;
    // 256 levels are accepted and the error speaks of more than 256, so the bound is inclusive.
    // The null error pointer shows that a caller may do without the message.
    EXPECT_TRUE(parse_json_text(deep(256), "f.json", j, nullptr));
    // 1e308 still fits a double, whose largest value is about 1.8e308, whereas 1e400 does not. As
    // a key the same characters are plain text and no number check applies.
    EXPECT_TRUE(parse_json_text(R"({"": 1, "1e308": 1e308})", "f.json", j, nullptr));
}

// Same value and same kind of number all the way down.
bool same_json(const Json& a, const Json& b) {
    // The type is compared first because == on its own treats 1 and 1.0 as equal, and a reader
    // that turned integers into doubles would pass unnoticed.
    if (a.type() != b.type()) return false;
    if (a.is_array() || a.is_object()) {
        if (a.size() != b.size()) return false;
        // Walks both containers in step. The sizes were found equal just before, so the second
        // iterator cannot run past its end, and for objects the keys are compared before the
        // values.
        for (auto i = a.begin(), k = b.begin(); i != a.end(); ++i, ++k)
            if ((a.is_object() && i.key() != k.key()) || !same_json(*i, *k)) return false;
        return true;
    }
    return a == b;
}

TEST(DataReading, BothReadersReadWhatTheLibraryReadsAndRefuseWhatItRefuses) {
    // These hold the edges of what is accepted. 18446744073709551615 is the largest unsigned
    // 64-bit value and -9223372036854775808 the smallest signed one, and each is followed by a
    // neighbour one step outside. 1.5e-400 is too small for a double but, unlike 1e400, is no
    // error. A byte order mark is allowed at the very start, while the list of refused texts has
    // one after a space.
    const std::vector<std::string> good = {
        "{}",
        "[]",
        " \t\r\n[ ]\n",
        "null",
        "true",
        "false",
        "0",
        "-0",
        "\"\"",
        R"({"a": [1, -2, 3.5, -0.25, 1E+2, 2e-3, 1.5e-400, 1e308, 0.1, 123456789012345678]})",
        "[18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809]",
        R"(["\"\\\/\b\f\n\r\t", "\u0041\u00e9\u20ac\ud83d\ude00", "caf\u00E9"])",
        "[\"caf\xc3\xa9 \xd0\xbc\xd0\xb8\xd1\x80 \xe2\x82\xac \xf0\x9f\x98\x80 \x7f\"]",
        "\xef\xbb\xbf{\"bom\": 1}",
        R"({"objects": [{"name": "A", "children": [{"name": "B", "transform": {"position": [1, 2, 3]}}]}]})",
    };
    for (const std::string& text : good) {
        SCOPED_TRACE(text);
        Json a;
        JsonDoc doc;
        std::string why;
        // Asserted rather than expected, since the comparisons further down mean nothing when
        // either reader has refused the text.
        ASSERT_TRUE(parse_json_text(text, "f.json", a, &why)) << why;
        ASSERT_TRUE(doc.parse(text, "f.json", &why)) << why;
        // The expected value comes from the library itself instead of being written by hand, so
        // what is pinned is agreement with it. The first reader is compared with same_json, down
        // to the kind of each number, and JsonDoc's result with ==.
        const Json expected = Json::parse(text);
        EXPECT_TRUE(same_json(a, expected)) << a.dump() << " against " << expected.dump();
        EXPECT_EQ(doc.root().to_json(), expected);
    }
    // Grouped by kind: commas and colons, number forms, escapes and surrogates without their
    // partner, a raw control character and malformed UTF-8, then wrong words, trailing text,
    // misplaced or cut byte order marks, overflow and texts that stop early.
    const std::vector<std::string> bad = {
        "[1,]",
        "{\"a\" 1}",
        "{\"a\": 1,}",
        "[01]",
        "[1.]",
        "[-]",
        "[.5]",
        "[1e]",
        "[+1]",
        "\"\\x\"",
        "\"\\u12\"",
        "\"\\ud800\"",
        "\"\\ud800\\u0041\"",
        "\"\\udc00\"",
        "\"a\x01\"",
        "\"\xc0\xaf\"",
        "\"\xed\xa0\x80\"",
        "\"\xf4\x90\x80\x80\"",
        "\"\xe2\x82\"",
        "tru",
        "nul",
        "[true false]",
        "{} x",
        "\xef\xbb",
        " \xef\xbb\xbf[]",
        "[1e999]",
        "[\"open]",
        "{\"a\": 1",
        "'a'",
        "[NaN]",
    };
    for (const std::string& text : bad) {
        SCOPED_TRACE(text);
        std::string library;
        // Takes the library's own reason for refusing as the expected text. If the library accepts
        // the text, ADD_FAILURE reports it and the reason stays empty; the two searches below then
        // match trivially and add no confusing failures.
        try {
            const Json read = Json::parse(text);
            ADD_FAILURE() << "the library reads it as " << read.dump();
        } catch (const std::exception& e) {
            library = e.what();
            // Drops the bracketed exception tag that the library puts in front, because the
            // readers need to repeat just the explanation after it.
            library = library.substr(library.find("] ") + 2);
        }
        Json a;
        JsonDoc doc;
        std::string ea, eb;
        EXPECT_FALSE(parse_json_text(text, "f.json", a, &ea));
        EXPECT_FALSE(doc.parse(text, "f.json", &eb));
        EXPECT_NE(ea.find(library), std::string::npos) << ea << " / " << library;
        EXPECT_NE(eb.find(library), std::string::npos) << eb << " / " << library;
    }
}

// Covers a device that never ends, a pipe, a directory, an oversized file and a missing one. Each
// must give an error that says why and names the path.
TEST(DataReading, OnlyRegularFilesOfBoundedSizeAreRead) {
    TempDir dir;
    const std::string fifo = (dir.path / "pipe.json").string();
    // Opening a pipe for plain reading waits until someone writes to it, and nobody does here. A
    // reader that opened it that way before checking the kind of file would hang the test instead
    // of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir.write("big.json", "");
    // One byte past the limit is the smallest size that must be refused.
    fs::resize_file(big, kMaxDataFileBytes + 1);  // sparse: costs nothing
    struct Case {
        std::string file;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{{"/dev/zero", "not a regular file"},
                                           {fifo, "not a regular file"},
                                           {dir.path.string(), "not a regular file"},
                                           {big, "larger than 64 MiB"},
                                           {(dir.path / "none.json").string(), "cannot read"}}) {
        SCOPED_TRACE(c.file);
        std::string text, error;
        EXPECT_FALSE(read_text_file(c.file, text, &error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
    }
}

// One value is wide, the other deep, so an excerpt cannot be made by printing everything and
// cutting afterwards without great cost, nor by descending all the way.
TEST(DataReading, MessagesShowABoundedExcerptOfHugeOrDeepValues) {
    Json wide = Json::array();
    for (int i = 0; i < 100000; ++i) wide.push_back(i);
    Json tall = Json::array();
    // Each round wraps the array so far in a new one, moving it in rather than copying, and ends
    // with 100000 levels around an empty array.
    for (int i = 0; i < 100000; ++i) tall = Json::array({std::move(tall)});
    for (const Json* v : {&wide, &tall}) {
        EXPECT_LE(json_excerpt(*v).size(), 90u);
        try {
            int i = 0;
            // An array is no int, so this has to throw. The limit of 120 bytes leaves room for the
            // excerpt, at most 90, and the words around it.
            Codec<int>::read(i, *v, nullptr);
            ADD_FAILURE() << "accepted";
        } catch (const FieldError& e) {
            EXPECT_LE(std::string(e.what()).size(), 120u);
        }
    }
    // A value that fits is shown whole, with a space after each colon and comma.
    EXPECT_EQ(json_excerpt(Json::parse(R"({"a": [1, "x"]})")), R"({"a": [1, "x"]})");
    // Release the deep value a level at a time.
    while (tall.is_array() && !tall.empty()) {
        // The inner value moves to a variable of its own first, so it is no longer part of tall
        // when tall is overwritten. The loop stops at the innermost array, which is empty.
        Json inner = std::move(tall[0]);
        tall = std::move(inner);
    }
}

TEST(DataReading, LogLinesEscapeControlCharactersAndAreCut) {
    EXPECT_EQ(log_safe_text("name \x1b[31mred\x07"), "name \\x1b[31mred\\x07");
    // The literal is split after \x9b because a hex escape takes every hex digit that follows, and
    // the 2 would become part of it. The two-byte control character is escaped as one code point,
    // while the accented letter, also two bytes long, passes unchanged.
    EXPECT_EQ(log_safe_text("csi \xc2\x9b" "2J and caf\xc3\xa9"), "csi \\u009b2J and caf\xc3\xa9");
    // A data file cannot start a line of its own; the loader's own list of errors keeps its form.
    EXPECT_EQ(log_safe_text("x\n[error] forged"), "x\n  [error] forged");
    // Lines that are already indented by two spaces stay as they are, so a list is not pushed
    // further to the right.
    EXPECT_EQ(log_safe_text("2 errors:\n  a\n  b"), "2 errors:\n  a\n  b");
    // The limit falls right before a two-byte letter. What is left out is that letter and 100 more
    // bytes, hence the 102 in the note, which itself comes on top of the limit.
    const std::string cut = log_safe_text(std::string(kMaxLogLineBytes, 'a') + "\xc3\xa9" + std::string(100, 'b'));
    EXPECT_EQ(cut, std::string(kMaxLogLineBytes, 'a') + "... (102 more bytes)");
    App app({.seed = 1, .echo_log = false});
    // Goes through the real log call to show that the escaping happens there and callers need not
    // do it themselves.
    log_info("from data: \x1b]0;title\x07");
    EXPECT_EQ(log_capture::lines().back().text, "from data: \\x1b]0;title\\x07");
}

// Every file the game reads goes through the strict reader: settings, texts, scene index, assets.
struct EveryReader : SceneFixtureBase, ::testing::Test {
    // As a member of the derived fixture it is destroyed before the base classes, so nothing in
    // their teardown can count on these files.
    TempDir dir;
};

TEST_F(EveryReader, SettingsTextsIndexAndAssetsRefuseBrokenTextWithTheFileNamed) {
    int n = 0;
    for (const TextCase& c : broken_texts()) {
        // The chosen texts are also pasted in as a field's value in the asset files below, which
        // works because each is one complete array. Two cases remain: the deep nesting and
        // [-1e400].
        if (c.text.empty() || c.text[0] != '[') continue;  // the reader's own table covers the others
        SCOPED_TRACE(c.name);
        // The cases use t0 and t1, so each asks for a language that has not been tried before.
        const std::string texts = "t" + std::to_string(n++);
        const std::string settings = dir.write("settings.json", c.text);
        const std::string data = dir.path.string() + "/data";
        dir.write("data/scenes/index.json", c.text);
        dir.write("data/texts/" + texts + ".json", c.text);
        dir.write("data/Resources/Animators/A.json", R"({"type": "AnimatorController", "layers": )" + c.text + "}");
        dir.write("data/Resources/Sounds/S.json", R"({"type": "AudioClip", "length": )" + c.text + "}");
        log_capture::clear();
        EXPECT_FALSE(Settings::load_file(settings));
        // Must come before the scene, text and asset calls, which find their files under this
        // folder. The settings file is passed by its full path and does not depend on it.
        Settings::set_data_dir(data);
        SceneManager::load_scene(1);
        LocalizationService::set_language(texts);
        LocalizationService::get("Hold");
        EXPECT_EQ(Resources::load_asset("Animators/A"), nullptr);
        EXPECT_EQ(Resources::load_asset("Sounds/S"), nullptr);
        // Exactly one line for each file: a text that is asked for after its language failed to
        // load must not report the same file again.
        for (const std::string& file : {std::string("settings.json"), std::string("index.json"), texts + ".json",
                                        std::string("A.json"), std::string("S.json")})
            EXPECT_EQ(log_capture::count(file + ": broken JSON"), 1) << file;
        app.step();
    }
}

// Starts Home from good files, then asks for six scenes that each fail in another way. Every
// failure has to be noticed before Home is given up.
TEST_F(EveryReader, AnEndOfFrameLoadThatCannotBeReadKeepsTheCurrentSceneRunning) {
    dir.write("scenes/index.json",
              R"({"scenes": [{"name": "Home", "file": "Home.json"}, {"name": "Far", "file": "Far.json"},
        {"name": "Broken", "file": "Broken.json"}, {"name": "Gone", "file": "Gone.json"}, {"name": "Sub", "file": "in/Sub.json"},
        {"name": "BadPath", "file": "BadPath.json"}, {"name": "BadInTemplate", "file": "BadInTemplate.json"}]})");
    // A path no asset can have, in a scene's field and inside a template.
    dir.write(
        "scenes/BadPath.json",
        R"({"objects": [{"name": "P", "components": [{"type": "ScProbe", "fields": {"sound": {"asset": "a\\b"}}}]}]})");
    dir.write("scenes/BadInTemplate.json", R"({"objects": [{"template": "Prefabs/Odd"}]})");
    dir.write(
        "Resources/Prefabs/Odd.json",
        R"({"type": "Template", "object": {"components": [{"type": "ScProbe", "fields": {"sound": {"asset": "../up"}}}]}})");
    dir.write("scenes/Home.json", R"({"objects": [{"name": "Home"}]})");
    // A number past the double range two templates down, and in an asset a field refers to.
    dir.write("scenes/Far.json", R"({"objects": [{"name": "Far", "children": [{"template": "Prefabs/Outer"}]}]})");
    // The bad number sits two files away from the scene: Far uses Outer, Outer uses Inner. The
    // error must name Inner.json, where the number stands, and not Far.json.
    dir.write("Resources/Prefabs/Outer.json", R"({"type": "Template", "object": {"children": [{"template": "Prefabs/Inner"}]}})");
    dir.write("Resources/Prefabs/Inner.json", R"({"type": "Template", "object": {"transform": {"position": [1e400, 0, 0]}}})");
    dir.write("scenes/Broken.json", R"({"objects": [{"name": "B"},]})");
    // Lies in a subfolder, which the index allows as long as the path stays inside the scenes
    // folder. The scene text itself is well formed; it fails through the asset its field refers
    // to.
    dir.write("scenes/in/Sub.json", R"({"objects": [{"name": "Sound", "components": [{"type": "ScProbe", "fields": {"sound": {"asset": "Sounds/Huge"}}}]}]})");
    dir.write("Resources/Sounds/Huge.json", R"({"type": "ScSound", "length": -1e400})");
    Settings::set_data_dir(dir.path.string());
    SceneManager::load_scene("Home");
    app.step();
    ASSERT_TRUE(app.find_by_path("/Home"));
    struct Case {
        const char* scene;
        const char* expected;
    };
    // No file is written for Gone, so its index entry leads nowhere. For BadPath both the JSON
    // text and the C++ literal write the backslash doubled, and both mean a single one.
    for (const Case& c : std::vector<Case>{{"Far", "Inner.json: broken JSON: number overflow parsing '1e400'"},
                                           {"Broken", "Broken.json: broken JSON"},
                                           {"Gone", "cannot read"},
                                           {"Sub", "Huge.json: broken JSON"},
                                           {"BadPath", "bad asset path 'a\\b' (named in "},
                                           {"BadInTemplate", "bad asset path '../up' (named in "}}) {
        SCOPED_TRACE(c.scene);
        log_capture::clear();
        SceneManager::load_scene(c.scene);
        // The load is asked for above and carried out in this frame, so the log and the scene can
        // be checked after it and not before.
        app.step();
        EXPECT_TRUE(log_capture::contains(c.expected));
        // A bad path has to be traced to the file that holds it: the scene itself in one case, the
        // template it uses in the other.
        if (std::string(c.scene).starts_with("Bad")) {
            EXPECT_TRUE(log_capture::contains(c.scene == std::string("BadPath") ? "scenes/BadPath.json)"
                                                                                : "Prefabs/Odd.json)"));
        }
        EXPECT_EQ(log_capture::count("the current scene keeps running"), 1);
        EXPECT_TRUE(app.find_by_path("/Home"));
        EXPECT_EQ(SceneManager::active_scene_name(), "Home");
        // One more frame, to show that Home can go on after the refusal.
        app.step();
    }
}

TEST_F(EveryReader, TheSceneIndexTakesNoUnknownKeysAndNoFileOutsideItsFolder) {
    Settings::set_data_dir(dir.path.string());
    struct Case {
        const char* index;
        const char* expected;
    };
    // The path in/../../x.json starts in a subfolder but ends in the parent of scenes, so looking
    // at the first part alone would not catch it. In the last case the number makes the whole file
    // unreadable, and that is what gets reported, not the name A used twice.
    for (const Case& c : std::vector<Case>{
             {R"({"scenes": [{"name": "A", "file": "A.json"}], "extra": 1})", "unknown key 'extra'"},
             {R"({"scenes": [{"name": "A", "file": "A.json", "fiel": "B.json"}]})", "unknown key 'fiel' (at scenes[0])"},
             {R"({"scenes": [{"name": "A", "file": "../settings.json"}]})", "'../settings.json' is not a file inside data/scenes"},
             {R"({"scenes": [{"name": "A", "file": "/etc/passwd"}]})", "is not a file inside data/scenes (at scenes[0].file)"},
             {R"({"scenes": [{"name": "A", "file": "in/../../x.json"}]})", "is not a file inside"},
             {R"({"scenes": [{"name": "A", "file": "A.json"}, {"name": "A", "file": 1e400}]})", "1e400"},
         }) {
        SCOPED_TRACE(c.index);
        dir.write("scenes/index.json", c.index);
        log_capture::clear();
        // The data folder is set once, before the loop, so this relies on a refused index not
        // being remembered: each call has to read the newly written file.
        SceneManager::load_scene(0);
        EXPECT_TRUE(log_capture::contains("index.json"));
        EXPECT_TRUE(log_capture::contains(c.expected));
    }
}

TEST_F(EveryReader, NestedTemplateInstancesAreCountedAsTheyExpandAndRefusedPastTheLimit) {
    // Nine small files that would ask for a thousand million objects.
    const std::string tenfold = [] {
        // Ten references to a placeholder, LNEXT, which the loop below turns into the name of the
        // next level.
        std::string s;
        for (int i = 0; i < 10; ++i) s += std::string(i ? ", " : "") + R"({"template": "Prefabs/LNEXT"})";
        return s;
    }();
    for (int level = 0; level < 9; ++level) {
        std::string children = tenfold;
        // Replaces the placeholder until none is left; level 0 refers to L1 and level 8 to L9. The
        // inserted number cannot contain NEXT, so the loop ends.
        for (size_t p; (p = children.find("NEXT")) != std::string::npos;) children.replace(p, 4, std::to_string(level + 1));
        dir.write("Resources/Prefabs/L" + std::to_string(level) + ".json",
                  R"({"type": "Template", "object": {"children": [)" + children + "]}}");
    }
    dir.write("Resources/Prefabs/L9.json", R"({"type": "Template", "object": {}})");
    Settings::set_data_dir(dir.path.string());
    Settings::set("max_objects_per_load", 5000);
    std::string error;
    // L0 would expand to ten to the ninth objects at the last level alone, so the limit must stop
    // the expansion while it runs; counting afterwards would come too late.
    EXPECT_FALSE(SceneManager::load_scene_json_now(R"({"objects": [{"template": "Prefabs/L0"}]})", "many.json", &error));
    EXPECT_NE(error.find("more than 5000 objects (setting max_objects_per_load)"), std::string::npos) << error;
    EXPECT_EQ(error.find("errors:"), std::string::npos) << "said once: " << error;
    app.step();
    EXPECT_EQ(app.object_count(), 0u);
    // Within the limit the same files load.
    EXPECT_TRUE(SceneManager::load_scene_json_now(R"({"objects": [{"template": "Prefabs/L6"}]})", "some.json", &error)) << error;
    // L6 has three levels of tenfold children beneath it, which makes 1111 objects, well under
    // 5000.
    EXPECT_EQ(app.object_count(), 1u + 10 + 100 + 1000);
}

TEST_F(EveryReader, AnObjectWithMoreComponentsThanTheLimitIsRefused) {
    Settings::set("max_components_per_object", 4);  // the transform and three more
    // Builds a scene with one object that lists the given number of ScProbe components; the
    // transform is not listed.
    const auto scene = [](int probes) {
        std::string list;
        for (int i = 0; i < probes; ++i) list += std::string(i ? ", " : "") + R"({"type": "ScProbe"})";
        return R"({"objects": [{"name": "Heap", "components": [)" + list + "]}]}";
    };
    std::string error;
    EXPECT_FALSE(SceneManager::load_scene_json_now(scene(4000), "heap.json", &error));
    // The message gives the length of the list, 4000, without the transform, although the limit of
    // 4 includes it.
    EXPECT_NE(error.find("heap.json: object '/Heap': the object lists 4000 components, more than the 4 an object may "
                         "have (setting max_components_per_object)"),
              std::string::npos)
        << error;
    EXPECT_EQ(error.find("errors:"), std::string::npos) << "said once: " << error;
    app.step();
    EXPECT_EQ(app.object_count(), 0u);
    EXPECT_TRUE(SceneManager::load_scene_json_now(scene(3), "some.json", &error)) << error;
    // Three listed components and the transform reach the limit exactly and are accepted.
    EXPECT_EQ(app.find_by_path("/Heap")->components().size(), 4u);
}

}  // namespace
