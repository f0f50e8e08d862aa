/*
 * Keeps a report awaiting delivery as its delivery id and exact body: encode writes compact JSON
 * with the body in base64, and decode accepts only a well-formed record whose id is a lowercase
 * UUID, because the id is sent as a request header.
 */
#include "Online/PendingIssue.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <algorithm>

namespace tumarly {
namespace {

constexpr std::size_t kUuidLength = 36;

bool LowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string MakeLowerCaseUuid() {
  // Lowercased so IsLowerCaseUuid accepts it.
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
}

// Exactly 36 characters, hyphens at 8, 13, 18 and 23 and lowercase hex elsewhere, so an uppercase
// UUID is refused.
bool IsLowerCaseUuid(std::string_view text) {
  if (text.size() != kUuidLength) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? text[i] != '-' : !LowerHex(text[i])) return false;
  }
  return true;
}

std::optional<PendingIssue> PendingIssue::decode(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(
      QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  const QJsonValue id = object.value("id");
  const QJsonValue body = object.value("body");
  if (!id.isString() || !body.isString()) return std::nullopt;
  const QByteArray base64 = body.toString().toLatin1();
  // Base64 whose length is not a multiple of four is refused here; bad characters are refused by
  // AbortOnBase64DecodingErrors.
  if (base64.size() % 4 != 0 || body.toString().size() != base64.size()) return std::nullopt;
  const auto decoded =
      QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  PendingIssue pending{id.toString().toStdString(), decoded.decoded.toStdString()};
  // The id goes into a request header: nothing but our own UUIDs.
  if (!IsLowerCaseUuid(pending.id)) return std::nullopt;
  return pending;
}

std::string PendingIssue::encode() const {
  QJsonObject object;
  object.insert(
      "body",
      QString::fromLatin1(QByteArray(body.data(), static_cast<qsizetype>(body.size())).toBase64()));
  object.insert("id", QString::fromStdString(id));
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace tumarly
