// Making the lexicon handle at start: from the shipped lists (parse, merge, index) against
// from their lexicon image (map, check, read back), and the image's read alone.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "ShippedData.h"
#include "lexicon/LexiconImage.h"
#include "lexicon/MappedFile.h"
#include "tumarly.h"

namespace {

using bench_shipped::ReadResource;

struct ShippedLists {
  std::string review = ReadResource("review-words.tsv");
  std::string source = ReadResource("source-words.tsv");
  std::string frequency = ReadResource("frequency-words.tsv");
  std::string xinjiang = ReadResource("xinjiang-words.tsv");
};

const ShippedLists& Lists() {
  static const ShippedLists lists;
  return lists;
}

// The image of the shipped lists in a folder of its own, removed at exit.
const std::filesystem::path& ImagePath() {
  static const struct Folder {
    std::filesystem::path folder;
    std::filesystem::path image;
    Folder() {
      std::string pattern = (std::filesystem::temp_directory_path() / "image-bench-XXXXXX");
      folder = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
      image = folder / std::string(lexicon_image::kImageFileName);
      const ShippedLists& lists = Lists();
      if (folder.empty() || tumarly_lexicon_write_image(
                                lists.review.c_str(), lists.source.c_str(), lists.frequency.c_str(),
                                lists.xinjiang.c_str(), image.c_str()) != 1) {
        image.clear();
      }
    }
    ~Folder() {
      std::error_code ignored;
      if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
  } folder;
  return folder.image;
}

void BM_CreateFromLists(benchmark::State& state) {
  const ShippedLists& lists = Lists();
  for (auto _ : state) {
    TumarlyLexicon* lexicon =
        tumarly_lexicon_create(lists.review.c_str(), lists.source.c_str(), lists.frequency.c_str(),
                               lists.xinjiang.c_str());
    if (lexicon == nullptr) {
      state.SkipWithError("the shipped lists were refused");
      break;
    }
    state.PauseTiming();
    tumarly_lexicon_destroy(lexicon);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateFromLists)->Unit(benchmark::kMillisecond);

// What a start pays with the image in place: the lists' digests, the mapping, the checks and
// the read back.
void BM_CreateFromImage(benchmark::State& state) {
  const ShippedLists& lists = Lists();
  const std::filesystem::path& image = ImagePath();
  if (image.empty()) {
    state.SkipWithError("the image could not be written");
    return;
  }
  for (auto _ : state) {
    int fromImage = 0;
    TumarlyLexicon* lexicon = tumarly_lexicon_create_imaged(
        lists.review.c_str(), lists.source.c_str(), lists.frequency.c_str(), lists.xinjiang.c_str(),
        image.c_str(), nullptr, &fromImage);
    if (lexicon == nullptr || fromImage != 1) {
      state.SkipWithError("the image was not read");
      tumarly_lexicon_destroy(lexicon);
      break;
    }
    state.PauseTiming();
    tumarly_lexicon_destroy(lexicon);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateFromImage)->Unit(benchmark::kMillisecond);

// The read of a mapped image alone, without the digests of the lists.
void BM_ReadMappedImage(benchmark::State& state) {
  const ShippedLists& lists = Lists();
  const lexicon_image::ImageStamp stamp =
      lexicon_image::StampFor(lists.review, lists.source, lists.frequency, lists.xinjiang);
  const lexicon_image::MappedFile file(ImagePath());
  for (auto _ : state) {
    desktop_core::InputLexicon index;
    if (!lexicon_image::Read(file.Bytes(), stamp, index)) {
      state.SkipWithError("the image was refused");
      break;
    }
    benchmark::DoNotOptimize(index);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Bytes().size()));
}
BENCHMARK(BM_ReadMappedImage)->Unit(benchmark::kMillisecond);

// The four lists' digests, which every start with an image pays to know it is not stale.
void BM_DigestOfTheLists(benchmark::State& state) {
  const ShippedLists& lists = Lists();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        lexicon_image::StampFor(lists.review, lists.source, lists.frequency, lists.xinjiang));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(
      state.iterations() * (lists.review.size() + lists.source.size() + lists.frequency.size() +
                            lists.xinjiang.size())));
}
BENCHMARK(BM_DigestOfTheLists)->Unit(benchmark::kMicrosecond);

}  // namespace
