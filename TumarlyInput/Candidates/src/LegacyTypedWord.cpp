/*
 * Converts typed words stored as a JSON array of objects into tab-separated lines for the core.
 * Each object must carry a whole-number script and uses, a string code and text, and a boolean
 * learned. One bad record rejects the whole array.
 */
#include "LegacyTypedWord.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>
#include <vector>

namespace tumarly {
namespace {

// JSON numbers are doubles: only a whole number that an integer holds exactly is one.
std::optional<long long> wholeNumber(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  constexpr double kLimit = 9'007'199'254'740'992.0;  // 2^53, beyond which doubles skip integers
  if (std::trunc(number) != number || std::fabs(number) > kLimit) return std::nullopt;
  // Reached only for whole doubles no larger than 2^53 in magnitude, so the integer is exact.
  return value.toInteger();
}

bool fitsOnOneLine(const QString& field) {
  for (const QChar unit : field) {
    const char16_t u = unit.unicode();
    // Tab separates fields and a line break ends a record, so either one inside a field would
    // shift its line; a NUL would cut the C string.
    if (u == u'\t' || u == u'\n' || u == u'\r' || u == u'\0') return false;
  }
  return true;
}

std::optional<LegacyTypedWord> readRecord(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject object = value.toObject();
  const QJsonValue code = object.value(QStringLiteral("code"));
  const QJsonValue text = object.value(QStringLiteral("text"));
  const QJsonValue learned = object.value(QStringLiteral("learned"));
  const std::optional<long long> script = wholeNumber(object.value(QStringLiteral("script")));
  const std::optional<long long> uses = wholeNumber(object.value(QStringLiteral("uses")));
  if (!script || !uses || !code.isString() || !text.isString() || !learned.isBool()) {
    return std::nullopt;
  }
  if (!fitsOnOneLine(code.toString()) || !fitsOnOneLine(text.toString())) return std::nullopt;
  return LegacyTypedWord{*script, code.toString().toStdString(), text.toString().toStdString(),
                         *uses, learned.toBool()};
}

}  // namespace

std::optional<std::string> legacyTypedWordText(std::string_view json) {
  // Empty input is refused before the parser runs.
  if (json.empty() || json.size() > kLegacyTypedWordsMaxBytes) return std::nullopt;
  QJsonParseError error;
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
  if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
  std::string joined;
  for (const QJsonValue& value : document.array()) {
    const std::optional<LegacyTypedWord> word = readRecord(value);
    if (!word) return std::nullopt;
    // For example, script 2, uses 3, learned true, code "ab" and text "x" become "2", TAB, "3",
    // TAB, "1", TAB, "ab", TAB, "x" and a newline.
    joined += std::to_string(word->script) + '\t' + std::to_string(word->uses) + '\t' +
              (word->learned ? '1' : '0') + '\t' + word->code + '\t' + word->text + '\n';
  }
  // An empty array yields an empty text, which the caller still hands to the core.
  return joined;
}

}  // namespace tumarly
