#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "text_helpers/WideText.h"

namespace source_text {

// A passage copied unchanged by conversion: a web or e-mail address. Units of the composed
// source text, end exclusive.
struct LiteralSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const LiteralSpan&) const = default;
};

// Besides these, every unit up to U+0020 and every unit in U+2000..U+200B ends an address.
inline constexpr std::array<char16_t, 29> kAddressEnders = {
    u'\u0085', u'\u00A0', u'\u1680', u'\u2028', u'\u2029', u'\u202F', u'\u205F', u'\u3000',
    u'<',      u'>',      u'"',      u'\u201C', u'\u201D', u'\u2018', u'\u2019', u'\u00AB',
    u'\u00BB', u'\u2039', u'\u203A', u'\u3008', u'\u3009', u'\u300A', u'\u300B', u'\u300C',
    u'\u300D', u'\u3010', u'\u3011', u'\u3001', u'\u3002'};

// Units after which an address may begin, besides those that end one.
inline constexpr std::array<char16_t, 16> kAddressOpeners = {
    u'(', u'[', u'{', u'=',      u'\'',     u'.',      u',',      u':',
    u';', u'!', u'?', u'\u060C', u'\u061B', u'\u061F', u'\u2014', u'\u2013'};

// Tried in this order, without regard to case.
inline constexpr std::array<desktop_core::WideView, 3> kAddressPrefixes = {u"https://", u"http://",
                                                                           u"mailto:"};

bool EndsAddress(char16_t unit);

// Web and e-mail addresses of `text`, in text order, not overlapping.
std::vector<LiteralSpan> LiteralSpans(desktop_core::WideView text);

// A unit allowed in the local part of an e-mail address.
bool AddressLocalChar(char16_t unit);

// Two or more non-empty dot-separated labels, each beginning and ending with a letter or digit.
bool DottedDomain(desktop_core::WideView text);

}  // namespace source_text
