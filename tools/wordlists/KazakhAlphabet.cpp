#include "KazakhAlphabet.h"

#include <algorithm>
#include <array>

namespace wordlists {
namespace {

constexpr char16_t kRussianFirst = u'\u0410';  // А
constexpr char16_t kRussianLast = u'\u044F';   // я

// Ё ё and the nine Kazakh letters, both cases; sorted for the search.
constexpr std::array<char16_t, 20> kOtherLetters = {
    u'\u0401', u'\u0406', u'\u0451', u'\u0456', u'\u0492', u'\u0493', u'\u049A',
    u'\u049B', u'\u04A2', u'\u04A3', u'\u04AE', u'\u04AF', u'\u04B0', u'\u04B1',
    u'\u04BA', u'\u04BB', u'\u04D8', u'\u04D9', u'\u04E8', u'\u04E9',
};
static_assert(std::is_sorted(kOtherLetters.begin(), kOtherLetters.end()));

}  // namespace

bool IsKazakhCyrillicLetter(char16_t unit) {
  if (unit >= kRussianFirst && unit <= kRussianLast) return true;
  return std::binary_search(kOtherLetters.begin(), kOtherLetters.end(), unit);
}

}  // namespace wordlists
