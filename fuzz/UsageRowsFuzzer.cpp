// Stored usage rows through the flat interface: rows that load read back byte for byte,
// refused rows change nothing, and learning from loaded rows keeps them valid.
#include <vector>

#include "FuzzCheck.h"
#include "tumarly.h"

using fuzz_check::Check;

namespace {

constexpr const char* kHeader =
    "# KZLEXICON 2: code\tarabic\tcyrillic\tlatin-draft\tstatus\tprovenance\tpriority\tpinned\n"
    "salem\tسالەم\tсәлем\tsälem\treviewed\tsrc\t5\n";

TumarlyLexicon* Handle() {
  // Created once from the same text for all four arguments and shared by every input, so its state
  // carries over from one input to the next.
  static TumarlyLexicon* const lexicon = tumarly_lexicon_create(kHeader, kHeader, kHeader, kHeader);
  return lexicon;
}

std::vector<unsigned char> Rows(TumarlyLexicon* lexicon) {
  // Sized from the stored rows; when there are none, the read is skipped and an empty vector is
  // returned.
  std::vector<unsigned char> rows(tumarly_history_size(lexicon));
  if (!rows.empty()) {
    Check(tumarly_history_read(lexicon, rows.data(), rows.size()) == 1, "rows read back");
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TumarlyLexicon* lexicon = Handle();
  // Clears what earlier inputs taught the shared handle before this input's rows are taken as the
  // baseline.
  tumarly_reset_learning(lexicon);
  const std::vector<unsigned char> before = Rows(lexicon);
  if (tumarly_history_load(lexicon, data, size) == 0) {
    Check(Rows(lexicon) == before, "refused rows change nothing");
    return 0;
  }
  const std::vector<unsigned char> loaded = Rows(lexicon);
  // Accepted rows must read back byte for byte as they were given.
  Check(loaded == std::vector<unsigned char>(data, data + size), "rows read back as stored");

  TumarlySuggestions* list = tumarly_suggest(lexicon, "sal", 1, 1);
  // Confirms the first suggestion only when there is one, so that learning changes the stored
  // rows.
  if (tumarly_suggestions_count(list) > 0) tumarly_confirm(lexicon, list, 0, 3, 1);
  tumarly_suggestions_destroy(list);
  const std::vector<unsigned char> learned = Rows(lexicon);
  // The rows written after learning must be accepted by the same loader.
  Check(tumarly_history_load(lexicon, learned.data(), learned.size()) == 1,
        "rows after learning load again");
  return 0;
}
