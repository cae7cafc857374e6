// Preference writes and reads, against the usual way saves are written: the whole key-value file
// rewritten to a temporary file, fsync'd and renamed over the old one on every change.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "platform/log/Log.hpp"
#include "platform/prefs/PrefsStore.hpp"

#include "bench/AllocationCounter.hpp"

namespace {

namespace fs = std::filesystem;
constexpr int kKeys = 200;

struct ScratchDir {
    fs::path path;
    ScratchDir() {
        std::string tmpl = (fs::temp_directory_path() / "qn_prefs_bench_XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string key_name(int i) { return "key_" + std::to_string(i); }

void fill(qn::PrefsStore& s) {
    for (int i = 0; i < kKeys; ++i) s.set_int(key_name(i), i);
    s.set_int("player_money", 500);
}

// Per-write latencies, reported as median and 99th percentile alongside the framework's mean.
struct Latencies {
    std::vector<double> us;
    void report(benchmark::State& state) {
        if (us.empty()) return;
        std::sort(us.begin(), us.end());
        state.counters["median_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[us.size() * 99 / 100];
    }
};

void BM_PrefsWrite(benchmark::State& state) {
    qn::log_capture::set_echo(false);
    ScratchDir dir;
    auto store = qn::PrefsStore::open_file((dir.path / "save.db").string());
    if (store->is_memory()) {
        state.SkipWithError("no file store");
        return;
    }
    fill(*store);
    Latencies lat;
    int v = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        store->set_int("player_money", ++v);
        lat.us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    lat.report(state);
}
BENCHMARK(BM_PrefsWrite)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_PrefsRead(benchmark::State& state) {
    auto store = qn::PrefsStore::open_memory();
    fill(*store);
    const long before = g_allocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(store->get_int("player_money"));
    state.counters["allocs_per_read"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PrefsRead);

// Reads are served from memory in both kinds of store; this shows the file store is no different.
void BM_PrefsReadFileStore(benchmark::State& state) {
    qn::log_capture::set_echo(false);
    ScratchDir dir;
    auto store = qn::PrefsStore::open_file((dir.path / "save.db").string());
    fill(*store);
    const long before = g_allocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(store->get_int("player_money"));
    state.counters["allocs_per_read"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PrefsReadFileStore);

void BM_WholeFileRewrite(benchmark::State& state) {
    ScratchDir dir;
    const std::string path = (dir.path / "save.txt").string();
    const std::string tmp = path + ".tmp";
    std::map<std::string, std::string> values;
    for (int i = 0; i < kKeys; ++i) values[key_name(i)] = std::to_string(i);
    Latencies lat;
    int v = 0;
    std::string text;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        values["player_money"] = std::to_string(++v);
        text.clear();
        for (const auto& [k, val] : values) text.append(k).append("=").append(val).append("\n");
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || ::fsync(fd) != 0) {
            state.SkipWithError("write failed");
            if (fd >= 0) ::close(fd);
            break;
        }
        ::close(fd);
        if (std::rename(tmp.c_str(), path.c_str()) != 0) {
            state.SkipWithError("rename failed");
            break;
        }
        lat.us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    lat.report(state);
}
BENCHMARK(BM_WholeFileRewrite)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
