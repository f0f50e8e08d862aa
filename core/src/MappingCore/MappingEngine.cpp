/*
 * Loads the tab-separated phonetic mapping table from UTF-8 text. Lookups, tokenizing, rendering,
 * conversion and code spelling hand that table and the WideRules policy to the mapping_kernel
 * templates. WideRules fixes how those templates treat text here: UTF-16 units lowered one at a
 * time, case restored by ApplyCase, and composition through source_text. LoadStream builds a fresh
 * table and replaces table_ only when every row parsed and at least one row exists, so a failed
 * load keeps the previous table.
 */
#include "MappingCore/MappingEngine.h"

#include <sstream>
#include <string>

#include "CandidateBridge/CandidateDetail.h"
#include "CandidateBridge/SourceText.h"
#include "CandidateBridge/TextPlatform.h"
#include "mapping_kernel/CodeSpeller.h"
#include "mapping_kernel/Renderer.h"
#include "mapping_kernel/Tokenizer.h"
#include "mapping_kernel/WordConverter.h"
#include "tumarly_text/CharClass.h"
#include "tumarly_text/Utf.h"

namespace desktop_core {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char16_t kInvalidRowMessage[] = u"Invalid or duplicate mapping row ";
constexpr char16_t kEmptyMessage[] = u"Mapping file is empty";
constexpr char16_t kUnreadableMessage[] = u"Mapping file could not be read";

// The case rule on wide text, one unit at a time.
WideText ApplyCase(WideView rendered, Script script, WideView token) {
  WideText cased(rendered);
  // Arabic script has no case, and with an empty rendering or token there is nothing to follow.
  if (cased.empty() || script == Script::arabic || token.empty()) return cased;
  // A token whose first unit is already lowercase leaves the rendering as produced.
  if (text_platform::LowerUnit(token.front()) == token.front()) return cased;
  bool holdsLowerAscii = false;
  for (char16_t unit : token) holdsLowerAscii = holdsLowerAscii || (unit >= u'a' && unit <= u'z');
  // For example, token "Sh" holds lowercase ASCII, so only the first rendered unit is raised,
  // while "SH" raises the whole rendering. Lowercase letters outside a..z do not count.
  const std::size_t raised = holdsLowerAscii ? 1 : cased.size();
  for (std::size_t i = 0; i < raised; ++i) cased[i] = text_platform::UpperUnit(cased[i], script);
  return cased;
}

// The library's side of the shared rules: UTF-16 units, each lowered alone, and the
// built-in composition pairs.
struct WideRules {
  using String = WideText;
  using View = WideView;

  void LookupKey(View token, String& key) const {
    key.assign(token);
    // The key is the token lowered unit by unit without regard to script, so "SH" and "sh" look up
    // the same row.
    text_platform::ChangeCase(key, key.size(), false);
  }
  String ApplyCase(View rendered, Script script, View typed) const {
    return desktop_core::ApplyCase(rendered, script, typed);
  }
  bool StartsWithCapital(View text, Script script) const {
    // The text starts with a capital when lowering its first unit in the script changes it.
    return !text.empty() && text_platform::LowerUnit(text.front(), script) != text.front();
  }
  // Units below U+0300 never count as combining marks.
  bool IsCombiningMark(char16_t unit) const { return unit >= 0x300 && text_core::IsNonBase(unit); }
  String Compose(View word, Script script) const {
    return source_text::ForMatching(word, script).text;
  }
  void AppendLowerForMatching(char16_t unit, Script script, String& out) const {
    out.push_back(text_platform::LowerUnit(unit, script));
  }
  std::size_t Utf16Length(char16_t) const { return 1; }
};

constexpr WideRules kRules;

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  // Every tab splits, and empty fields are kept, so "a\t\tb" gives "a", "" and "b".
  for (std::size_t tab = line.find('\t'); tab != std::string_view::npos;
       tab = line.find('\t', start)) {
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

// One row of the table, or nothing when the row is bad.
std::optional<std::pair<WideText, Mapping>> ParseRow(std::string_view line) {
  const std::vector<std::string_view> fields = SplitFields(line);
  if (fields.size() != mapping_kernel::kMappingFieldCount) return std::nullopt;
  WideText decoded[mapping_kernel::kMappingFieldCount];
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Invalid UTF-8 decodes to empty text, which the checks below reject for the code, Cyrillic
    // and Latin fields.
    decoded[i] = text_core::Utf8ToUtf16(fields[i]).value_or(WideText());
  }
  Mapping row{decoded[1], decoded[2], decoded[3]};
  // The Arabic field may be legitimately empty; a non-empty field that decoded to nothing was
  // invalid UTF-8.
  const bool arabicLost = !fields[3].empty() && row.arabic.empty();
  if (!mapping_kernel::ValidCode(WideView(decoded[0])) || row.cyrillic.empty() ||
      row.latin.empty() || arabicLost || !mapping_kernel::CleanSpelling(WideView(row.cyrillic)) ||
      !mapping_kernel::CleanSpelling(WideView(row.latin)) ||
      !mapping_kernel::CleanSpelling(WideView(row.arabic))) {
    return std::nullopt;
  }
  return std::make_pair(std::move(decoded[0]), std::move(row));
}

void Report(WideText* error, WideText message) {
  if (error != nullptr) *error = std::move(message);
}

}  // namespace

