/*
 * Finds web and e-mail addresses in composed text so that conversion can copy them unchanged.
 * LiteralSpans walks the text once, trying a prefixed web address and then an e-mail address at
 * each unit. Each match moves the scan past its end, and that end becomes the floor d, so an
 * e-mail local part cannot reach back into an earlier span and spans never overlap. The small
 * character tests decide where an address may start, which units it may hold and where it stops.
 */
#include "conversion/LiteralSpans.h"

#include <algorithm>
#include <optional>

#include "text_helpers/TextPlatform.h"
#include "tumarly_text/CharClass.h"

namespace source_text {
namespace {

using desktop_core::WideView;

template <std::size_t N>
bool OneOf(char16_t unit, const std::array<char16_t, N>& units) {
  return std::find(units.begin(), units.end(), unit) != units.end();
}

bool AsciiLetterOrDigit(char16_t unit) {
  return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'z') ||
         (unit >= u'A' && unit <= u'Z');
}

bool LetterOrDigit(char16_t unit) {
  // ASCII uses fixed ranges; other units rely on the platform's letter and decimal-digit classes.
  if (unit < 0x80) return AsciiLetterOrDigit(unit);
  return text_core::IsLetter(unit) || text_core::IsDecimalDigit(unit);
}

// Only marks beyond the spacing modifiers may sit inside an address.
bool AddressMark(char16_t unit) { return unit > 0x2FF && text_core::IsNonBase(unit); }

bool DomainChar(char16_t unit) {
  return LetterOrDigit(unit) || AddressMark(unit) || unit == u'-' || unit == u'.';
}

bool MayStartAfter(char16_t unit) { return EndsAddress(unit) || OneOf(unit, kAddressOpeners); }

// A prefixed address at c, running to the first unit that ends an address.
std::optional<LiteralSpan> WebAddressAt(WideView text, std::size_t c, std::size_t d) {
  const char16_t unit = text[c];
  if (unit != u'h' && unit != u'H' && unit != u'm' && unit != u'M') return std::nullopt;
  if (c != d && !MayStartAfter(text[c - 1])) return std::nullopt;
  for (WideView prefix : kAddressPrefixes) {
    const std::size_t runStart = c + prefix.size();
    // A prefix that reaches the end of the text leaves no room for an address body.
    if (runStart >= text.size()) continue;
    if (!text_platform::EqualIgnoringCase(text.substr(c, prefix.size()), prefix)) continue;
    std::size_t runEnd = runStart;
    while (runEnd < text.size() && !EndsAddress(text[runEnd])) ++runEnd;
    if (runEnd == runStart) return std::nullopt;
    return LiteralSpan{c, runEnd};
  }
  return std::nullopt;
}

// The local part must be non-empty with no leading, trailing or doubled dot: "a.b" passes, ".a"
// and "a..b" fail.
bool ValidLocalPart(WideView local) {
  return !local.empty() && local.front() != u'.' && local.back() != u'.' &&
         local.find(u"..") == WideView::npos;
}

// An e-mail address around the at-sign at c; its local part never reaches back before d.
std::optional<LiteralSpan> EmailAddressAt(WideView text, std::size_t c, std::size_t d) {
  if (text[c] != u'@') return std::nullopt;
  // The local part grows leftward over allowed units but never past d, the end of the previous
  // span.
  std::size_t start = c;
  while (start > d && AddressLocalChar(text[start - 1])) --start;
  std::size_t end = c + 1;
  while (end < text.size() && DomainChar(text[end])) ++end;
  // A full stop after the address ends the sentence, not the domain.
  while (end > c + 1 && text[end - 1] == u'.') --end;
  if (!ValidLocalPart(text.substr(start, c - start))) return std::nullopt;
  // At least two labels are needed, so "a@localhost" is not an address.
  if (!DottedDomain(text.substr(c + 1, end - c - 1))) return std::nullopt;
  return LiteralSpan{start, end};
}

bool DomainLabel(WideView label) {
  if (label.empty() || !LetterOrDigit(label.front())) return false;
  const char16_t last = label.back();
  // A label starts with a letter or digit and may end with one or with a mark beyond the spacing
  // modifiers.
  return LetterOrDigit(last) || (last >= 0x80 && AddressMark(last));
}

}  // namespace

bool EndsAddress(char16_t unit) {
  // Control units and space, the spaces U+2000..U+200B, and the listed spaces, quotes, brackets
  // and separators all end an address.
  return unit <= 0x20 || (unit >= 0x2000 && unit <= 0x200B) || OneOf(unit, kAddressEnders);
}

std::vector<LiteralSpan> LiteralSpans(WideView text) {
  std::vector<LiteralSpan> spans;
  // Every prefix holds a colon and every e-mail address an at-sign, so text with neither cannot
  // hold a span.
  if (text.find(u':') == WideView::npos && text.find(u'@') == WideView::npos) return spans;
  std::size_t lastEnd = 0;
  std::size_t c = 0;
  while (c < text.size()) {
    std::optional<LiteralSpan> span = WebAddressAt(text, c, lastEnd);
    if (!span) span = EmailAddressAt(text, c, lastEnd);
    if (span) {
      spans.push_back(*span);
      // Resuming at the span's end keeps spans apart and sets the floor for the next local part.
      c = lastEnd = span->end;
    } else {
      ++c;
    }
  }
  return spans;
}

bool AddressLocalChar(char16_t unit) {
  if (unit < 0x80)
    return AsciiLetterOrDigit(unit) || WideView(u".%+-_'").find(unit) != WideView::npos;
  // Beyond ASCII: base letters, decimal digits, and marks beyond the spacing modifiers.
  return (text_core::IsLetter(unit) && !text_core::IsNonBase(unit)) ||
         text_core::IsDecimalDigit(unit) || AddressMark(unit);
}

bool DottedDomain(WideView text) {
  std::size_t labels = 0;
  std::size_t start = 0;
  // Splits at each dot; an empty label from a leading, trailing or doubled dot fails, and
  // "mail.example.org" counts three labels.
  while (true) {
    const std::size_t dot = text.find(u'.', start);
    const WideView label = text.substr(start, dot == WideView::npos ? WideView::npos : dot - start);
    if (!DomainLabel(label)) return false;
    ++labels;
    if (dot == WideView::npos) break;
    start = dot + 1;
  }
  return labels >= 2;
}

}  // namespace source_text
