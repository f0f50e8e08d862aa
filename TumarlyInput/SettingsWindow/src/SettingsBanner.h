#pragma once

#include <QPixmap>
#include <QWidget>
#include <optional>

#include "Appearance/DesktopAppearance.h"

class QLabel;

namespace tumarly {

// The window's banner: the panorama on navy behind a gradient, the icon, the title and the
// subtitle in white. Read by accessibility as one element.
class SettingsBanner : public QWidget {
 public:
  static constexpr int kHeight = 120;
  static constexpr int kPadding = 24;
  static constexpr int kIconSize = 49;
  static constexpr int kIconRadius = 11;
  static constexpr int kTitlePoints = 30;
  // The panorama is drawn 1.64 banner widths wide, seen through the trailing 0.59.
  static constexpr double kPanoramaWidth = 1.64;
  static constexpr double kPanoramaWindow = 0.59;

  explicit SettingsBanner(QWidget* parent = nullptr);

  QLabel* title() const { return title_; }
  QLabel* subtitle() const { return subtitle_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QPixmap> panorama_;
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
};

}  // namespace tumarly
