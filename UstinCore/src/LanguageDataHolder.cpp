/*
 * Runs the loader once at construction and keeps either its data or its LinguisticError; any other
 * exception propagates out of the constructor.
 */
#include "ustin/LanguageDataHolder.h"

namespace ustin {
namespace {

std::variant<LanguageData, LinguisticError> Attempt(const std::function<LanguageData()>& load) {
  try {
    return load();
  } catch (const LinguisticError& error) {
    return error;
  }
}

}  // namespace

LanguageDataHolder::LanguageDataHolder(const std::function<LanguageData()>& load)
    : outcome_(Attempt(load)) {}

const LanguageDataHolder& languageData() {
  static const LanguageDataHolder holder([] { return LanguageData(); });
  return holder;
}

}  // namespace ustin
