/*
 * Checks that LiteralSpans finds web and e-mail addresses in text and leaves lookalikes alone. It
 * also checks the predicates AddressLocalChar and DottedDomain on single characters and domains.
 * SpanTexts turns each returned span into its substring, so cases compare plain texts, and each
 * case carries a reason that is printed when it fails.
 */
#include <gtest/gtest.h>

#include <vector>

#include "conversion/LiteralSpans.h"

namespace {

using desktop_core::WideText;
using desktop_core::WideView;

std::vector<WideText> SpanTexts(WideView text) {
  std::vector<WideText> texts;
  for (const source_text::LiteralSpan& span : source_text::LiteralSpans(text)) {
    texts.emplace_back(text.substr(span.start, span.end - span.start));
  }
  return texts;
}

TEST(LiteralSpans, AddressesKeptAndLookalikesLeft) {
  struct Case {
    WideView text;
    std::vector<WideText> spans;
    const char* why;
  };
  // An empty expected list means no span at all. These cases pin the edges: a trailing full stop,
  // closing quotes or a comma ends an address, and a prefix counts only when something other than
  // a space follows it.
  const Case cases[] = {
      {u"https://x.kz/a", {u"https://x.kz/a"}, "web address runs to the end"},
      {u"ivan@mail.kz", {u"ivan@mail.kz"}, "e-mail address with a dotted domain"},
      {u"a@b", {}, "domain without a dot"},
      {u"a..b@mail.kz", {}, "two dots in a row in the local part"},
      {u".ivan@mail.kz", {}, "local part begins with a dot"},
      {u"https:// ", {}, "prefix followed directly by a space"},
      {u"https://", {}, "nothing follows the prefix"},
      {u"xhttps://x.kz", {}, "prefix directly after a letter"},
      {u"Жаз: ivan@mail.kz.", {u"ivan@mail.kz"}, "a closing full stop is not part of it"},
      {u"сайт «HTTP://X.KZ/жол» бар", {u"HTTP://X.KZ/жол"}, "prefix in capitals; quotes end it"},
      {u"мекен:https://x.kz", {u"https://x.kz"}, "a colon may come before an address"},
      {u"mailto:ivan@mail.kz бар", {u"mailto:ivan@mail.kz"}, "mailto prefix, one span"},
      {u"ivan@mail.kz,https://x.kz", {u"ivan@mail.kz", u"https://x.kz"}, "two in a row"},
      {u"мен@пошта.қаз", {u"мен@пошта.қаз"}, "Cyrillic local part and domain"},
      {u"a@mail.kz-", {}, "a label ends with a hyphen"},
      {u"сәлем әлем", {}, "neither colon nor at-sign"},
  };
  // The reason string is streamed into the failure message, so a failing row names itself.
  for (const Case& c : cases) {
    EXPECT_EQ(SpanTexts(c.text), c.spans) << c.why;
  }
}

// A combining mark above U+02FF counts as a local-part character, but a spacing accent below that
// range does not. DottedDomain needs at least one dot, no empty label and no leading hyphen, and
// it lets a label end in a combining mark.
TEST(LiteralSpans, LocalCharsAndDottedDomains) {
  EXPECT_TRUE(source_text::AddressLocalChar(u'_'));
  EXPECT_TRUE(source_text::AddressLocalChar(u'\u04D9')) << "Cyrillic letter";
  EXPECT_TRUE(source_text::AddressLocalChar(u'\u0301')) << "combining mark above U+02FF";
  EXPECT_FALSE(source_text::AddressLocalChar(u'\u00B4')) << "spacing accent, no letter";
  EXPECT_FALSE(source_text::AddressLocalChar(u'/'));
  EXPECT_TRUE(source_text::DottedDomain(u"mail.kz"));
  EXPECT_TRUE(source_text::DottedDomain(u"e\u0301.kz")) << "label may end with a mark";
  EXPECT_FALSE(source_text::DottedDomain(u"kz"));
  EXPECT_FALSE(source_text::DottedDomain(u"mail..kz"));
  EXPECT_FALSE(source_text::DottedDomain(u"-mail.kz"));
}

}  // namespace
