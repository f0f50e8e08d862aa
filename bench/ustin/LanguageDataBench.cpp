// Loading the module's language data from a bundle, once as shipped and once with the
// largest word list the reader accepts.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tumarly_text/Utf.h"
#include "ustin/LanguageData.h"

namespace {

namespace fs = std::filesystem;

// The bundle as the build lays it out, put together from the source tree.
class BenchBundle {
 public:
  BenchBundle()
      : folder_(fs::temp_directory_path() / ("ustin-bench-" + std::to_string(::getpid()))) {
    // The folder name carries the process id, so two benchmark programs running at once each get
    // their own folder.
    fs::create_directories(folder_);
    const fs::path source = TUMARLY_SOURCE_DIR;
    // Each bundle copies the same three tables from the source tree, so every timed load reads the
    // files as they ship.
    fs::copy_file(source / "resources/Dictionary/phonetic.tsv", folder_ / "phonetic.tsv");
    fs::copy_file(source / "UstinCore/Resources/canonical-pairs.tsv",
                  folder_ / "canonical-pairs.tsv");
    fs::copy_file(source / "UstinCore/Resources/review-words.tsv", folder_ / "review-words.tsv");
  }
  // Removes the folder and everything copied or written into it when the benchmark function
  // returns.
  ~BenchBundle() { fs::remove_all(folder_); }

  void useLargestWordList() const {
    // Opening the file truncates the shipped word list, so only the generated rows remain. Binary
    // mode writes each "\n" unchanged.
    std::ofstream out(folder_ / "review-words.tsv", std::ios::binary);
    for (std::size_t i = 0; i < ustin::Lexicon::kMaxRows; ++i) {
      std::string code;
      // Builds a three-letter prefix from the base-26 digits of i, least significant first. For
      // example, i = 27 gives 'b', then 'b', then 'a', so "bba". Prefixes stay distinct for i
      // below 17,576.
      for (std::size_t n = i; code.size() < 3; n /= 26) code += static_cast<char>('a' + n % 26);
      out << code << "qazaq\tقازاق\tқазақ\tqazaq\treviewed\tgenerated for timing\n";
    }
  }

  const fs::path& folder() const { return folder_; }

 private:
  fs::path folder_;
};

void BM_LoadShipped(benchmark::State& state) {
  // The bundle is set up before the loop, so the copying stays out of the timing. Each iteration
  // times only the load.
  const BenchBundle bundle;
  for (auto _ : state) {
    const ustin::LanguageData data(bundle.folder());
    // Using a count from the loaded engine keeps the construction from being dropped as unused.
    benchmark::DoNotOptimize(data.engine.codes().size());
  }
}
BENCHMARK(BM_LoadShipped)->Unit(benchmark::kMillisecond);

void BM_LoadLargestWordList(benchmark::State& state) {
  const BenchBundle bundle;
  // Must run before the loop, so that every timed load reads the generated list rather than the
  // shipped one.
  bundle.useLargestWordList();
  for (auto _ : state) {
    const ustin::LanguageData data(bundle.folder());
    benchmark::DoNotOptimize(data.lexicon.entries().size());
  }
}
BENCHMARK(BM_LoadLargestWordList)->Unit(benchmark::kMillisecond);

}  // namespace
