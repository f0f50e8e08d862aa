#pragma once

#include <array>

#include "conversion/ConversionCandidateCache.h"
#include "conversion/ConversionResult.h"
#include "text_helpers/Script.h"
#include "text_helpers/WideText.h"

namespace desktop_core {
class MappingEngine;
}

// Whole-text conversion: lexicon words first, addresses kept, the rest word by word through
// the mapping engine.
namespace text_conversion {

// Besides these, every unit of the platform's whitespace-and-newline set is a word boundary.
inline constexpr std::array<char16_t, 35> kWordDelimiters = {
    u' ',      u'\t',     u'\r',     u'\n',     u',',      u'.',      u'!',
    u'?',      u';',      u':',      u'\u060C', u'\u061B', u'\u061F', u'(',
    u')',      u'"',      u'-',      u'\'',     u'[',      u']',      u'{',
    u'}',      u'\\',     u'/',      u'\u2018', u'\u2019', u'\u201C', u'\u201D',
    u'\u00AB', u'\u00BB', u'\u2039', u'\u203A', u'\u2014', u'\u2013', u'\u200B'};

// The reason of an issue where two equally good lexicon words are spelt differently.
inline constexpr desktop_core::WideView kLexiconAmbiguityReason =
    u"词库里同一原文对应多个目标拼写，请核对。 / Бір мәтінге бірнеше жазылым сәйкес келеді.";

bool IsWordDelimiter(char16_t unit);
bool IsWordBoundary(char16_t unit);

// Lexicon::ConvertText over candidates that the caller may keep between conversions.
desktop_core::ConversionResult Convert(desktop_core::ConversionCandidateCache& candidates,
                                       const desktop_core::MappingEngine& engine,
                                       desktop_core::WideView text, desktop_core::Script source,
                                       desktop_core::Script target, bool keepLiterals);

}  // namespace text_conversion
