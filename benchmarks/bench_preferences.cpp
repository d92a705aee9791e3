// One durable preferences write (WAL, synchronous=FULL: committed and synced before it returns)
// and one read from the store's copy in memory.

#include "engine/Preferences.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <random>
#include <string>

namespace {

std::filesystem::path scratchFolder() {
    return std::filesystem::temp_directory_path() /
           ("dressup-bench-prefs-" + std::to_string(std::random_device{}()));
}

void BM_PreferencesSetInt(benchmark::State& state) {
    const auto folder = scratchFolder();
    {
        engine::Preferences prefs(folder / "prefs.db", nullptr);
        std::int32_t i = 0;
        for (auto _ : state) {
            prefs.setInt("brojka", ++i);
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PreferencesSetInt)->Unit(benchmark::kMicrosecond);

void BM_PreferencesGetInt(benchmark::State& state) {
    const auto folder = scratchFolder();
    {
        engine::Preferences prefs(folder / "prefs.db", nullptr);
        prefs.setInt("sound", 1);
        for (auto _ : state) {
            benchmark::DoNotOptimize(prefs.getInt("sound"));
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PreferencesGetInt);

} // namespace