bool MappingEngine::LoadText(std::string_view utf8, WideText* error) {
  std::istringstream stream{std::string(utf8)};
  return LoadStream(stream, error);
}

bool MappingEngine::LoadStream(std::istream& stream, WideText* error) {
  mapping_kernel::Table<Mapping> table;
  std::string line;
  std::size_t number = 0;
  try {
    while (std::getline(stream, line)) {
      ++number;
      std::string_view text(line);
      // A byte order mark is removed only from the first line.
      if (number == 1 && text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
      // A trailing CR is removed so that files with CRLF line ends parse the same way.
      if (text.ends_with('\r')) text.remove_suffix(1);
      // Blank and comment lines are skipped but still counted, so error numbers match the file's
      // lines.
      if (text.empty() || text.front() == '#') continue;
      auto row = ParseRow(text);
      // A row that fails to parse and a row the table refuses get the same message.
      if (!row || !table.Add(std::move(row->first), std::move(row->second))) {
        WideText message(kInvalidRowMessage);
        // The message ends with the line number, e.g. "... row 7".
        candidate_detail::AppendDecimal(message, number);
        Report(error, std::move(message));
        return false;
      }
    }
  } catch (const std::ios_base::failure&) {
    // A stream that throws on failure is turned into badbit, so both failure paths reach the same
    // check below.
    stream.setstate(std::ios_base::badbit);
  }
  // A read that failed part-way would leave a table cut short.
  if (stream.bad()) {
    Report(error, kUnreadableMessage);
    return false;
  }
  // A file with only comments or blank lines counts as empty.
  if (table.Empty()) {
    Report(error, kEmptyMessage);
    return false;
  }
  table_ = std::move(table);
  return true;
}

bool MappingEngine::IsCode(WideView text) const {
  WideText key;
  kRules.LookupKey(text, key);
  // Codes are matched with the same lowered key the tokenizer uses, so the case of `text` does not
  // matter.
  return table_.Find(key) != nullptr;
}

std::vector<WideText> MappingEngine::Codes() const { return table_.Codes(); }

std::vector<WideText> MappingEngine::Tokenize(WideView text) const {
  return mapping_kernel::Tokenize(text, table_, kRules);
}

WideText MappingEngine::RenderTokens(const std::vector<WideText>& tokens, Script script) const {
  return mapping_kernel::RenderTokens(tokens, script, table_, kRules);
}

WideText MappingEngine::Render(WideView text, Script script) const {
  // Rendering is tokenizing followed by rendering the tokens.
  return RenderTokens(Tokenize(text), script);
}

ConversionResult MappingEngine::Convert(WideView text, Script source, Script target) const {
  const mapping_kernel::WordConverter converter(table_, kRules, source, target);
  return converter.Convert<ConversionResult>(text);
}

std::optional<WideText> MappingEngine::CodeFor(WideView cyrillicWord) const {
  // The word must begin with a Cyrillic word character; combining marks are allowed only after it.
  if (cyrillicWord.empty() || !mapping_kernel::WordChar(cyrillicWord.front(), Script::cyrillic)) {
    return std::nullopt;
  }
  for (char16_t unit : cyrillicWord) {
    if (!mapping_kernel::WordChar(unit, Script::cyrillic) && !kRules.IsCombiningMark(unit)) {
      return std::nullopt;
    }
  }
  const mapping_kernel::WordConverter reader(table_, kRules, Script::cyrillic, Script::cyrillic);
  mapping_kernel::WordReading<WideText> reading = reader.Read(cyrillicWord);
  // A reading the converter marks as doubtful yields no code rather than a guess.
  if (reading.doubtful) return std::nullopt;
  // Each token is replaced by its lowered lookup key before spelling; the copy keeps LookupKey
  // from reading the string it is assigning to.
  for (WideText& code : reading.tokens) kRules.LookupKey(WideText(code), code);
  return mapping_kernel::SpellCode(reading.tokens, table_, kRules);
}

}  // namespace desktop_core
