// The lexicon image of the shipped lists: read back it gives the same words, order, stored
// forms and candidates as the lists, and any damaged or stale image is passed over for the
// lists without changing a candidate.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ShippedData.h"
#include "flat/FlatText.h"
#include "lexicon/LexiconImage.h"
#include "lexicon/LexiconSources.h"
#include "tumarly.h"

namespace {

namespace fs = std::filesystem;
using shipped_data::ReadResource;

// Builds the lexicon image of the four shipped lists and checks it two ways. Read back, it must
// give the same index as the lists. Loaded through the C API, it must give the same candidates as
// a lexicon built from the lists, with the out-flag set to 1 when an image was used and to 0 when
// the lists were read. The fixture does the costly work once per suite: it builds the list index,
// two sets of typed codes, the undamaged image bytes and the expected candidate dumps. Each test
// then compares an `Everything` dump against those, inside its own temporary folder.
struct Lists {
  // The four lists are held as text, and every constructor in this file passes them in the order
  // review, source, frequency, xinjiang.
  std::string review = ReadResource("review-words.tsv");
  std::string source = ReadResource("source-words.tsv");
  std::string frequency = ReadResource("frequency-words.tsv");
  std::string xinjiang = ReadResource("xinjiang-words.tsv");

  // The stamp is derived from all four texts, so the same stamp goes to `Write`, `Read` and
  // `Seal`; `Stale` below shows that a changed list gives an image the shipped stamp refuses.
  lexicon_image::ImageStamp Stamp() const {
    return lexicon_image::StampFor(review, source, frequency, xinjiang);
  }
};

// A function-local static: the resources are read on the first call only and then shared by the
// suite setup, the tests and the damage lambdas, which call `Shipped()` themselves.
const Lists& Shipped() {
  static const Lists lists;
  return lists;
}

// Lets `unique_ptr` free handles through the C API, so a failing `ASSERT_*` that returns early
// leaves no handle behind.
struct LexiconDeleter {
  void operator()(TumarlyLexicon* lexicon) const { tumarly_lexicon_destroy(lexicon); }
};
using LexiconPtr = std::unique_ptr<TumarlyLexicon, LexiconDeleter>;

// The plain constructor without any image; the suite setup uses it to build the expected dumps.
LexiconPtr FromLists(const Lists& lists) {
  return LexiconPtr(tumarly_lexicon_create(lists.review.c_str(), lists.source.c_str(),
                                           lists.frequency.c_str(), lists.xinjiang.c_str()));
}

// An empty path is passed as nullptr, meaning no built image or no cache. The strings are kept as
// locals so their `c_str()` pointers stay valid for the whole call.
LexiconPtr FromImage(const Lists& lists, const fs::path& built, const fs::path& cache,
                     int& fromImage) {
  const std::string builtText = built.string();
  const std::string cacheText = cache.string();
  return LexiconPtr(tumarly_lexicon_create_imaged(
      lists.review.c_str(), lists.source.c_str(), lists.frequency.c_str(), lists.xinjiang.c_str(),
      built.empty() ? nullptr : builtText.c_str(), cache.empty() ? nullptr : cacheText.c_str(),
      &fromImage));
}

// The decoded optionals are dereferenced unchecked. If no merged lexicon comes back, the index has
// no dictionary, and the size check in the first test fails.
desktop_core::InputLexicon IndexFromLists(const Lists& lists) {
  const auto decode = [](const std::string& text) { return *flat_text::Decode(text.c_str()); };
  std::optional<desktop_core::Lexicon> merged = candidate_core::MergeBundledLists(
      decode(lists.review), decode(lists.source), decode(lists.frequency), decode(lists.xinjiang));
  desktop_core::InputLexicon index;
  if (merged) index.SetDictionary(std::move(*merged));
  return index;
}

std::string ReadBytes(const fs::path& path) { return shipped_data::ReadFile(path.string()); }

// `trunc` matters here: a shorter damaged image must replace a longer one whole, or its old tail
// bytes would stay in the file.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class TemporaryFolder {
 public:
  // `mkdtemp` replaces the X's in place through the string's writable buffer. If it fails, `path_`
  // stays empty and the destructor removes nothing.
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "lexicon-image-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TemporaryFolder() {
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Typed codes over the whole lexicon: every prefix of up to `prefix` units of every code, and
// every `every`-th code whole and without its last unit.
std::vector<std::string> TypedCodes(const desktop_core::InputLexicon& index, std::size_t prefix,
                                    std::size_t every) {
  // The set drops duplicates and sorts, so the list and every dump built from it come out in a
  // fixed order that `==` can compare.
  std::set<std::string> codes;
  std::size_t n = 0;
  for (const desktop_core::LexiconEntry& entry : index.Dictionary().Entries()) {
    const std::string code = flat_text::Encode(entry.code);
    // For example, with `prefix` 3 the code "qazaq" gives "q", "qa" and "qaz".
    for (std::size_t length = 1; length <= prefix && length <= code.size(); ++length) {
      codes.insert(code.substr(0, length));
    }
    // `n++ % every == 0` picks entries 0, every, 2·every, and so on; with `every` 7 that is
    // entries 0, 7, 14 and so on.
    if (n++ % every == 0) {
      codes.insert(code);
      codes.insert(code.substr(0, code.size() - 1));
    }
  }
  codes.insert("kaz");  // the habitual spelling of "qazaq"
  return {codes.begin(), codes.end()};
}

// Every candidate for every code in every script, and the whole built-in list as stored.
std::vector<std::string> Everything(TumarlyLexicon* lexicon,
                                    const std::vector<std::string>& codes) {
  std::vector<std::string> seen;
  for (const std::string& code : codes) {
    // Each code is asked for in all three scripts. The line reads "code:script" followed by the
    // candidates, so a missing, extra or reordered candidate in any script changes the line.
    for (int script : {TUMARLY_SCRIPT_ARABIC, TUMARLY_SCRIPT_CYRILLIC, TUMARLY_SCRIPT_LATIN}) {
      std::string line = code + ':' + std::to_string(script);
      TumarlySuggestions* list = tumarly_suggest(lexicon, code.c_str(), script, 0);
      for (std::size_t i = 0; i < tumarly_suggestions_count(list); ++i) {
        line += ' ';
        line += tumarly_suggestion_text(list, i);
      }
      // The candidate texts have already been copied into `line` when the list is destroyed.
      tumarly_suggestions_destroy(list);
      seen.push_back(std::move(line));
    }
  }
  std::size_t total = 0;
  const char* stored = tumarly_lexicon_search(lexicon, "", 0, SIZE_MAX, &total);
  // The stored text and its total count become the last two lines, so the dump covers the stored
  // forms as well as the candidates. A null result is recorded as "no search" so it still
  // compares.
  seen.push_back(stored != nullptr ? stored : "no search");
  seen.push_back(std::to_string(total));
  return seen;
}

class LexiconImage : public testing::Test {
 protected:
  // Runs once for the whole suite. `codes_` (prefixes to 3, every 7th code) is the large set;
  // `fewCodes_` (prefixes to 2, every 97th code) keeps the cases that load many times quick.
  // `image_` is written from the list index with the shipped stamp and is the reference every
  // written image must equal byte for byte.
  static void SetUpTestSuite() {
    const desktop_core::InputLexicon index = IndexFromLists(Shipped());
    codes_ = new std::vector<std::string>(TypedCodes(index, 3, 7));
    fewCodes_ = new std::vector<std::string>(TypedCodes(index, 2, 97));
    image_ = new std::string(lexicon_image::Write(index, Shipped().Stamp()));
    const LexiconPtr lexicon = FromLists(Shipped());
    expected_ = new std::vector<std::string>(Everything(lexicon.get(), *codes_));
    fewExpected_ = new std::vector<std::string>(Everything(lexicon.get(), *fewCodes_));
  }
  static void TearDownTestSuite() {
    delete codes_;
    delete fewCodes_;
    delete image_;
    delete expected_;
    delete fewExpected_;
  }

