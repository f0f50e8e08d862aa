#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace tumarly {

class DesktopOnline;
class UrlOpener;

// The installed version, the download link when a newer release is known and, with
// controls, the "Check for Updates" button with its status line. Redraws whenever the
// client's release or status changes; with no client it shows the installed version only.
class DesktopVersionView : public QWidget {
  Q_OBJECT

 public:
  DesktopVersionView(DesktopOnline* online, UrlOpener& urls, bool showControls,
                     QWidget* parent = nullptr);

  // The bundle's short version, " (", its build number, ")"; a missing value is empty.
  static QString installedVersion();

  QLabel* label() const { return label_; }
  QLabel* version() const { return version_; }
  QLabel* link() const { return link_; }
  QPushButton* button() const { return button_; }
  QLabel* status() const { return status_; }

  // Reads the client again (also called on every change it reports).
  void refresh();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  DesktopOnline* online_;
  UrlOpener& urls_;
  bool showControls_;
  QLabel* label_ = nullptr;
  QLabel* version_ = nullptr;
  QLabel* link_ = nullptr;
  QPushButton* button_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace tumarly
