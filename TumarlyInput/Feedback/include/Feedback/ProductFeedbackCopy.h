#pragma once

#include <QString>

#include "Settings/DictationCopy.h"

namespace tumarly {

// Every text of the product-improvement page in one of the program's three languages.
struct ProductFeedbackCopy {
  QString problemButton;
  QString participationSwitch;
  QString participationNote;
  QString sharingSwitch;
  QString previewButton;
  QString exportButton;
  QString sendButton;
  QString participationTitle;
  QString participationMessage;
  QString participationConfirm;
  QString sharingTitle;
  QString sharingMessage;
  QString sharingConfirm;
  QString cancel;
  QString reportTitle;
  QString reportDone;
  QString exportFailedTitle;
  QString sending;
  QString sendFailed;
  QString sent;
  QString nothingToSend;

  // The same in every language.
  static constexpr const char* kOk = "OK";
  static constexpr const char* kExportName = "Tumarly-Product-Report.json";

  static ProductFeedbackCopy of(DictationCopy::Language language);
  // The note under the sharing switch, naming the host the summaries go to.
  static QString sharingNote(DictationCopy::Language language, const QString& host);
};

}  // namespace tumarly
