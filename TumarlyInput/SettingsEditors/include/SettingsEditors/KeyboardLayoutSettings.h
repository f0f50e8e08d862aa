#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <vector>

#include "Appearance/DesktopAppearance.h"
#include "Settings/Preferences.h"
#include "SettingsEditors/LocalText.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ustin {
class MappingEngine;
}

namespace tumarly {

// The user's preferences as the settings window holds them: read the current record, write a
// changed one (the window stores it at once).
struct PreferencesBinding {
  std::function<Preferences()> read;
  std::function<void(const Preferences&)> write;
};

// One key of the on-screen keyboard: its position's character over what it types.
class KeyCapButton final : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kMinimumHeight = 46;
  static constexpr double kMinimumScale = 0.65;

  KeyCapButton(QString keyCharacter, QWidget* parent);
  void setLegend(const QString& legend);
  QString legend() const { return legend_; }
  void setSelected(bool selected);
  bool selected() const { return selected_; }
  void setAppearance(const DesktopAppearance& appearance);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString keyCharacter_;
  QString legend_;
  bool selected_ = false;
  DesktopAppearance appearance_;
};

// The Layout page: the layout in force for the script chosen for typing, its 47 keys on either
// layer, and an editor that rebinds one key on both layers into the script's custom layout.
class KeyboardLayoutSettings final : public QWidget {
  Q_OBJECT

 public:
  // `engine` draws code bindings on the keys and checks codes; null without language data.
  KeyboardLayoutSettings(PreferencesBinding preferences, const ustin::MappingEngine* engine,
                         LocalText local, QWidget* parent);

  void setAppearance(const DesktopAppearance& appearance);
  // As wide as the settings window lets a page be.
  QSize sizeHint() const override;

  // The layout shown and edited.
  DesktopKeyboardLayout layout() const;
  std::size_t key() const { return key_; }
  bool shifted() const;
  bool error() const { return error_; }

  // Fills both fields from the layout; unsaved edits are dropped.
  void loadKey();
  // Validates both fields and stores the key into the custom layout.
  void saveKey();
  // A click on a key.
  void selectKey(std::size_t position);
  // The preferences changed elsewhere (for example the script in the input menu's window).
  void preferencesChanged();

  QComboBox* scriptPicker() const { return scriptPicker_; }
  QComboBox* layoutPicker() const { return layoutPicker_; }
  QCheckBox* shiftSwitch() const { return shiftSwitch_; }
  QLineEdit* normalField() const { return normal_; }
  QLineEdit* shiftField() const { return shift_; }
  QPushButton* saveButton() const { return save_; }
  QLabel* errorText() const { return errorText_; }
  QGroupBox* editorBox() const { return editorBox_; }
  KeyCapButton* keyButton(std::size_t position) const { return keys_.at(position); }

 private:
  void rebuildPickers();
  void redrawKeys();
  void pickScript(int index);
  void pickLayout(int index);

  PreferencesBinding preferences_;
  const ustin::MappingEngine* engine_;
  LocalText local_;
  DesktopAppearance appearance_;
  std::size_t key_;
  bool error_ = false;
  QComboBox* scriptPicker_ = nullptr;
  QComboBox* layoutPicker_ = nullptr;
  QCheckBox* shiftSwitch_ = nullptr;
  std::vector<KeyCapButton*> keys_;
  QGroupBox* editorBox_ = nullptr;
  QLineEdit* normal_ = nullptr;
  QLineEdit* shift_ = nullptr;
  QPushButton* save_ = nullptr;
  QLabel* errorText_ = nullptr;
};

}  // namespace tumarly
