/*
 * Turns the user's keyboard choices into compact JSON and back with Qt's JSON classes, and
 * resolves which layout applies to a script. decode is all-or-nothing: one malformed entry rejects
 * the whole text. Layer lengths are not checked while decoding. So choice is where a custom layout
 * that is missing or incomplete falls back to phonetic, and activeLayout relies on choice before
 * every lookup it makes.
 */
#include "Settings/DesktopKeyboardPreferences.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <charconv>

#include "tumarly_text/Utf.h"

namespace tumarly {
namespace {

constexpr const char* kChoices = "choices";
constexpr const char* kCustom = "custom";
constexpr const char* kDirect = "direct";
constexpr const char* kNormal = "normal";
constexpr const char* kShift = "shift";

// A script key in decimal: an optional minus sign and digits, nothing else.
std::optional<int> ScriptKey(const QString& key) {
  const QByteArray bytes = key.toUtf8();
  int value = 0;
  const char* end = bytes.constData() + bytes.size();
  const auto [stop, error] = std::from_chars(bytes.constData(), end, value);
  // from_chars takes a leading minus but no plus sign or spaces, and the stop check refuses
  // trailing text. So "3" and "-1" pass, while "+3", " 3", "3x" and a number beyond int give
  // nothing.
  if (bytes.isEmpty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<std::vector<std::string>> Bindings(const QJsonValue& value) {
  // Any non-string element rejects the array. Its length is not checked, so a short layer decodes
  // and is left for isComplete to judge.
  if (!value.isArray()) return std::nullopt;
  std::vector<std::string> out;
  for (const QJsonValue item : value.toArray()) {
    if (!item.isString()) return std::nullopt;
    out.push_back(item.toString().toStdString());
  }
  return out;
}

std::optional<QJsonArray> BindingArray(const std::vector<std::string>& bindings) {
  QJsonArray out;
  for (const std::string& binding : bindings) {
    // Invalid UTF-8 is refused rather than handed to QString, whose UTF-8 conversion would replace
    // the bad bytes and so store a different binding.
    if (!text_core::Utf8ToUtf16(binding)) return std::nullopt;
    out.append(QString::fromStdString(binding));
  }
  return out;
}

}  // namespace

DesktopKeyboardLayout::Choice DesktopKeyboardPreferences::choice(Script script) const {
  const int number = static_cast<int>(text_core::RawValue(script));
  const auto chosen = choices.find(number);
  if (chosen == choices.end()) return DesktopKeyboardLayout::Choice::phonetic;
  if (chosen->second != DesktopKeyboardLayout::Choice::custom) return chosen->second;
  // A custom choice counts only with a complete layout under the same script number; otherwise the
  // script types phonetically.
  const auto layout = custom.find(number);
  if (layout == custom.end() || !layout->second.isComplete())
    return DesktopKeyboardLayout::Choice::phonetic;
  return DesktopKeyboardLayout::Choice::custom;
}

const DesktopKeyboardLayout* DesktopKeyboardPreferences::activeLayout(Script script) const {
  const int number = static_cast<int>(text_core::RawValue(script));
  switch (choice(script)) {
    case DesktopKeyboardLayout::Choice::phonetic:
      return nullptr;
    case DesktopKeyboardLayout::Choice::regional:
      // The regional list is indexed by the script's raw number, and at throws if the number lies
      // beyond the list.
      return &DesktopKeyboardLayout::regionalLayouts().at(static_cast<std::size_t>(number));
    case DesktopKeyboardLayout::Choice::custom:
      // choice has already confirmed that this entry exists and is complete, so the lookup cannot
      // miss.
      return &custom.at(number);
  }
  return nullptr;
}

std::optional<DesktopKeyboardPreferences> DesktopKeyboardPreferences::decode(
    std::string_view json) {
  QJsonParseError error{};
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject root = document.object();
  const QJsonValue choices = root.value(kChoices);
  const QJsonValue custom = root.value(kCustom);
  // A missing member reads as undefined, not as an object, so both members must be present.
  if (!choices.isObject() || !custom.isObject()) return std::nullopt;

  DesktopKeyboardPreferences out;
  const QJsonObject choiceObject = choices.toObject();
  for (auto it = choiceObject.begin(); it != choiceObject.end(); ++it) {
    const std::optional<int> script = ScriptKey(it.key());
    // One bad key or value rejects the whole document rather than dropping just that entry.
    if (!script || !it.value().isString()) return std::nullopt;
    const std::optional<DesktopKeyboardLayout::Choice> choice =
        choiceFromRaw(it.value().toString().toStdString());
    if (!choice) return std::nullopt;
    out.choices[*script] = *choice;
  }
  const QJsonObject customObject = custom.toObject();
  for (auto it = customObject.begin(); it != customObject.end(); ++it) {
    const std::optional<int> script = ScriptKey(it.key());
    if (!script || !it.value().isObject()) return std::nullopt;
    const QJsonObject layout = it.value().toObject();
    const QJsonValue direct = layout.value(kDirect);
    std::optional<std::vector<std::string>> normal = Bindings(layout.value(kNormal));
    std::optional<std::vector<std::string>> shift = Bindings(layout.value(kShift));
    // Members other than these three are ignored. direct must be a JSON boolean, not a number or a
    // string.
    if (!direct.isBool() || !normal || !shift) return std::nullopt;
    out.custom[*script] = {direct.toBool(), std::move(*normal), std::move(*shift)};
  }
  return out;
}

std::optional<std::string> DesktopKeyboardPreferences::encode() const {
  QJsonObject choiceObject;
  for (const auto& [script, choice] : choices)
    choiceObject.insert(QString::number(script),
                        QString::fromUtf8(rawValue(choice).data(), rawValue(choice).size()));
  QJsonObject customObject;
  for (const auto& [script, layout] : custom) {
    const std::optional<QJsonArray> normal = BindingArray(layout.normal);
    const std::optional<QJsonArray> shift = BindingArray(layout.shift);
    if (!normal || !shift) return std::nullopt;
    customObject.insert(
        QString::number(script),
        QJsonObject{{kDirect, layout.direct}, {kNormal, *normal}, {kShift, *shift}});
  }
  const QJsonObject root{{kChoices, choiceObject}, {kCustom, customObject}};
  // Produces text such as
  // {"choices":{"1":"custom"},"custom":{"1":{"direct":false,"normal":[...],"shift":[...]}}}, which
  // decode reads back.
  return QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace tumarly
