/*
 * Parses the mapping table and holds it, together with the canonical-pair composer, in one Impl.
 * The kernel's tokenizer, renderer and word converter all read from that Impl. ScalarRules is the
 * adapter those kernel templates call for lowering, casing, combining marks and composition, and
 * it reads the SourceText held in the same Impl. Construction throws LinguisticError when either
 * resource is invalid, and every method after that only reads.
 */
#include "ustin/MappingEngine.h"

#include "Fields.h"
#include "KazakhCase.h"
#include "mapping_kernel/Table.h"
#include "mapping_kernel/Tokenizer.h"
#include "mapping_kernel/WordConverter.h"
#include "tumarly_text/Utf.h"

namespace ustin {
namespace {

constexpr const char* kInvalidRowMessage = "Invalid or duplicate mapping row";
constexpr const char* kEmptyMessage = "Empty mapping";

// The module's side of the shared rules: scalars, whole-token lowering in the invariant
// locale, and composition through canonical-pairs.tsv.
class ScalarRules {
 public:
  using String = std::u32string;
  using View = std::u32string_view;

  explicit ScalarRules(const SourceText& sourceText) : sourceText_(sourceText) {}

  void LookupKey(View token, String& key) const { kazakh_case::LowerToken(token, key); }
  String ApplyCase(View rendered, Script script, View typed) const {
    return applyCase(rendered, script, typed);
  }
  bool StartsWithCapital(View text, Script) const {
    return !text.empty() && kazakh_case::IsCapital(text.front());
  }
  bool IsCombiningMark(char32_t c) const { return combiningMark(c); }
  String Compose(View word, Script script) const { return sourceText_.view(word, script).scalars; }
  void AppendLowerForMatching(char32_t c, Script script, String& out) const {
    kazakh_case::AppendLower(c, script, out);
  }
  std::size_t Utf16Length(char32_t c) const { return text_core::Utf16Length(c); }

 private:
  const SourceText& sourceText_;
};

// Each row needs exactly kMappingFieldCount fields, a valid code, non-empty Cyrillic and Latin
// spellings, and three spellings that pass CleanSpelling. A bad row, a repeated code or a table
// with no rows throws.
mapping_kernel::Table<Mapping> ParseMapping(std::u32string_view text) {
  mapping_kernel::Table<Mapping> table;
  for (const std::u32string& line : lines(text)) {
    const std::vector<std::u32string_view> fields = SplitFields(line);
    if (fields.size() != mapping_kernel::kMappingFieldCount) {
      throw LinguisticError::invalid(kInvalidRowMessage);
    }
    Mapping row{std::u32string(fields[1]), std::u32string(fields[2]), std::u32string(fields[3])};
    const bool valid = mapping_kernel::ValidCode(fields[0]) && !row.cyrillic.empty() &&
                       !row.latin.empty() && mapping_kernel::CleanSpelling(fields[1]) &&
                       mapping_kernel::CleanSpelling(fields[2]) &&
                       mapping_kernel::CleanSpelling(fields[3]);
    if (!valid || !table.Add(std::u32string(fields[0]), std::move(row))) {
      throw LinguisticError::invalid(kInvalidRowMessage);
    }
  }
  if (table.Empty()) throw LinguisticError::invalid(kEmptyMessage);
  return table;
}

}  // namespace

// Member order matters here: sourceText is built before rules, which keeps a reference to it.
struct MappingEngine::Impl {
  Impl(std::u32string_view mapping, std::u32string_view canonicalPairs)
      : table(ParseMapping(mapping)), sourceText(canonicalPairs), rules(sourceText) {}

  mapping_kernel::Table<Mapping> table;
  SourceText sourceText;
  ScalarRules rules;
};

// The Impl is held through a shared pointer to const, so it is not changed after construction.
MappingEngine::MappingEngine(std::u32string_view mapping, std::u32string_view canonicalPairs)
    : impl_(std::make_shared<const Impl>(mapping, canonicalPairs)) {}

const std::vector<std::u32string>& MappingEngine::codes() const { return impl_->table.Codes(); }

std::size_t MappingEngine::maxCodeLength() const { return impl_->table.MaxCodeLength(); }

const SourceText& MappingEngine::sourceText() const { return impl_->sourceText; }

std::u32string MappingEngine::render(std::u32string_view text, Script script) const {
  const auto tokens = mapping_kernel::Tokenize(text, impl_->table, impl_->rules);
  return mapping_kernel::RenderTokens(tokens, script, impl_->table, impl_->rules);
}

// With direct, each unit is rendered as a ready token. Otherwise the units are joined and cut into
// tokens again, so codes may span unit borders.
std::u32string MappingEngine::renderUnits(const std::vector<std::u32string>& units, Script script,
                                          bool direct) const {
  if (direct) return mapping_kernel::RenderTokens(units, script, impl_->table, impl_->rules);
  std::u32string joined;
  for (const std::u32string& unit : units) joined += unit;
  return render(joined, script);
}

ConversionResult MappingEngine::convert(std::u32string_view text, Script source,
                                        Script target) const {
  // A converter is built on each call from the shared table and rules, so calls share no converter
  // state.
  const mapping_kernel::WordConverter converter(impl_->table, impl_->rules, source, target);
  return converter.Convert<ConversionResult>(text);
}

}  // namespace ustin
