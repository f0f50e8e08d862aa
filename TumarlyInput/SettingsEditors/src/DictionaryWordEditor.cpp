/*
 * Lets the user create or edit one dictionary word in a modal dialog and hands the result to a
 * caller-supplied save action. The constructor copies the incoming word into draft_, builds a
 * field for each text part plus pin and priority controls, and wires each text change to
 * updateSaveButton, which checks the untidied word() against canSave(). Pressing Save tidies the
 * typed word and passes it to saveAction_. A false result, or a missing action, reveals the red
 * hint instead.
 */
#include "SettingsEditors/DictionaryWordEditor.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "EditorStyle.h"
#include "SettingsEditors/EditorText.h"

namespace tumarly {

namespace {

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

DictionaryWordEditor::DictionaryWordEditor(const DictionaryWord& word, bool editing,
                                           SaveAction save, LocalText local, QWidget* parent)
    : QDialog(parent), draft_(word), saveAction_(std::move(save)), local_(local) {
  // Blocks input to the parent window while the dialog is open, not to the whole application.
  setWindowModality(Qt::WindowModal);
  setFixedWidth(kWidth);
  setWindowTitle(editing ? local_("Edit Word", "编辑词条", "Сөзді өңдеу")
                         : local_("New Word or Phrase", "新建词语或短语", "Жаңа сөз не тіркес"));

  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(24, 24, 24, 24);
  stack->setSpacing(16);

  auto* title = new QLabel(windowTitle(), this);
  title->setFont(styledFont(TextStyle::title2, QFont::Bold));
  stack->addWidget(title);

  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  code_ = new QLineEdit(fromUtf8(word.code), this);
  // A phonetic code typed through an input method would arrive composed into letters.
  code_->setAttribute(Qt::WA_InputMethodEnabled, false);
  // An existing word keeps its code: the field is disabled when editing but still holds the
  // incoming text, so word() reports the same code.
  code_->setEnabled(!editing);
  arabic_ = new QLineEdit(fromUtf8(word.arabic), this);
  // Xinjiang Kazakh is written right to left, so this field runs and aligns that way whatever the
  // interface language.
  arabic_->setLayoutDirection(Qt::RightToLeft);
  arabic_->setAlignment(Qt::AlignAbsolute | Qt::AlignRight);
  cyrillic_ = new QLineEdit(fromUtf8(word.cyrillic), this);
  latin_ = new QLineEdit(fromUtf8(word.latin), this);
  pinned_ = new QCheckBox(local_("Pin this word", "置顶此词", "Сөзді бекіту"), this);
  pinned_->setChecked(word.pinned);
  priority_ = new QSpinBox(this);
  priority_->setRange(0, static_cast<int>(DictionaryWord::kMaxPriority));
  priority_->setSingleStep(1);
  priority_->setPrefix(local_("Priority: ", "排序优先级 ", "Басымдық: "));
  // Out-of-range stored priorities are clamped before they reach the spin box: -3 shows as 0, and
  // anything above kMaxPriority shows as kMaxPriority, which is then what word() reports.
  priority_->setValue(
      static_cast<int>(std::clamp<std::int64_t>(word.priority, 0, DictionaryWord::kMaxPriority)));
  form->addRow(local_("Phonetic code", "音码", "Дыбыстық код"), code_);
  form->addRow(local_("Xinjiang Kazakh", "新疆哈萨克文", "Шыңжаң қазақ жазуы"), arabic_);
  form->addRow(local_("Cyrillic", "西里尔文", "Кирилл жазуы"), cyrillic_);
  form->addRow(local_("Latin draft", "拉丁草案", "Латын жобасы"), latin_);
  form->addRow(QString(), pinned_);
  form->addRow(QString(), priority_);
  stack->addLayout(form);

  hint_ = new QLabel(local_("Use a unique code with a–z, apostrophes or ~ and enter all three "
                            "spellings.",
                            "请用 a–z、撇号或 ~ 填写未重复的音码，并填写三种拼写。",
                            "a–z, апостроф не ~ таңбасынан бірегей код құрып, үш жазылымды "
                            "толтырыңыз."),
                     this);
  hint_->setWordWrap(true);
  QPalette red = hint_->palette();
  red.setColor(QPalette::WindowText, QColor(0xD7, 0x2C, 0x2C));
  hint_->setPalette(red);
  // Stays hidden until a save attempt fails; saveWord switches it.
  hint_->setVisible(false);
  stack->addWidget(hint_);

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  cancel_ = new QPushButton(local_("Cancel", "取消", "Бас тарту"), this);
  save_ = new QPushButton(local_("Save Word", "保存词条", "Сөзді сақтау"), this);
  // Return in a field must press Save, not the first button of the row.
  cancel_->setAutoDefault(false);
  save_->setAutoDefault(false);
  save_->setDefault(true);
  row->addWidget(cancel_);
  row->addWidget(save_);
  stack->addLayout(row);

  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &DictionaryWordEditor::saveWord);
  // Only the four text fields re-check saving; the pin and priority controls never change whether
  // Save is enabled here.
  for (QLineEdit* field : {code_, arabic_, cyrillic_, latin_}) {
    connect(field, &QLineEdit::textChanged, this, &DictionaryWordEditor::updateSaveButton);
  }
  // Sets the enabled state for the word passed in, before any edit.
  updateSaveButton();
}

// Builds the word from the widgets over a copy of draft_, so any fields the form does not show
// keep their incoming values. The text is not tidied here; only saveWord tidies it.
DictionaryWord DictionaryWordEditor::word() const {
  DictionaryWord typed = draft_;
  typed.code = code_->text().toStdString();
  typed.arabic = arabic_->text().toStdString();
  typed.cyrillic = cyrillic_->text().toStdString();
  typed.latin = latin_->text().toStdString();
  typed.pinned = pinned_->isChecked();
  typed.priority = priority_->value();
  return typed;
}

// Normalizes a typed word for storage. The code is trimmed and then lower-cased, so " NG' "
// becomes "ng'". Each spelling is trimmed and then NFC-composed. Pin and priority pass through
// unchanged.
DictionaryWord DictionaryWordEditor::tidied(const DictionaryWord& typed) {
  DictionaryWord word = typed;
  word.code = editor_text::lowerCased(editor_text::trimmed(typed.code));
  word.arabic = editor_text::composed(editor_text::trimmed(typed.arabic));
  word.cyrillic = editor_text::composed(editor_text::trimmed(typed.cyrillic));
  word.latin = editor_text::composed(editor_text::trimmed(typed.latin));
  return word;
}

void DictionaryWordEditor::saveWord() {
  // Ignores any call made while Save is disabled.
  if (!save_->isEnabled()) return;
  // A missing save action counts as a failure. On success the hint is hidden again, and the dialog
  // is not accepted here.
  const bool saved = saveAction_ && saveAction_(tidied(word()));
  invalid_ = !saved;
  hint_->setVisible(invalid_);
}

void DictionaryWordEditor::updateSaveButton() { save_->setEnabled(word().canSave()); }

}  // namespace tumarly
