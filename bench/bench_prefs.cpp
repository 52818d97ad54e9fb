// links: engine_core
// Cost of one write-through (setInt) and one read (getInt) of the preferences store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/prefs.h"

namespace {

namespace fs = std::filesystem;

// A fresh database in a temporary folder for the length of one benchmark.
class TempPrefs {
  public:
    TempPrefs() {
        std::string tmpl = (fs::temp_directory_path() / "vs-bench-prefs-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) dir_ = tmpl;
        eng::Prefs::open((dir_ / "prefs.db").string());
        for (int i = 0; i < 400; ++i) eng::Prefs::setInt("Stars_Alliance_" + std::to_string(i), i % 4);
    }
    ~TempPrefs() {
        eng::Prefs::close();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    TempPrefs(const TempPrefs&) = delete;
    TempPrefs& operator=(const TempPrefs&) = delete;

  private:
    fs::path dir_;
};

void BM_PrefsSetInt(benchmark::State& state) {
    TempPrefs prefs;
    const std::string key = "gold";
    int v = 0;
    for (auto _ : state) eng::Prefs::setInt(key, ++v);
    if (!eng::Prefs::isPersistent()) state.SkipWithError("preferences fell back to memory");
}
BENCHMARK(BM_PrefsSetInt);

void BM_PrefsGetInt(benchmark::State& state) {
    TempPrefs prefs;
    const std::string key = "Stars_Alliance_123";
    for (auto _ : state) benchmark::DoNotOptimize(eng::Prefs::getInt(key));
    if (!eng::Prefs::isPersistent()) state.SkipWithError("preferences fell back to memory");
}
BENCHMARK(BM_PrefsGetInt);

}  // namespace
