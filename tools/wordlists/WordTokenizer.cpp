/*
 * Splits UTF-8 text into runs of letters, marks, digits and surrogates, and keeps only the runs
 * made entirely of Kazakh Cyrillic letters. An accelerator sign between two run units is skipped
 * instead of ending the run.
 */
#include "WordTokenizer.h"

#include <algorithm>

#include "KazakhAlphabet.h"
#include "tumarly_text/CharClass.h"
#include "tumarly_text/Utf.h"

namespace wordlists {
namespace {

using desktop_core::WideText;

constexpr char16_t kAccelerators[] = {u'&', u'_'};

// A surrogate joins the run rather than ending it, so the whole run then fails the Kazakh check
// and no cut-short word comes out.
bool InRun(char16_t unit) {
  // Surrogates are no letters here: Kazakh needs none, and a run holding one is dropped.
  if (text_core::IsSurrogate(unit)) return true;
  return text_core::IsLetter(unit) || text_core::IsNonBase(unit) || text_core::IsDecimalDigit(unit);
}

bool IsAccelerator(char16_t unit) {
  return std::ranges::find(kAccelerators, unit) != std::end(kAccelerators);
}

}  // namespace

std::vector<WideText> KazakhWords(std::string_view utf8) {
  std::vector<WideText> words;
  const auto text = text_core::Utf8ToUtf16(utf8);
  if (!text) return words;
  WideText run;
  auto endRun = [&] {
    if (!run.empty() && std::all_of(run.begin(), run.end(), IsKazakhCyrillicLetter)) {
      words.push_back(run);
    }
    run.clear();
  };
  for (std::size_t i = 0; i < text->size(); ++i) {
    const char16_t unit = (*text)[i];
    if (InRun(unit)) {
      run.push_back(unit);
    } else if (IsAccelerator(unit) && !run.empty() && i + 1 < text->size() &&
               InRun((*text)[i + 1])) {
      // "&" or "_" is skipped only with run units on both sides: "Фа&йл" gives "Файл", while a
      // leading or trailing sign ends the run.
      continue;
    } else {
      endRun();
    }
  }
  // The text's last run has no break after it, so it is flushed here.
  endRun();
  return words;
}

}  // namespace wordlists
