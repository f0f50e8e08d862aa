// Every call that changes a lexicon handle, run again and again with its n-th allocation made
// to fail, for n = 0, 1, 2, ... until it no longer reaches one: a call that fails part-way
// must leave the handle exactly as it was, and one that succeeds must leave it as an
// undisturbed call would. A program of its own, since it replaces the global operator new.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "../ShippedData.h"
#include "tumarly.h"

namespace {

// Armed: the allocation numbered `failAt` (counting from 0 while armed) throws.
bool armed = false;
// Because of the short-circuit in Allocate, only allocations made while armed are counted.
long allocations = 0;
// -1 never equals a count, so outside the loop no allocation is made to fail.
long failAt = -1;

void* Allocate(std::size_t size) {
  // The post-increment compares the count before this allocation, so failAt 0 fails the first
  // armed allocation.
  if (armed && allocations++ == failAt) throw std::bad_alloc();
  // Asking for at least one byte means a null from malloc can only mean exhaustion, since
  // malloc(0) may return null.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// The nothrow forms turn the injected bad_alloc into a null result.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
// Every delete form frees with std::free to match the malloc in Allocate; the sized forms ignore
// the size.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

// Passed alone as the other three lists, this header leaves them without words.
const std::string kHeader =
    "# KZLEXICON 2: code\tarabic\tcyrillic\tlatin-draft\tstatus\tprovenance\tpriority\tpinned\n";

// More words under one prefix than a search scans without a precomputed list, so that the
// index's lists of long runs take part.
std::string BuiltInWords() {
  // 26 × 5 "sal"-plus-two-letter words and salem. Priorities come from (a * 7 + b) % 101; for
  // "salaa", 97 * 7 + 97 = 776 gives 69.
  std::string text = kHeader;
  for (char a = 'a'; a <= 'z'; ++a) {
    for (char b : std::string("aeiou")) {
      const std::string tail{a, b};
      text += "sal" + tail + "\tسال\tсал" + tail + "\tsal" + tail + "\treviewed\tsrc\t" +
              std::to_string((a * 7 + b) % 101) + "\n";
    }
  }
  text += "salem\tسالەم\tсәлем\tsälem\treviewed\tsrc\t50\n";
  return text;
}

std::string PersonalWords(const std::string& tag) {
  // The tag changes the Cyrillic spellings, and its byte count picks the last code: "" gives "pa",
  // and "ә", two UTF-8 bytes, gives "pc". The first row alone has priority 9 and pinned 1.
  return kHeader + "salem\tسالەم\tсәлем" + tag + "\tsälem\tuser\tme\t9\t1\n" +
         "salba\tسالبا\tсалба" + tag + "\tsalba\tuser\tme\n" + "p" +
         std::string(1, static_cast<char>('a' + tag.size())) + "\tپ\tп" + tag + "\tp\tuser\tme\n";
}

// Every Handle builds a new lexicon from the same texts and loads phonetic.tsv, so each run of an
// operation starts from the same handle. Copying is deleted so each create has exactly one
// destroy.
struct Handle {
  TumarlyLexicon* lexicon = nullptr;
  Handle() {
    const std::string words = BuiltInWords();
    lexicon =
        tumarly_lexicon_create(words.c_str(), kHeader.c_str(), kHeader.c_str(), kHeader.c_str());
    const std::string table = shipped_data::ReadResource("phonetic.tsv");
    EXPECT_EQ(tumarly_mapping_load(lexicon, table.c_str()), 1);
  }
  ~Handle() { tumarly_lexicon_destroy(lexicon); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
};

// Everything a caller can read back from a handle.
std::string Observed(TumarlyLexicon* lexicon) {
  // The searches, suggestions, conversion, typed words and raw history bytes are joined into one
  // string, so two handles count as alike when their strings match.
  std::string seen;
  std::size_t total = 0;
  for (int personal : {0, 1}) {
    // An empty query with limit 1000 lists the words with and without personal ones, and total
    // receives their count.
    const char* found = tumarly_lexicon_search(lexicon, "", personal, 1000, &total);
    seen += (found != nullptr ? found : "(null)") + std::to_string(total) + "\n";
  }
  for (const char* code : {"s", "sal", "sale", "salem", "salb", "pa", "p"}) {
    for (int script = 0; script < 3; ++script) {
      TumarlySuggestions* list = tumarly_suggest(lexicon, code, script, 1);
      for (std::size_t i = 0; i < tumarly_suggestions_count(list); ++i) {
        seen += std::string(tumarly_suggestion_text(list, i)) + " ";
      }
      tumarly_suggestions_destroy(list);
      seen += "|";
    }
  }
  TumarlyConversion* conversion = tumarly_convert(lexicon, "Сәлем, салба!", 1, 2);
  seen += std::string("\n") + (conversion != nullptr ? tumarly_conversion_text(conversion) : "");
  tumarly_conversion_destroy(conversion);
  const char* typed = tumarly_typed_words(lexicon);
  seen += std::string("\n") + (typed != nullptr ? typed : "(null)");
  std::vector<unsigned char> rows(tumarly_history_size(lexicon));
  tumarly_history_read(lexicon, rows.data(), rows.size());
  seen.append(rows.begin(), rows.end());
  return seen;
}

// The loop below judges success or failure by the call's result alone.
struct Operation {
  const char* name;
  std::function<void(TumarlyLexicon*)> prepare;  // run unarmed
  std::function<int(TumarlyLexicon*)> call;      // its result: non-zero for a change
};

// The list is made unarmed, so only the allocations of tumarly_confirm are counted and made to
// fail. Disarming comes before the list is destroyed.
int ConfirmFirst(TumarlyLexicon* lexicon, const char* code, int script, int across) {
  TumarlySuggestions* list = tumarly_suggest(lexicon, code, script, 1);
  armed = true;
  const int result = tumarly_confirm(lexicon, list, 0, 3, across);
  armed = false;
  tumarly_suggestions_destroy(list);
  return result;
}

// These static texts are built on the first call, before any run arms, and later calls return the
// same vector.
const std::vector<Operation>& Operations() {
  // Texts are made here, never while allocations are counted.
  static const std::string plain = PersonalWords("");
  static const std::string marked = PersonalWords("ә");
  // As many learned words as the history keeps, so that each script recorded evicts one.
  static const std::string full = [] {
    // One unlearned Cyrillic line, then 256 learned lines spread over scripts 0, 1 and 2 by i % 3.
    std::string text = "1\t2\t0\tsaelem\tсәлем\n";
    for (int i = 0; i < 256; ++i) {
      const std::string letters{static_cast<char>('a' + i % 26), static_cast<char>('a' + i / 26)};
      text += std::to_string(i % 3) + "\t3\t1\tw" + letters + "\tw" + letters + "\n";
    }
    return text;
  }();
  static const std::vector<Operation> operations = {
      {"personal words set", [](TumarlyLexicon*) {},
       [](TumarlyLexicon* l) { return tumarly_lexicon_set_personal(l, plain.c_str()); }},
      {"personal words replaced",
       [](TumarlyLexicon* l) { tumarly_lexicon_set_personal(l, plain.c_str()); },
       [](TumarlyLexicon* l) { return tumarly_lexicon_set_personal(l, marked.c_str()); }},
      {"personal words cleared",
       [](TumarlyLexicon* l) { tumarly_lexicon_set_personal(l, plain.c_str()); },
       [](TumarlyLexicon* l) { return tumarly_lexicon_set_personal(l, kHeader.c_str()); }},
      {"typed word in one script",
       [](TumarlyLexicon* l) { tumarly_record_typed_word(l, "salem", "сәлем", 1, 3, 0); },
       [](TumarlyLexicon* l) { return tumarly_record_typed_word(l, "salem", "сәлем", 1, 3, 0); }},
      {"typed word across scripts",
       [](TumarlyLexicon* l) {
         // Two uses bring the count to 2, so the call's third use reaches threshold 3 and learns
         // the word.
         tumarly_record_typed_word(l, "saelem", "сәлем", 1, 3, 1);
         tumarly_record_typed_word(l, "saelem", "сәлем", 1, 3, 1);
       },
       [](TumarlyLexicon* l) { return tumarly_record_typed_word(l, "saelem", "сәлем", 1, 3, 1); }},
      {"typed word across scripts into a full history",
       [](TumarlyLexicon* l) { ASSERT_EQ(tumarly_load_typed_words(l, full.c_str()), 1); },
       [](TumarlyLexicon* l) { return tumarly_record_typed_word(l, "saelem", "сәлем", 1, 3, 1); }},
      {"typed words loaded",
       [](TumarlyLexicon* l) { tumarly_record_typed_word(l, "salem", "сәлем", 1, 3, 0); },
       [](TumarlyLexicon* l) {
         return tumarly_load_typed_words(l, "2\t3\t1\tsalem\tsälem\n1\t1\t0\tsalba\tсалба\n");
       }},
      {"suggestion confirmed", [](TumarlyLexicon*) {},
       [](TumarlyLexicon* l) { return -ConfirmFirst(l, "sal", 1, 1); }},
  };
  return operations;
}

// The handle after the operation ran undisturbed, and before it.
TEST(FailingAllocation, EveryCallChangesAllOrNothing) {
  // For each operation, one undisturbed run records the handle before and after. Then runs with
  // failAt 0, 1, 2 and so on repeat the call until it makes no allocation that fails.
  for (const Operation& operation : Operations()) {
    std::string before;
    std::string after;
    {
      Handle handle;
      operation.prepare(handle.lexicon);
      before = Observed(handle.lexicon);
      // The undisturbed call must report a change, and the change must be visible in Observed.
      ASSERT_NE(operation.call(handle.lexicon), 0) << operation.name;
      after = Observed(handle.lexicon);
      ASSERT_NE(before, after) << operation.name << ": the call should change something";
    }
    long failures = 0;
    for (failAt = 0;; ++failAt) {
      Handle handle;
      operation.prepare(handle.lexicon);
      // The count is reset after prepare, so failAt counts only the call's own allocations.
      allocations = 0;
      // A confirmation arms itself once its list is made.
      const bool confirms = std::string_view(operation.name) == "suggestion confirmed";
      // A confirmation is armed inside ConfirmFirst instead.
      armed = !confirms;
      const int result = operation.call(handle.lexicon);
      armed = false;
      // A count past failAt means allocation failAt was reached and threw. Otherwise the call ran
      // without a failure, and this is the last round.
      const bool failed = allocations > failAt;
      const std::string seen = Observed(handle.lexicon);
      // A success must match the undisturbed result and a failure the state before the call, so a
      // change applied only in part shows either way.
      if (result != 0) {
        EXPECT_EQ(seen, after) << operation.name << ": succeeded with allocation " << failAt
                               << " failing";
      } else {
        EXPECT_EQ(seen, before) << operation.name << ": allocation " << failAt
                                << " failed and the handle changed";
      }
      if (!failed) break;
      ++failures;
      // Stopping at the first failed expectation avoids repeating one fault for every later
      // allocation.
      if (::testing::Test::HasFailure()) break;
    }
    // Resetting means no allocation made after the loop fails.
    failAt = -1;
    // An operation with no injected failure would test nothing.
    EXPECT_GT(failures, 0) << operation.name << " allocates nothing";
    std::printf("%s: %ld allocations failed in turn\n", operation.name, failures);
  }
}

}  // namespace
