#pragma once

#include <functional>
#include <variant>

#include "ustin/LanguageData.h"
#include "ustin/Types.h"

namespace ustin {

// Keeps the outcome of the one attempt to load the language data: the data or the error.
// A failure is never retried; every reader must check for it.
class LanguageDataHolder {
 public:
  explicit LanguageDataHolder(const std::function<LanguageData()>& load);

  const LanguageData* data() const { return std::get_if<LanguageData>(&outcome_); }
  const LinguisticError* error() const { return std::get_if<LinguisticError>(&outcome_); }

 private:
  std::variant<LanguageData, LinguisticError> outcome_;
};

// The process-wide holder, which loads from the module's bundle on first use.
const LanguageDataHolder& languageData();

}  // namespace ustin
