#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "SettingsWindow/SettingsSection.h"

namespace platform {
class DesktopAppearanceWatch;
}

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace tumarly {

class SettingsModel;
class SectionButton;
class DesktopVersionView;

// The settings window's content: the banner, the bar of section buttons, the chosen
// section's page in a scrolling area and the footer. Owns its model.
class SettingsView : public QWidget {
  Q_OBJECT

 public:
  using Section = SettingsSection;

  // Layout figures, in logical pixels.
  static constexpr int kBannerHeight = 120;
  static constexpr int kPageMaximumWidth = 750;
  static constexpr int kPagePadding = 22;

  SettingsView(std::unique_ptr<SettingsModel> model,
               std::map<SettingsSection, SettingsPageFactory> pages, QWidget* parent = nullptr);
  ~SettingsView() override;

  SettingsModel& model() const { return *model_; }
  bool preview() const;

  Section section() const { return section_; }
  // Shows a section's page from its top, built afresh.
  void setSection(Section section);
  SectionButton* sectionButton(Section section) const;
  // The page shown now; null for a section with no page.
  QWidget* page() const { return page_; }
  QScrollArea* scrollArea() const { return scroll_; }
  DesktopVersionView* footerVersion() const { return footerVersion_; }

  // An image of the bundle's Images folder ("TumarlyPanorama"); nothing when it is missing
  // or unreadable.
  static std::optional<QPixmap> artwork(const QString& name);
  // Where artwork() looks instead of the bundle, for programs that run outside one (tests).
  static void setArtworkFolder(const QString& folder);

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void applyAppearance();
  QWidget* makePage(Section section, QWidget* parent);

  std::unique_ptr<SettingsModel> model_;
  std::map<SettingsSection, SettingsPageFactory> pages_;
  Section section_ = Section::general;
  std::map<Section, SectionButton*> buttons_;
  QScrollArea* scroll_ = nullptr;
  QWidget* page_ = nullptr;
  DesktopVersionView* footerVersion_ = nullptr;
  bool appeared_ = false;
  std::unique_ptr<platform::DesktopAppearanceWatch> desktopWatch_;
};

}  // namespace tumarly
