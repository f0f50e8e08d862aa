#pragma once

#include <QDialog>
#include <functional>

#include "Settings/DictionaryWord.h"
#include "SettingsEditors/LocalText.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tumarly {

// The sheet in which a personal word is added or changed. It tidies what was typed, hands the
// record to the page's save action and shows its hint when the save is refused; it stores
// nothing itself and never closes itself on a save (the page closes it).
class DictionaryWordEditor final : public QDialog {
  Q_OBJECT

 public:
  using SaveAction = std::function<bool(const DictionaryWord&)>;
  static constexpr int kWidth = 480;

  DictionaryWordEditor(const DictionaryWord& word, bool editing, SaveAction save, LocalText local,
                       QWidget* parent);

  // The fields exactly as typed.
  DictionaryWord word() const;
  bool invalid() const { return invalid_; }

  // The record handed to the save action: the code trimmed and lower-cased, the spellings
  // trimmed and composed; everything else as the draft brought it.
  static DictionaryWord tidied(const DictionaryWord& typed);

  // "Save Word".
  void saveWord();

  QLineEdit* codeField() const { return code_; }
  QLineEdit* arabicField() const { return arabic_; }
  QLineEdit* cyrillicField() const { return cyrillic_; }
  QLineEdit* latinField() const { return latin_; }
  QCheckBox* pinToggle() const { return pinned_; }
  QSpinBox* priorityStepper() const { return priority_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* cancelButton() const { return cancel_; }
  QLabel* hint() const { return hint_; }

 private:
  void updateSaveButton();

  DictionaryWord draft_;
  SaveAction saveAction_;
  LocalText local_;
  bool invalid_ = false;
  QLineEdit* code_ = nullptr;
  QLineEdit* arabic_ = nullptr;
  QLineEdit* cyrillic_ = nullptr;
  QLineEdit* latin_ = nullptr;
  QCheckBox* pinned_ = nullptr;
  QSpinBox* priority_ = nullptr;
  QLabel* hint_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* save_ = nullptr;
};

}  // namespace tumarly
