// Preference writes and reads, against the usual way saves are written: the whole key-value file
// rewritten to a temporary file, fsync'd and renamed over the old one on every change. Targets: a
// write's 99.9th percentile at most 100 us, and the rewrite's median at least 20 times a write's.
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

// Per-write latencies in microseconds.
struct Latencies {
    std::vector<double> us;
    double at(double q) {
        std::sort(us.begin(), us.end());
        return us[std::min(us.size() - 1, static_cast<size_t>(static_cast<double>(us.size()) * q))];
    }
    void report(benchmark::State& state, const std::string& prefix) {
        if (us.empty()) return;
        state.counters[prefix + "median_us"] = at(0.5);
        state.counters[prefix + "p99_us"] = at(0.99);
        state.counters[prefix + "p999_us"] = at(0.999);
        state.counters[prefix + "max_us"] = us.back();
    }
};

template <class F>
double time_us(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

// The usual way: the whole key-value file written to a temporary file, synced, renamed over the old one.
class WholeFileSave {
public:
    explicit WholeFileSave(const fs::path& dir) : path_((dir / "save.txt").string()), tmp_(path_ + ".tmp") {
        for (int i = 0; i < kKeys; ++i) values_[key_name(i)] = std::to_string(i);
    }
    bool set(const std::string& key, int v) {
        values_[key] = std::to_string(v);
        text_.clear();
        for (const auto& [k, val] : values_) text_.append(k).append("=").append(val).append("\n");
        const int fd = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const bool ok = fd >= 0 && ::write(fd, text_.data(), text_.size()) == static_cast<ssize_t>(text_.size()) &&
                        ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        return ok && std::rename(tmp_.c_str(), path_.c_str()) == 0;
    }

private:
    std::string path_, tmp_, text_;
    std::map<std::string, std::string> values_;
};

// 20,000 writes to the save (its log folded back on the store's own thread), then whole-file rewrites,
// in one run so that the ratio of the medians compares like with like.
void BM_SaveWrites(benchmark::State& state) {
    qn::log_capture::set_echo(false);
    for (auto _ : state) {
        ScratchDir dir;
        auto store = qn::PrefsStore::open_file((dir.path / "save.db").string());
        if (store->is_memory()) {
            state.SkipWithError("no file store");
            return;
        }
        fill(*store);
        store->wait_for_background();
        Latencies writes;
        writes.us.reserve(20000);
        for (int v = 0; v < 20000; ++v) writes.us.push_back(time_us([&] { store->set_int("player_money", v); }));
        store->wait_for_background();
        state.counters["folds"] = static_cast<double>(store->folds_done());

        WholeFileSave whole(dir.path);
        Latencies rewrites;
        for (int v = 0; v < 500; ++v) {
            bool ok = true;
            rewrites.us.push_back(time_us([&] { ok = whole.set("player_money", v); }));
            if (!ok) {
                state.SkipWithError("whole-file rewrite failed");
                return;
            }
        }
        writes.report(state, "write_");
        rewrites.report(state, "rewrite_");
        state.counters["rewrite_over_write_median"] = rewrites.at(0.5) / writes.at(0.5);
    }
}
BENCHMARK(BM_SaveWrites)->Unit(benchmark::kMillisecond)->Iterations(1);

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

}  // namespace

BENCHMARK_MAIN();