  static std::vector<std::string>* codes_;
  static std::vector<std::string>* fewCodes_;  // for the cases that load many times
  static std::string* image_;                  // of the shipped lists, undamaged
  static std::vector<std::string>* expected_;  // what the lists give
  static std::vector<std::string>* fewExpected_;
  // Google Test builds a new fixture for each test, so each test starts with its own empty folder,
  // which is removed afterwards.
  TemporaryFolder folder_;
};

std::vector<std::string>* LexiconImage::codes_ = nullptr;
std::vector<std::string>* LexiconImage::fewCodes_ = nullptr;
std::vector<std::string>* LexiconImage::fewExpected_ = nullptr;
std::string* LexiconImage::image_ = nullptr;
std::vector<std::string>* LexiconImage::expected_ = nullptr;

TEST_F(LexiconImage, ReadBackHoldsTheSameWordsOrderAndIndex) {
  const desktop_core::InputLexicon fromLists = IndexFromLists(Shipped());
  // Guards against lists that failed to load: two empty indexes would pass every comparison below.
  ASSERT_GT(fromLists.Dictionary().Size(), 10'000u);
  desktop_core::InputLexicon fromImage;
  // `Read` takes the raw bytes and the expected stamp, and returns false when it refuses them.
  ASSERT_TRUE(lexicon_image::Read(std::as_bytes(std::span(image_->data(), image_->size())),
                                  Shipped().Stamp(), fromImage));
  EXPECT_TRUE(fromImage.Dictionary().Entries() == fromLists.Dictionary().Entries())
      << "every stored field, the Xinjiang confirmations and phrase marks, in list order";
  EXPECT_EQ(fromImage.Order(), fromLists.Order());
  EXPECT_TRUE(fromImage.LatinIndex() == fromLists.LatinIndex());
  const auto ranks = fromImage.Ranks().Flatten();
  const auto expected = fromLists.Ranks().Flatten();
  EXPECT_EQ(ranks.ranks, expected.ranks);
  EXPECT_EQ(ranks.pool, expected.pool);
  // Runs are compared by count only; ranks and pool are compared whole.
  EXPECT_EQ(ranks.runs.size(), expected.runs.size());
}

// Thousands of words carry the same few source notes: each note is held once, read from the
// lists or from the image.
TEST_F(LexiconImage, EachSourceNoteIsHeldOnce) {
  desktop_core::InputLexicon fromImage;
  ASSERT_TRUE(lexicon_image::Read(std::as_bytes(std::span(image_->data(), image_->size())),
                                  Shipped().Stamp(), fromImage));
  const desktop_core::InputLexicon fromLists = IndexFromLists(Shipped());
  const desktop_core::InputLexicon* const indexes[] = {&fromImage, &fromLists};
  for (const desktop_core::InputLexicon* index : indexes) {
    std::set<desktop_core::WideText> notes;
    // `notes` counts distinct texts and `held` counts distinct addresses; they are equal only when
    // equal notes share one object. Three words noted "src" give one note and one address, but
    // three separate copies would give three addresses.
    std::set<const desktop_core::WideText*> held;
    for (const desktop_core::LexiconEntry& entry : index->Dictionary().Entries()) {
      notes.insert(entry.provenance.text());
      held.insert(&entry.provenance.text());
    }
    // Fewer than one note per ten words, otherwise the sharing check would prove little.
    EXPECT_LT(notes.size() * 10, index->Dictionary().Size()) << "the shipped lists share notes";
    EXPECT_EQ(held.size(), notes.size()) << (index == &fromImage ? "image" : "lists");
  }
}

TEST_F(LexiconImage, TheImageGivesTheCandidatesOfTheLists) {
  // The "cache" subfolder does not exist yet; the first start is expected to create it along with
  // the file.
  const fs::path cache = folder_.Path() / "cache" / "lexicon.image";
  int fromImage = -1;
  {
    const LexiconPtr first = FromImage(Shipped(), {}, cache, fromImage);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(fromImage, 0) << "no image yet: the lists are read and the image written";
    EXPECT_TRUE(fs::exists(cache));
    EXPECT_EQ(Everything(first.get(), *codes_), *expected_);
  }
  const LexiconPtr second = FromImage(Shipped(), {}, cache, fromImage);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(fromImage, 1) << "the image written by the first start";
  EXPECT_EQ(Everything(second.get(), *codes_), *expected_);
  // The C API's writer and `lexicon_image::Write` must produce identical bytes.
  EXPECT_EQ(ReadBytes(cache), *image_) << "the image of the lists, whoever writes it";
}

TEST_F(LexiconImage, TheBuiltImageIsReadAndLeavesTheCacheAlone) {
  const fs::path built = folder_.Path() / "lexicon.image";
  const fs::path cache = folder_.Path() / "cache" / "lexicon.image";
  // Returns 1 when the image is written; refused lists give 0, as
  // `RefusedListsMakeNoHandleAndNoImage` shows.
  ASSERT_EQ(tumarly_lexicon_write_image(Shipped().review.c_str(), Shipped().source.c_str(),
                                        Shipped().frequency.c_str(), Shipped().xinjiang.c_str(),
                                        built.c_str()),
            1);
  EXPECT_EQ(ReadBytes(built), *image_);
  int fromImage = -1;
  const LexiconPtr lexicon = FromImage(Shipped(), built, cache, fromImage);
  ASSERT_NE(lexicon, nullptr);
  EXPECT_EQ(fromImage, 1);
  EXPECT_FALSE(fs::exists(cache)) << "nothing to cache when the built image fits";
  EXPECT_EQ(Everything(lexicon.get(), *fewCodes_), *fewExpected_);
}

// Where the first word's status number lies: past the header, the shared texts and the word's
// four texts.
std::size_t FirstStatusNumberAt(const std::string& image) {
  std::size_t at = lexicon_image::kHeaderBytes;
  const auto u32 = [&image](std::size_t where) {
    std::uint32_t value = 0;
    std::memcpy(&value, image.data() + where, sizeof value);
    return value;
  };
  const auto skipText = [&] { at += 4 + 2 * std::size_t(u32(at)); };
  const std::uint32_t shared = u32(at);
  at += 4;
  for (std::uint32_t i = 0; i < shared; ++i) skipText();
  for (int i = 0; i < 4; ++i) skipText();
  return at;
}

std::string Stale(const std::string&) {
  // One priority apart: the same size and the same words, another digest.
  Lists changed = Shipped();
  // Takes the first row ending in priority 100 with pinned 0. Without such a row, `find` gives
  // npos and `replace` throws std::out_of_range.
  const std::size_t at = changed.frequency.find("\t100\t0\n");
  changed.frequency.replace(at, 6, "\t99\t0\n");
  // Sealed with the changed lists' own stamp, so the image is whole but does not fit the shipped
  // lists it is loaded against.
  return lexicon_image::Write(IndexFromLists(changed), changed.Stamp());
}

TEST_F(LexiconImage, ADamagedOrStaleImageFallsBackToTheLists) {
  using Damage = std::function<std::string(const std::string&)>;
  // XORs 0x10 into one byte; an offset past the end hits the middle instead, so `flip(SIZE_MAX)`
  // always damages the middle.
  const auto flip = [](std::size_t at) {
    return [at](const std::string& image) {
      std::string damaged = image;
      damaged[at < damaged.size() ? at : damaged.size() / 2] ^= 0x10;
      return damaged;
    };
  };
  // Reseals after the damage so the digests agree again. The image must then be refused by its
  // structure checks, not by a digest.
  const auto resealed = [](const Damage& damage) {
    return [damage](const std::string& image) {
      std::string damaged = damage(image);
      lexicon_image::Seal(damaged, Shipped().Stamp());
      return damaged;
    };
  };
  struct Case {
    Damage damage;
    const char* why;
  };
  const Case cases[] = {
      {[](const std::string&) { return std::string(); }, "an empty file"},
      {[](const std::string& image) { return image.substr(0, 40); }, "cut inside the header"},
      {[](const std::string& image) { return image.substr(0, image.size() - 1); },
       "one byte short"},
      {[](const std::string& image) { return image.substr(0, image.size() / 2); }, "cut in half"},
      {flip(0), "a flipped byte in the magic"},
      {flip(20), "a flipped byte in the stamp"},
      {flip(200), "a flipped byte in the first entry"},
      {flip(SIZE_MAX), "a flipped byte in the middle"},
      {[](const std::string& image) { return image + '\0'; }, "a byte too many"},
      {resealed([](const std::string& image) {
         std::string damaged = image;
         // Byte 8 is where the format version is written; raising it by one leaves a version the
         // reader must not accept.
         damaged[8] = static_cast<char>(lexicon_image::kFormatVersion + 1);  // digests mended
         return damaged;
       }),
       "another format version"},
      {[](const std::string& image) {
         std::string damaged = image;
         lexicon_image::ImageStamp other = Shipped().Stamp();
         // Flipping the program field and sealing with that stamp gives consistent digests under a
         // stamp that is not the shipped one.
         other.program ^= 1;
         lexicon_image::Seal(damaged, other);
         return damaged;
       },
       "made by another version of the program"},
      {Stale, "made from other lists: a stale digest"},
      {resealed([](const std::string& image) { return image.substr(0, image.size() - 4); }),
       "short by a word, digests mended"},
      {resealed([](const std::string& image) { return image + std::string(4, '\0'); }),
       "a word too many, digests mended"},
      {resealed([](const std::string& image) {
         std::string damaged = image;
         damaged[72] ^= 1;  // the entry count, one off
         return damaged;
       }),
       "an entry count one off, digests mended"},
      {resealed([](const std::string& image) {
         std::string damaged = image;
         const std::uint32_t past = 0xFFFFFFFF;
         std::memcpy(damaged.data() + FirstStatusNumberAt(image), &past, sizeof past);
         return damaged;
       }),
       "a word's status numbered past the shared texts, digests mended"},
  };
  const fs::path cache = folder_.Path() / "lexicon.image";
  // The same cache file is overwritten for each case. Every case must fall back (`fromImage` 0),
  // give the lists' candidates, and leave the undamaged image rewritten.
  for (const Case& c : cases) {
    WriteBytes(cache, c.damage(*image_));
    int fromImage = -1;
    {
      const LexiconPtr lexicon = FromImage(Shipped(), {}, cache, fromImage);
      ASSERT_NE(lexicon, nullptr) << c.why;
      EXPECT_EQ(fromImage, 0) << c.why;
      EXPECT_EQ(Everything(lexicon.get(), *fewCodes_), *fewExpected_) << c.why;
    }
    EXPECT_EQ(ReadBytes(cache), *image_) << c.why << ": the image is written again";
  }
}

TEST_F(LexiconImage, RefusedListsMakeNoHandleAndNoImage) {
  const fs::path cache = folder_.Path() / "lexicon.image";
  struct Case {
    const char* review;
    const char* why;
  };
  const Case cases[] = {
      {"", "an empty list"},
      {"not\ta\tlexicon\n", "a row that does not parse"},
  };
  for (const Case& c : cases) {
    int fromImage = -1;
    const LexiconPtr lexicon = LexiconPtr(tumarly_lexicon_create_imaged(
        c.review, Shipped().source.c_str(), Shipped().frequency.c_str(), Shipped().xinjiang.c_str(),
        nullptr, cache.c_str(), &fromImage));
    EXPECT_EQ(lexicon, nullptr) << c.why;
    // The flag is set to 0 even when no handle is made.
    EXPECT_EQ(fromImage, 0) << c.why;
    EXPECT_FALSE(fs::exists(cache)) << c.why;
    EXPECT_EQ(
        tumarly_lexicon_write_image(c.review, Shipped().source.c_str(), Shipped().frequency.c_str(),
                                    Shipped().xinjiang.c_str(), cache.c_str()),
        0)
        << c.why;
  }
  // A null list is refused, and a null flag pointer is accepted.
  EXPECT_EQ(tumarly_lexicon_create_imaged(nullptr, "", "", "", nullptr, nullptr, nullptr), nullptr);
}

TEST_F(LexiconImage, ListsGivenAsBytesAreReadToTheirLengthOnly) {
  // Each list followed by bytes that are not its own, as a mapped file's page would be.
  const auto padded = [](const std::string& list) { return list + "\nzzz\tnot\tmine"; };
  const std::string review = padded(Shipped().review), source = padded(Shipped().source),
                    frequency = padded(Shipped().frequency), xinjiang = padded(Shipped().xinjiang);
  // Each pointer comes with the unpadded length, so the padding past it must never be read.
  const TumarlyListBytes lists = {
      review.data(),    Shipped().review.size(),    source.data(),   Shipped().source.size(),
      frequency.data(), Shipped().frequency.size(), xinjiang.data(), Shipped().xinjiang.size()};
  const fs::path cache = folder_.Path() / "cache" / "lexicon.image";
  // The same cache twice: the first start reads the lists and writes the image, the second loads
  // that image.
  for (const int expectedFromImage : {0, 1}) {
    int fromImage = -1;
    const LexiconPtr lexicon =
        LexiconPtr(tumarly_lexicon_create_imaged_bytes(&lists, nullptr, cache.c_str(), &fromImage));
    ASSERT_NE(lexicon, nullptr);
    EXPECT_EQ(fromImage, expectedFromImage) << "the lists first, then the image they wrote";
    EXPECT_EQ(Everything(lexicon.get(), *codes_), *expected_);
  }
  EXPECT_EQ(ReadBytes(cache), *image_) << "the image of the same lists as C strings";

  struct Case {
    TumarlyListBytes lists;
    const char* why;
  };
  // The explicit length 5 keeps the NUL inside the string instead of ending the literal there.
  const std::string withNul = std::string("# KZ\0", 5) + Shipped().review;
  const Case refused[] = {
      {{withNul.data(), withNul.size(), source.data(), Shipped().source.size(), frequency.data(),
        Shipped().frequency.size(), xinjiang.data(), Shipped().xinjiang.size()},
       "a NUL inside a list"},
      {{nullptr, 0, source.data(), Shipped().source.size(), frequency.data(),
        Shipped().frequency.size(), xinjiang.data(), Shipped().xinjiang.size()},
       "an absent list"},
      {{review.data(), 0, source.data(), Shipped().source.size(), frequency.data(),
        Shipped().frequency.size(), xinjiang.data(), Shipped().xinjiang.size()},
       "an empty list"},
  };
  for (const Case& c : refused) {
    int fromImage = -1;
    EXPECT_EQ(tumarly_lexicon_create_imaged_bytes(&c.lists, nullptr, nullptr, &fromImage), nullptr)
        << c.why;
    EXPECT_EQ(fromImage, 0) << c.why;
  }
  // A null list block and a null flag pointer both give no handle.
  EXPECT_EQ(tumarly_lexicon_create_imaged_bytes(nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(LexiconImage, AnUnwritableCacheStillGivesTheHandle) {
  // A plain file where the cache folder should be: the image cannot be written.
  WriteBytes(folder_.Path() / "file", "x");
  int fromImage = -1;
  // The cache's parent is a plain file, so no folder can be made there; loading must still succeed
  // from the lists.
  const LexiconPtr lexicon =
      FromImage(Shipped(), {}, folder_.Path() / "file" / "lexicon.image", fromImage);
  ASSERT_NE(lexicon, nullptr);
  EXPECT_EQ(fromImage, 0);
  EXPECT_EQ(Everything(lexicon.get(), *fewCodes_), *fewExpected_);
}

}  // namespace
