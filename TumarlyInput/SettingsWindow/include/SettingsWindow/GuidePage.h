#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;

namespace tumarly {

class SettingsModel;
class DesktopVersionView;

// The Guide section: the version row with its controls, and a short guide to typing ending
// with a link to the product's website.
class GuidePage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSpacing = 16;

  explicit GuidePage(SettingsModel& model, QWidget* parent = nullptr);

  // The product's website, a build setting.
  static QUrl website();

  DesktopVersionView* version() const { return version_; }
  QLabel* link() const { return link_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void showLink();

  QString linkTitle_;
  DesktopVersionView* version_ = nullptr;
  QLabel* link_ = nullptr;
};

}  // namespace tumarly
