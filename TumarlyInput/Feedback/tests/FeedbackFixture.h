#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Feedback/ReportIssueWindow.h"
#include "Online/IssueReportForm.h"
#include "OnlineTesting/TestService.h"
#include "SettingsWindowTesting/FakeClipboard.h"
#include "platform/defaults/DefaultsStore.h"

namespace tumarly::testing {

// Generous: the machine may be loaded, and the sanitizers slow everything down.
inline constexpr int kWaitMs = 30'000;

inline bool waitFor(const std::function<bool()>& condition) {
  return QTest::qWaitFor(condition, kWaitMs);
}

// Presses the alert's button with this text; false when it has none.
inline bool press(QMessageBox* alert, const QString& text) {
  if (!alert) return false;
  for (QAbstractButton* button : alert->buttons()) {
    if (button->text() == text) {
      button->click();
      return true;
    }
  }
  return false;
}

// A receipt the service gives for the n-th report.
inline QByteArray receiptBody(int n) {
  return QByteArray("TM-") +
         QByteArray::number(0xA0000000'00000000ULL + unsigned(n), 16).toUpper() + "\n";
}

// The problem-report window over a store file of the test's own and the local HTTPS service:
// what the program has, with the service's address and authority given by constructor.
struct ReportWindowParts {
  QTemporaryDir folder;
  std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "store.sqlite3";
  std::unique_ptr<platform::DefaultsStore> store = std::make_unique<platform::DefaultsStore>(file);
  // The stores of earlier "runs": a send cut off by a restart may still end against its own.
  std::vector<std::unique_ptr<platform::DefaultsStore>> earlierStores;
  FakeClipboard clipboard;
  online_test::TestService service;
  std::vector<std::string> languages{"en"};
  std::unique_ptr<ReportIssueWindow> holder;

  ReportWindowParts() { start(); }

  // The program starting again: a new store object on the same file, a new holder.
  void restart() {
    holder.reset();
    earlierStores.push_back(std::move(store));
    store = std::make_unique<platform::DefaultsStore>(file);
    start();
  }

  IssueReportForm::Options options() {
    IssueReportForm::Options options;
    options.service = service.base();
    options.extraAuthorities = online_test::TestCertificates::get().authority();
    options.osMajor = 12;
    options.preferredLanguages = [this] { return languages; };
    options.clipboard = [this](const QString& text) { return clipboard.copy(text); };
    return options;
  }

 private:
  void start() {
    holder = std::make_unique<ReportIssueWindow>([this](QObject* parent) {
      return std::make_unique<IssueReportForm>(store.get(), options(), parent);
    });
  }
};

}  // namespace tumarly::testing
